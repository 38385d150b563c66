#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZARIZUDA_BUILD_DIR), warnings as errors.
# Arguments are passed to cmake's configure step. ZARIZUDA_JOBS sets the parallel jobs of every
# script (nproc by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARIZUDA_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZARIZUDA_BUILD_TYPE:-RelWithDebInfo}" \
  -DZARIZUDA_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "${ZARIZUDA_JOBS:-$(nproc)}"
