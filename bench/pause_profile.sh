#!/usr/bin/env bash
# Runs verify_bench under perf (main thread's samples with their stacks, on
# CLOCK_MONOTONIC, recorded from Start to the run's end only) and tells what
# ran in each long step of the window's event loop:
#
#   bench/pause_profile.sh [OUT-DIR] -- VERIFY_BENCH-ARGS...
#
# e.g. bench/pause_profile.sh /tmp/pp -- --addresses 100000 --domains 97 --invalid 0.2 --duplicates 0.1 \
#        --existing 1 --delay 0 'g1000-log:group=1000,rset=0,log=1'
# PERF_FREQ (default 250) sets the sampling rate.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-/tmp/corvane-pause-profile}"
shift || true
[ "${1:-}" = "--" ] && shift
mkdir -p "$out"
rm -f "$out/ctl"
mkfifo "$out/ctl"
CORVANE_BENCH_PAUSES=1 CORVANE_BENCH_PERF_CTL="$out/ctl" \
  perf record -o "$out/perf.data" -k mono -F "${PERF_FREQ:-250}" --call-graph dwarf,16384 -D -1 \
  --control "fifo:$out/ctl" -- "$root/build/bench/verify_bench" "$@" | tee "$out/steps.txt"
perf script -i "$out/perf.data" -F comm,pid,tid,time,ip,sym > "$out/samples.txt" 2>/dev/null
python3 "$root/bench/pause_stacks.py" "$out/steps.txt" "$out/samples.txt" | tee "$out/report.txt"
