#!/usr/bin/env bash
# Builds the intro, its tools and their tests for 64-bit ARM (Debian's cross compilers) into
# build-arm64/ (or $ZARIZUDA_ARM64_BUILD_DIR) and runs the tests under qemu's user-mode emulator,
# which the toolchain file names: no binfmt handler is needed. The golden captures are the
# x86-64 ones, frame for frame and sample for sample; the packages are built for arm64 and
# checked as the native ones are. ZARIZUDA_JOBS sets the build's and ctest's parallel jobs.
#   run-arm64-tests.sh         the unit suites, the golden captures, the capture tool's runs,
#                              the window on Xvfb against the capture, the star pass, the world
#                              window against this machine's (what CI runs)
#   run-arm64-tests.sh --all   every test that can run under the emulator, the arm64 packages'
#                              test among them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
all=0
case "${1:-}" in
  --all) all=1 ;;
  "") ;;
  *) echo "usage: run-arm64-tests.sh [--all]" >&2; exit 2 ;;
esac
build="${ZARIZUDA_ARM64_BUILD_DIR:-$root/build-arm64}"
jobs="${ZARIZUDA_JOBS:-$(nproc)}"
# The tests' own programs (Xvfb, ImageMagick, ffmpeg) and emscripten for the packages' web page.
ZARIZUDA_WEB=1 "$root/scripts/install-dependencies.sh"
"$root/scripts/install-dependencies.sh" arm64

# Release: the code of the tests' build (-O2, NDEBUG) without its debug information, which only
# lengthens the build. This machine's world-window table, for the test of the same table from
# the other machine.
host="$build/host"
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARIZUDA_WERROR=ON -DZARIZUDA_TESTS=ON \
  -DZARIZUDA_BENCH=OFF >/dev/null
cmake --build "$host" --parallel "$jobs" --target world_window_table
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZARIZUDA_WERROR=ON -DZARIZUDA_TESTS=ON -DZARIZUDA_BENCH=OFF \
  -DZARIZUDA_NATIVE_WORLD_WINDOW_TABLE="$host/bin/world_window_table" >/dev/null
cmake --build "$build" --parallel "$jobs"

# Left to the x86-64 run, each for what the emulator cannot give:
#  - a foreign program started directly (a compiled stand-in game, the tools by their bin/ path),
#    which only a binfmt handler would run;
#  - limits on the address space, of which the emulator reserves the guest's whole;
#  - deadlines of signals and of a window manager's moments, which emulated code misses;
#  - the checks of the sources, the web page, the desktop files and the Wayland compositor, the
#    same on any machine;
#  - the game check against this machine's kernel: the emulated check judges a program by the
#    machine it was built for, while the kernel here runs its own (the scripts' /bin/sh among
#    them), so every game, script or not, is "for another machine" under the emulator;
#  - the desktop's message box and sound server, whose libraries are the same on any machine.
not_emulated=(
  'HandOff\.TheGameReceives' 'HandOffCheck\..*GoodElf' 'HandOffRefused\..*NoMemoryForTheGame'
  'AssetCheck\.ADanglingSettingsLink' 'ToolOutputMode\.'
  'UnderLimits\.' 'ShortageBehind\.' 'AssetToolHugeInput\.'
  'StalledStep\.' 'LiveWindow\.'
  '^include_direction$' '^code_layout$' '^demo_dependencies$' '^web_' 'OnSway\.' '^desktop_entry$'
  'HandOff' 'AssetCheck' 'CheckLockedSettings\.' 'WholeIntro\.ASignalDuringTheShutDown'
  'IntroWindow\.ShowsBothScenesEndsThemOnKeysAndStartsTheGame' '^report_box$' 'RealSoundPath\.'
)
# Left to --all, for CI's time: the packages' test (two cross builds and two web builds), the
# starts of four X servers, and the tables of bad input files, none of which reads a real.
[ "$all" = 1 ] || not_emulated+=('^debian_package$' 'FourServers/' 'CheckAgreesWithTheIntro\.' 'BadInput')
exclude="$(IFS='|'; echo "${not_emulated[*]}")"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600 -E "$exclude"
