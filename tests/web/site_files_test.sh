#!/usr/bin/env bash
# The web site folder holds exactly what a server should send: the page, its scripts, the wasm,
# the stand-in game page and the three data files; no build tree, no test tables.
# Usage: site_files_test.sh SITE_DIR
set -euo pipefail
site="$1"
expected="$(LC_ALL=C sort "$(dirname "$0")/../../web/site-files.txt")"
actual="$(cd "$site" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the site folder $site differs from what a server should send:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2
  exit 1
fi
# Each file as the server sends it: none empty.
while IFS= read -r name; do
  [ -s "$site/$name" ] || { echo "FAIL: $site/$name is empty" >&2; exit 1; }
done <<<"$expected"
echo "the site folder holds its $(wc -l <<<"$expected") files and nothing else"
