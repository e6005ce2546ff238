#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz/) and runs each
# for a bounded time, starting from its seed corpus in fuzz/corpus/<name>/.
#
#   scripts/fuzz.sh [seconds-per-target] [target ...]
#                    (default: $CORVANE_FUZZ_SECONDS or 25 s, every target)
#
# A crash, a leak, a sanitizer report, a broken property, an input that runs
# over 10 s or takes over 2 GB fails the run; the input is kept in
# build-fuzz/artifacts/ (turn it into a regression test of the normal suite).
# New inputs the fuzzer finds go to build-fuzz/corpus/<name>/, never into
# the repository's seeds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

seconds="${1:-${CORVANE_FUZZ_SECONDS:-25}}"
shift || true
build="$root/build-fuzz"

CORVANE_BUILD_DIR="$build" \
  CORVANE_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON" \
  "$root/scripts/build.sh"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:exitcode=86"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# The targets write their temporary files often: memory, where there is some.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
mkdir -p "$build/artifacts"
status=0
for name in "${targets[@]}"; do
  exe="$build/fuzz/${name}_fuzz"
  work="$build/corpus/$name"
  mkdir -p "$work"
  start=$(date +%s)
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$build/artifacts/${name}-" -print_final_stats=1 \
       "$work" "$root/fuzz/corpus/$name" > "$build/artifacts/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/artifacts/$name.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: passed, $runs runs in $(( $(date +%s) - start )) s"
  else
    status=1
    echo "fuzz $name: FAILED after $(( $(date +%s) - start )) s (log: $build/artifacts/$name.log)"
    grep -E 'ERROR:|property does not hold|Test unit written|SUMMARY' "$build/artifacts/$name.log" | head -20 || true
  fi
done
exit $status
