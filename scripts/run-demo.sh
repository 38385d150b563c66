#!/usr/bin/env bash
# Builds everything and runs the intro in build/demo/ on our own font, picture and settings.
# Without a display it renders the demo with the capture tool instead and says where it went.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
cd "$root/build/demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  exec ../bin/zarizuda "$@"
fi
echo "No display here: rendering the demo with zarizuda-capture instead."
exec "$root/scripts/render-demo.sh" "$@"
