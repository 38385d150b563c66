#!/usr/bin/env bash
# Serves the web site that scripts/build-web.sh puts in build-web/ (or $ZARIZUDA_WEB_DIR), and only
# that folder, on http://127.0.0.1:PORT/ (8017 unless given). The build tree stays out of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web="${ZARIZUDA_WEB_DIR:-$root/build-web}"
port="${1:-8017}"
[ -f "$web/zarizuda.wasm" ] && [ ! -e "$web/CMakeCache.txt" ] || "$root/scripts/build-web.sh"
echo "The intro: http://127.0.0.1:$port/   (Ctrl+C ends)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$web"
