#!/usr/bin/env bash
# Builds the web page: the emscripten build tree in build-web-tree/ (or $ZARIZUDA_WEB_TREE_DIR),
# and the site alone in build-web/ (or $ZARIZUDA_WEB_DIR): the page, its scripts, the wasm, and
# our demo data made by the native asset tool (built into build/ first).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="${ZARIZUDA_WEB_DIR:-$root/build-web}"
tree="${ZARIZUDA_WEB_TREE_DIR:-$root/build-web-tree}"
native="${ZARIZUDA_BUILD_DIR:-$root/build}"
jobs="${ZARIZUDA_JOBS:-$(nproc)}"
site="$(realpath -m "$site")"
case "$site" in
  / | "$root" | "$(realpath -m "$tree")" | "$(realpath -m "$native")")
    echo "build-web.sh: $site cannot be the site folder" >&2; exit 2 ;;
esac
# Refused before any work when the folder is not the script's own.
"$root/scripts/web-site-folder.sh" check "$site"
ZARIZUDA_WEB=1 "$root/scripts/install-dependencies.sh"

# The demo data: the same files the native demo runs on.
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE="${ZARIZUDA_BUILD_TYPE:-RelWithDebInfo}" \
  -DZARIZUDA_WERROR=ON >/dev/null
cmake --build "$native" --target zarizuda_data zarizuda-table --parallel "$jobs"

# Emscripten's optimiser runs on Node.js, which does not look in Debian's module folder.
export NODE_PATH=/usr/share/nodejs
# The credits' and the tune's tables are written by the native build's zarizuda-table.
emcmake cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZARIZUDA_WERROR=ON \
  -DZARIZUDA_TABLE_WRITER="$native/bin/zarizuda-table" >/dev/null
cmake --build "$tree" --parallel "$jobs"

# The site is made afresh, so that it holds what a server should send and nothing else; only the
# files of an earlier site are removed.
"$root/scripts/web-site-folder.sh" clear "$site"
cmake --install "$tree" --prefix "$site" >/dev/null
cp "$native/demo/obli.fnt" "$native/demo/mermer.bsv" "$native/demo/ruk.set" "$site/"
# What the page weighs: the figures change with the code, so they are printed, not written down.
weight() {  # weight FILE...: KB as they are and at gzip -9
  echo "$(cat "$@" | wc -c | awk '{ printf "%.0f", $1 / 1000 }') KB as they are, $(cat "$@" | gzip -9 | wc -c |
    awk '{ printf "%.0f", $1 / 1000 }') KB at gzip -9"
}
(cd "$site" && echo "The page's code (index.html, the scripts and zarizuda.wasm): $(weight index.html ./*.js zarizuda.wasm);" \
  "all its files: $(weight ./*)")
echo "The page is in $site/index.html; scripts/serve-web.sh shows it on http://127.0.0.1:8017/"
