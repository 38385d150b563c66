#!/usr/bin/env bash
# Builds the web page into build-web/ (or $ZARIZUDA_WEB_DIR): the page, its script, the wasm,
# and our demo data made by the native asset tool (built into build/ first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${ZARIZUDA_WEB_DIR:-$root/build-web}"
native="${ZARIZUDA_BUILD_DIR:-$root/build}"
ZARIZUDA_WEB=1 "$root/scripts/install-dependencies.sh"

# The demo data: the same files the native demo runs on.
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE="${ZARIZUDA_BUILD_TYPE:-RelWithDebInfo}" \
  -DZARIZUDA_WERROR=ON >/dev/null
cmake --build "$native" --target zarizuda_data --parallel "$(nproc)"

# Emscripten's optimiser runs on Node.js, which does not look in Debian's module folder.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZARIZUDA_WERROR=ON >/dev/null
cmake --build "$web" --parallel "$(nproc)"
cp "$native/demo/obli.fnt" "$native/demo/mermer.bsv" "$native/demo/ruk.set" "$web/"
echo "The page is in $web/index.html; scripts/serve-web.sh shows it on http://127.0.0.1:8017/"
