#!/usr/bin/env bash
# Builds the Debian package from the checkout: a release build without tests or benchmarks in
# build-package/ (or $ZARIZUDA_PACKAGE_DIR), then CPack. Prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARIZUDA_PACKAGE_DIR:-$root/build-package}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARIZUDA_TESTS=OFF -DZARIZUDA_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${ZARIZUDA_JOBS:-$(nproc)}" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zarizuda_*.deb
