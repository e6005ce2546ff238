#!/usr/bin/env bash
# Builds the benchmarks and prints one table of medians over several runs.
#
#   bench/run.sh [--quick | --smoke] [--runs N] [--sizes "100000 1000000"] [--no-build] [lists] [verify]
#
# lists   the address list in a document window (offscreen): load as text,
#         CSV and vCard, sort by each column after a run's results, save and
#         reopen the .cvq, export with removal, memory. Sizes 100,000 and
#         1,000,000; 5 runs of 100,000 and 3 of 1,000,000.
#
# verify  list runs in a document window against a private Postfix behind a
#         proxy that holds back every reply 50 ms, dnsmasq for the domains:
#         1,000 addresses over 10 domains, half of them known to the server;
#         the defaults, 20 connections, groups 20/50/100 with RSET on and
#         off (quick: the defaults, group 20 and group 100 without RSET).
#         Rates, the bound the pacing and round trips allow, and the verdicts
#         that contradict the server's recipient map. Needs root and postfix.
#
# With no section given: lists, then verify.
#
# --quick  100,000 only, 3 runs (about a minute).
# --smoke  2,000 addresses, one run: only shows that the harness works.
# --runs N runs of each size (the largest size gets at most N).
# --sizes  the list sizes.
#
# Every benchmark runs in its own process (so its peak memory is its own).
# The figures are medians; the load of the machine at the start and the end
# is printed with them, as other work on the machine slows them down.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

mode=full
runs=""
sizes=""
do_build=1
sections=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) mode=quick ;;
    --smoke) mode=smoke ;;
    --runs) runs="$2"; shift ;;
    --sizes) sizes="$2"; shift ;;
    --no-build) do_build=0 ;;
    lists|verify) sections+=("$1") ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift
done
[ ${#sections[@]} -gt 0 ] || sections=(lists verify)
# The smoke run only shows that the list harness works.
[ "$mode" = smoke ] && sections=(lists)

case "$mode" in
  full)  : "${sizes:=100000 1000000}"; : "${runs:=5}" ;;
  quick) : "${sizes:=100000}"; : "${runs:=3}" ;;
  smoke) : "${sizes:=2000}"; : "${runs:=1}" ;;
esac

targets=(window_loading_bench docfile_bench export_bench make_address_list verify_bench smtp_delay_proxy)
if [ "$do_build" = 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    "$root/scripts/build.sh" >&2
  fi
  cmake --build "$build" --target "${targets[@]}" -j"$(( $(nproc) > 4 ? 4 : $(nproc) ))" >&2
fi
bin="$build/bench"
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "missing $bin/$t (build first)" >&2; exit 1; }
done

export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
results="$work/results"
: > "$results"
load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
started=$(date +%s)

# Runs a benchmark and files each "@@ key value" line as "size prefix+key value".
collect() {
  local size="$1" prefix="$2"; shift 2
  local out="$work/out"
  if ! "$@" > "$out" 2>"$work/err"; then
    echo "failed: $*" >&2
    cat "$out" "$work/err" >&2
    return 1
  fi
  awk -v size="$size" -v prefix="$prefix" '$1 == "@@" { print size, prefix $2, $3 }' "$out" >> "$results"
}

largest=0
for n in $sizes; do [ "$n" -gt "$largest" ] && largest=$n; done

for section in "${sections[@]}"; do
  case "$section" in
    lists)
      for n in $sizes; do
        r=$runs
        # The largest size of a full run takes minutes a run: at most 3.
        if [ "$mode" = full ] && [ "$n" = "$largest" ] && [ "$n" -ge 1000000 ] && [ "$r" -gt 3 ]; then r=3; fi
        for i in $(seq 1 "$r"); do
          echo "[$(date +%T)] $n addresses, run $i of $r" >&2
          collect "$n" text_ "$bin/window_loading_bench" --machine --sort --form text "$n"
          collect "$n" csv_ "$bin/window_loading_bench" --machine --form csv "$n"
          collect "$n" vcard_ "$bin/window_loading_bench" --machine --form vcard "$n"
          collect "$n" "" "$bin/docfile_bench" --machine --no-vcard "$n"
          collect "$n" "" "$bin/export_bench" --machine --removal "$n"
        done
      done
      ;;
    verify)
      # Printed as it comes, after the list table.
      ;;
  esac
done

load_end="$(cut -d' ' -f1-3 /proc/loadavg)"
elapsed=$(( $(date +%s) - started ))

# The median of each size and key.
medians="$work/medians"
sort -k1,1n -k2,2 -k3,3g "$results" | awk '
  function flush() { if (n) { m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2; print key, m, n } n = 0 }
  { k = $1 " " $2; if (k != key) { flush(); key = k } v[++n] = $3 }
  END { flush() }' > "$medians"

# One row of the table: label, key, unit scale (1 = as is, 1000 = ms to s),
# format, and the targets of 100,000 and 1,000,000 rows ("-" none), in the
# row's unit.
row() {
  local label="$1" key="$2" scale="$3" fmt="$4" t1="$5" t2="$6"
  local line
  line=$(printf '%-38s' "$label")
  local any=0
  for n in $sizes; do
    local v count
    v=$(awk -v n="$n" -v k="$key" '$1 == n && $2 == k { print $3 }' "$medians")
    count=$(awk -v n="$n" -v k="$key" '$1 == n && $2 == k { print $4 }' "$medians")
    local target="-"
    if [ "$n" = 100000 ]; then target="$t1"; elif [ "$n" = 1000000 ]; then target="$t2"; fi
    if [ -z "$v" ]; then
      line+=$(printf ' %12s %-14s' "n/a" "")
      continue
    fi
    any=1
    local shown verdict=""
    shown=$(awk -v v="$v" -v s="$scale" -v f="$fmt" 'BEGIN { printf f, v / s }')
    if [ "$target" != "-" ]; then
      if awk -v v="$v" -v s="$scale" -v t="$target" 'BEGIN { exit !(v / s <= t) }'; then
        verdict="<= $target ok"
      else
        verdict="<= $target MISSED"
      fi
    fi
    line+=$(printf ' %12s %-14s' "$shown" "$verdict")
  done
  [ "$any" = 1 ] && echo "$line"
  return 0
}

if [[ " ${sections[*]} " == *" lists "* ]]; then
header=$(printf '%-38s' "median of $runs run(s)")
for n in $sizes; do header+=$(printf ' %12s %-14s' "$(echo "$n" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')" "target"); done
echo
echo "Corvane list benchmarks ($(date '+%Y-%m-%d %H:%M'), $(nproc) cores, load average $load_start at the start, $load_end at the end, ${elapsed} s)"
echo "$header"
row "load text (s)"                     text_load_ms      1000 "%.2f" 0.5 3
row "load CSV (s)"                      csv_load_ms       1000 "%.2f" 0.5 3
row "load vCard (s)"                    vcard_load_ms     1000 "%.2f" - -
row "longest pause loading text (ms)"   text_load_pause_ms   1 "%.0f" 100 100
row "longest pause loading CSV (ms)"    csv_load_pause_ms    1 "%.0f" 100 100
row "longest pause loading vCard (ms)"  vcard_load_pause_ms  1 "%.0f" - -
row "rows admitted (text)"              text_load_rows       1 "%.0f" - -
for c in 0 2 3 4 5; do
  case $c in 0) name="#" ;; 2) name="address" ;; 3) name="type" ;; 4) name="server" ;; 5) name="result" ;; esac
  row "sort by $name (s)"               "text_sort_col${c}_ms" 1000 "%.3f" 0.1 0.5
done
row "save .cvq (s)"                     save_ms           1000 "%.2f" 0.5 -
row "reopen .cvq (s)"                   open_ms           1000 "%.2f" 0.5 -
row ".cvq size (MB)"                    cvq_mb               1 "%.1f" - -
row "export CSV with removal (s)"       export_csv_removal_ms    1000 "%.2f" 0.5 -
row "export source lines, removal (s)"  export_source_removal_ms 1000 "%.2f" 0.5 -
row "window after loading (MB)"         text_load_rss_mb     1 "%.0f" 150 400
row "window after a run (MB)"           text_run_rss_mb      1 "%.0f" - 600
row "peak while loading (MB)"           text_load_peak_mb    1 "%.0f" - -
row "peak with run and sorts (MB)"      text_peak_mb         1 "%.0f" - -
echo
echo "command: bench/run.sh $( [ "$mode" = full ] || echo "--$mode " )--sizes \"$sizes\" --runs $runs"
fi

for section in "${sections[@]}"; do
  [ "$section" = verify ] || continue
  echo
  if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/lib/postfix/sbin/master ]; then
    echo "verify: skipped (a private Postfix needs root and the postfix package)"
    continue
  fi
  configs=()
  [ "$mode" = quick ] && configs=(defaults g20-norset g100-norset)
  echo "Corvane verification against Postfix ($(date '+%Y-%m-%d %H:%M'), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start)"
  if ! "$bin/verify_bench" "${configs[@]}" > "$work/verify" 2> "$work/verify-err"; then
    status="a configuration did not finish or gave wrong verdicts"
  else
    status=""
  fi
  grep -v '^@@' "$work/verify" || true
  [ -z "$status" ] || { echo "verify: $status"; grep -v QSocketNotifier "$work/verify-err" | tail -5 >&2; }
  echo "command: bench/run.sh verify$( [ "$mode" = quick ] && echo " --quick" )"
done
