#!/usr/bin/env bash
# Runs the test suite, but for the checks of files, under AddressSanitizer +
# UndefinedBehaviorSanitizer (build-asan/), and the tests of the threaded parts (the music queue
# and output, the intro's event trap, the platforms, the interrupted intro) under ThreadSanitizer
# (build-tsan/), both at once. Any report fails the run.
#
#   scripts/run-sanitizers.sh          both
#   scripts/run-sanitizers.sh asan     only one of them (asan or tsan)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ZARIZUDA_JOBS:-$(nproc)}"
which=("$@")
[ ${#which[@]} -gt 0 ] || which=(asan tsan)

# GCC's flow analysis sees the sanitizers' checks and warns of uninitialised values that are not
# (in <regex> and <functional>, for one); the normal build keeps that warning.
extra_flags="-Wno-maybe-uninitialized"

configure() {  # configure BUILD_DIR SANITIZERS
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARIZUDA_WERROR=ON -DZARIZUDA_SANITIZE="$2" \
    -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=all $extra_flags" -DZARIZUDA_BENCH=OFF >/dev/null
}

# The tests of some executables, as a ctest regular expression over their suite names (the lines
# of --gtest_list_tests that start in the first column and end their name with a dot).
suites_of() {  # suites_of EXECUTABLE...
  local names
  names="$(for executable in "$@"; do "$executable" --gtest_list_tests; done |
    grep -E '^[A-Za-z_][A-Za-z0-9_/]*\.' | sed -E 's/\..*//' | sort -u | paste -sd'|')"
  echo "^(${names})\\."
}

# Tests on a private X server or Wayland compositor (their suites name it: ...OnXvfb, the window
# and live-window tests, the closed window, the lost display and compositor, the starts on a live
# display, sway, and the check against the intro, a few of whose cases run the built intro to its
# hand-off on Xvfb) load the X, Wayland, D-Bus and GL client libraries, which keep allocations to
# the end of the process, some from modules that SDL has unloaded again and that no suppression
# can name; after a lost display the window and its buffers are left to the exit on purpose. The
# tests on a private sound server and the desktop's message box load PulseAudio's and D-Bus's
# client libraries, which do the same. Those leaks are not ours: these tests run without the leak
# check, everything else with it.
x_server_tests="Xvfb|IntroWindow|LiveWindow|CloseRequest|LostDisplay|CompositorLost|StartsOnALiveDisplay|Sway|CheckAgreesWithTheIntro|RealSoundPath|^report_box$"

# Tests that check files rather than run our code: the package builds (a build of their own, not
# this one), the demo's dependencies, the manual pages against the tools' usage lines, the include
# direction and the layout. The README's test command runs them; here they would only repeat.
not_sanitized="^(debian_package|demo_dependencies|man_pages|include_direction|code_layout)$"

run_asan() {
  local build="${ZARIZUDA_ASAN_BUILD_DIR:-$root/build-asan}"
  local asan="abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  configure "$build" address,undefined
  cmake --build "$build" --parallel "$jobs" || return 1
  # The two sets of tests at once: they are disjoint, and those on a server mostly wait on it.
  (cd "$build" && export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" &&
    ASAN_OPTIONS="detect_leaks=1:$asan" \
      ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "$x_server_tests|$not_sanitized") &
  local leak_checked=$!
  (cd "$build" && export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" &&
    ASAN_OPTIONS="detect_leaks=0:$asan" \
      ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$x_server_tests") &
  local on_servers=$!
  local status=0
  wait "$leak_checked" || status=1
  wait "$on_servers" || status=1
  return "$status"
}

run_tsan() {
  local build="${ZARIZUDA_TSAN_BUILD_DIR:-$root/build-tsan}"
  # The interrupt tests add the signals' way through the real intro, with its retrace and sound threads.
  local targets=(music_tests intro_tests platform_tests interrupt_tests)
  configure "$build" thread
  # The platform tests start the real intro, and the intro's data goes with it.
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" zarizuda zarizuda_data || return 1
  local regex
  regex="$(suites_of "${targets[@]/#/$build/bin/}")"
  (cd "$build" &&
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$regex")
}

# The runs side by side, each in its own build folder: their tests mostly wait on the intro's
# scenes and servers, so the other's build or tests take the cores meanwhile.
for kind in "${which[@]}"; do
  case "$kind" in asan|tsan) ;; *) echo "unknown sanitizer run: $kind (asan or tsan)" >&2; exit 2 ;; esac
done
declare -A runs
for kind in "${which[@]}"; do
  ("run_$kind" 2>&1 | sed -u "s/^/[$kind] /") &
  runs[$kind]=$!
done
failed=()
for kind in "${which[@]}"; do
  wait "${runs[$kind]}" || failed+=("$kind")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "sanitizer runs failed: ${failed[*]}" >&2
  exit 1
fi
