#!/usr/bin/env bash
# Builds Corvane with sanitizers, each in a folder of its own, and runs the
# tests under them. Every sanitizer report fails its test.
#
#   scripts/sanitize.sh [address] [thread]        (default: both)
#
#   address  every test under AddressSanitizer and UndefinedBehaviorSanitizer,
#            leak detection on (build-asan/)
#   thread   the tests whose code runs on several threads (loading, lookups,
#            the SMTP engine's queue, run control, document windows) under
#            ThreadSanitizer (build-tsan/)
#
# Suppressions (tests/sanitizers/*.supp) name only Qt's and the system
# libraries' own functions, each with its reason. Prints the time each suite
# took. CORVANE_JOBS limits the parallel build and test jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
  kinds=(address thread)
fi
jobs="${CORVANE_JOBS:-$(nproc)}"
supp="$root/tests/sanitizers"
status=0

for kind in "${kinds[@]}"; do
  case "$kind" in
    address)
      build="$root/build-asan"
      # halt_on_error: the first report ends the test process with a non-zero
      # exit; a leak found at exit does the same (LeakSanitizer's exit code).
      export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=86:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_invalid_pointer_pairs=0"
      export LSAN_OPTIONS="exitcode=87:suppressions=$supp/lsan.supp:print_suppressions=0"
      export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
      ;;
    thread)
      build="$root/build-tsan"
      export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
      ;;
    *)
      echo "unknown sanitizer: $kind (address or thread)" >&2
      exit 2
      ;;
  esac
  start=$(date +%s)
  CORVANE_BUILD_DIR="$build" CORVANE_CMAKE_ARGS="-DCORVANE_SANITIZE=$kind" "$root/scripts/build.sh"
  built=$(date +%s)
  if ! (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"); then
    status=1
  fi
  done_at=$(date +%s)
  echo "sanitize $kind: build $((built - start)) s, tests $((done_at - built)) s"
done
exit $status
