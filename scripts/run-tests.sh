#!/usr/bin/env bash
# Builds everything and runs every test. The tests start their own Xvfb where they need a display,
# and their own web server and headless Chromium for the web page. ZARIZUDA_JOBS sets the build's
# and ctest's parallel jobs (nproc by default); arguments go to ctest (CI leaves out the checks it
# ran first with -E).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ZARIZUDA_WEB=1 "$root/scripts/install-dependencies.sh"
# The tests and benchmarks named on: the demo command builds the same folder without them.
"$root/scripts/build.sh" -DZARIZUDA_TESTS=ON -DZARIZUDA_BENCH=ON -DZARIZUDA_WEB_TESTS=ON
"$root/scripts/build-web.sh"
cd "${ZARIZUDA_BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "${ZARIZUDA_JOBS:-$(nproc)}" --timeout 600 "$@"
