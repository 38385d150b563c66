#!/usr/bin/env bash
# Installs the Debian packages the build, the intro and its tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev
  xvfb xdotool x11-utils imagemagick sox libxtst-dev
  clang libclang-rt-14-dev clang-format
  dpkg-dev file lintian groff-base man-db
)
if [ "${ZARIZUDA_WITH_VIDEO:-0}" = 1 ]; then packages+=(ffmpeg); fi
# The web page: emscripten builds it, Chromium runs its tests, Node.js drives Chromium, Python
# serves the page. (node-ws: the DevTools client's WebSocket, which Debian 12's Node.js 18 lacks.)
if [ "${ZARIZUDA_WEB:-0}" = 1 ]; then packages+=(emscripten chromium nodejs node-ws python3); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
