#!/usr/bin/env bash
# Builds Corvane with sanitizers, each in a folder of its own, and runs the
# tests under them. Every sanitizer report fails its test.
#
#   scripts/sanitize.sh [address] [thread] [quick] [thread-quick]
#                                                     (default: address thread)
#
#   address  every test under AddressSanitizer and UndefinedBehaviorSanitizer,
#            leak detection on (build-asan/)
#   thread   every test under ThreadSanitizer (build-tsan/), but the
#            million-entry memory measurements (see tests/CMakeLists.txt)
#   quick    what CI has time for: the widget-free libraries' tests (texts,
#            platform, core, SMTP, lookups, loading, preferences, the list
#            model, the verification run, the maker's web server) under
#            AddressSanitizer and UndefinedBehaviorSanitizer,
#            each test program run once as a whole (in build-asan/)
#   thread-quick  what CI has time for under ThreadSanitizer: the tests of
#            loading, lookups, the SMTP engine's queue and slots, run
#            control, the list model's sorting threads and the vCard
#            import's thread, each test program run once as a whole (in build-tsan/)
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

asan_options() {
  # halt_on_error: the first report ends the test process with a non-zero
  # exit; a leak found at exit does the same (LeakSanitizer's exit code).
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=86:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:detect_invalid_pointer_pairs=0:suppressions=$supp/asan.supp"
  export LSAN_OPTIONS="exitcode=87:suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
}
tsan_options() {
  # die_after_fork=0: a lookup's QProcess forks a process that has threads;
  # the child only starts dig.
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:suppressions=$supp/tsan.supp"
}

# quick: builds the named test programs of one sanitizer and runs each.
quick() {
  local sanitizer="$1" build="$2"
  shift 2
  local start built failed=0
  start=$(date +%s)
  CORVANE_BUILD_DIR="$build" CORVANE_CMAKE_ARGS="-DCORVANE_SANITIZE=$sanitizer" CORVANE_TARGETS="$*" \
    "$root/scripts/build.sh"
  built=$(date +%s)
  for program in "$@"; do
    [ "$program" = corvane-maker-server ] && continue
    local brief=(--gtest_brief=1)
    [[ "$program" == *_qtest ]] && brief=() # a Qt Test program
    if ! (cd "$build/tests" && QT_QPA_PLATFORM=offscreen "./$program" "${brief[@]}" > "$build/$program.log" 2>&1); then
      failed=1
      echo "sanitize quick $sanitizer: $program FAILED (log: $build/$program.log)"
      grep -E "ERROR: |SUMMARY: |WARNING: ThreadSanitizer|runtime error|FAILED" "$build/$program.log" | head -20 || true
    fi
  done
  echo "sanitize quick $sanitizer: build $((built - start)) s, tests $(($(date +%s) - built)) s"
  return $failed
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    address)
      build="$root/build-asan"
      asan_options
      ;;
    thread)
      build="$root/build-tsan"
      tsan_options
      ;;
    thread-quick)
      tsan_options
      quick thread "$root/build-tsan" loading_tests lookup_tests smtp_tests run_tests \
        model_tests document_tests dlg_main_commands_qtest import_window_qtest || status=1
      continue
      ;;
    quick)
      asan_options
      quick address "$root/build-asan" texts_tests platform_tests app_core_tests smtp_tests lookup_tests \
        loading_tests prefs_tests model_tests run_tests server_tests corvane-maker-server || status=1
      continue
      ;;
    *)
      echo "unknown sanitizer: $kind (address, thread, quick or thread-quick)" >&2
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
