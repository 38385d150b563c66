#!/usr/bin/env bash
# Builds the intro, its two tools and the demo data (no tests, no benchmarks: only the packages
# of `install-dependencies.sh demo`), and runs the intro in build/demo/ on our own font, picture
# and settings. Without a display it renders the demo with the capture tool instead and says
# where it went. It shares build/ with the test command, which adds the tests to the same
# objects instead of compiling the intro a second time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh" demo
"$root/scripts/build.sh" -DZARIZUDA_TESTS=OFF -DZARIZUDA_BENCH=OFF
cd "${ZARIZUDA_BUILD_DIR:-$root/build}/demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  exec ../bin/zarizuda "$@"
fi
echo "No display here: rendering the demo with zarizuda-capture instead."
exec "$root/scripts/render-demo.sh" "$@"
