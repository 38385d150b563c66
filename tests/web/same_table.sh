#!/usr/bin/env bash
# Runs a table program natively and its web build under Node.js; the two tables must agree.
#   same_table.sh NATIVE_PROGRAM WEB_PROGRAM.js
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$1" >"$scratch/native"
node "$2" >"$scratch/web"
lines=$(wc -l <"$scratch/native")
if cmp -s "$scratch/native" "$scratch/web"; then
  echo "the same $lines lines"
  exit 0
fi
echo "the tables differ (native left, web right; window lines give the window):"
diff "$scratch/native" "$scratch/web" | head -20
exit 1
