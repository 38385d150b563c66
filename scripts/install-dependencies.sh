#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any is missing.
#
#   install-dependencies.sh            everything: the build, the intro, its tests, lint, package
#   install-dependencies.sh demo       only what the demo builds and runs with
#   install-dependencies.sh arm64      the cross build for 64-bit ARM and its runs under qemu
#   install-dependencies.sh --list [demo]   print the packages instead of installing them
set -euo pipefail
list=0
if [ "${1:-}" = --list ]; then list=1; shift; fi
set_name="${1:-all}"

# The demo: the compiler and build tools, SDL2 for the window and sound, libwayland-client for
# presenting on Wayland, libpng for the tools.
demo_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libwayland-dev libpng-dev)
# The tests, the benchmarks, the lint and the package checks on top of it. openbox: a window
# manager for the live-window tests, which close and resize the intro's window as a player does;
# sway, wtype and grim: the tests on native Wayland; ffmpeg: the capture tool's video, which its
# tests encode; libxdamage-dev: the benchmark's timing of a key press by what the window shows;
# desktop-file-utils and appstream: the validators of the menu entry and the metainfo;
# pulseaudio and pulseaudio-utils: a private sound server whose null sink the intro plays into and
# whose monitor the tests record (parec), as a desktop's sound path.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev
  xvfb xdotool x11-utils imagemagick sox libxtst-dev openbox ffmpeg
  sway wtype grim
  pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev clang-format
  dpkg-dev file lintian groff-base man-db desktop-file-utils appstream
)
# The cross build for arm64: Debian's cross compilers, the target's development packages (beside
# this machine's, by multiarch) and qemu's user-mode emulator to run what it built.
arm64_packages=(
  crossbuild-essential-arm64 qemu-user-static
  libsdl2-dev:arm64 libpng-dev:arm64 libwayland-dev:arm64 libxtst-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
)
case "$set_name" in
  demo) packages=("${demo_packages[@]}") ;;
  arm64) packages=("${arm64_packages[@]}") ;;
  all)
    packages=("${demo_packages[@]}" "${test_packages[@]}")
    # The web page: emscripten builds it, Chromium runs its tests, Node.js drives Chromium, Python
    # serves the page. (node-ws: the DevTools client's WebSocket, which Debian 12's Node.js 18 lacks.)
    if [ "${ZARIZUDA_WEB:-0}" = 1 ]; then packages+=(emscripten chromium nodejs node-ws python3); fi
    ;;
  *) echo "install-dependencies.sh: unknown set $set_name (demo, arm64, or none for everything)" >&2; exit 2 ;;
esac
if [ "$list" = 1 ]; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ "$set_name" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
"${as_root[@]}" apt-get update -qq
# A foreign architecture's development packages can conflict with this machine's: nothing the
# rest of the project needs may be removed for them.
if [ "$set_name" = arm64 ]; then
  removed="$(apt-get -s install --no-install-recommends "${missing[@]}" | sed -n 's/^Remv //p')"
  if [ -n "$removed" ]; then
    echo "install-dependencies.sh: installing ${missing[*]} would remove: $removed" >&2
    exit 1
  fi
fi
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
