#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says (clang-format 14).
# Usage: check-format.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format)"
mapfile -t files < <(find src tests tools bench assets -name '*.cpp' -o -name '*.h' | grep -v '/corpus/' | sort)
"$format" --dry-run -Werror "${files[@]}"
echo "${#files[@]} files as .clang-format lays them out"
