#!/usr/bin/env bash
# Runs a table program natively and its web build under Node.js (or another machine's build under
# an emulator), in a copy of FOLDER when one is given (the programs read the intro's files from
# where they run); the two tables must agree.
#   same_table.sh NATIVE_PROGRAM WEB_PROGRAM.js [FOLDER]
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for side in native web; do
  mkdir "$scratch/$side-run"
  [ $# -ge 3 ] && cp -r "$3/." "$scratch/$side-run/"
done
(cd "$scratch/native-run" && "$1") >"$scratch/native"
# The other side runs under Node.js, or under the emulator that OTHER_SIDE_RUNNER names.
(cd "$scratch/web-run" && ${OTHER_SIDE_RUNNER:-node} "$2") >"$scratch/web"
lines=$(wc -l <"$scratch/native")
if cmp -s "$scratch/native" "$scratch/web"; then
  echo "the same $lines lines"
  exit 0
fi
echo "the tables differ (native left, web right):"
diff "$scratch/native" "$scratch/web" | head -20
exit 1
