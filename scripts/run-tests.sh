#!/usr/bin/env bash
# Builds everything and runs every test. The tests start their own Xvfb where they need a display,
# and their own web server and headless Chromium for the web page.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ZARIZUDA_WEB=1 "$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh" -DZARIZUDA_WEB_TESTS=ON
"$root/scripts/build-web.sh"
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
