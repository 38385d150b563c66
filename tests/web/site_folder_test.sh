#!/usr/bin/env bash
# build-web.sh removes only an earlier site of its own: a folder holding anything else is
# refused, and left as it was. Each case is made in a folder of the test's own.
# Usage: site_folder_test.sh SOURCE_ROOT
set -euo pipefail
helper="$1/scripts/web-site-folder.sh"
mapfile -t own <"$1/web/site-files.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

earlierSite() { local file; mkdir -p "$1"; for file in "${own[@]}"; do echo "of an earlier site" >"$1/$file"; done; }

# case name | how the folder is made | status of check | files left after clear (sorted, or "same")
prepare() {
  local site="$work/$1/site"
  mkdir -p "$work/$1"
  case "$1" in
    new) ;;
    empty) mkdir "$site" ;;
    earlier-site) earlierSite "$site" ;;
    part-of-a-site) mkdir "$site"; echo x >"$site/index.html" ;;
    site-and-other-files) earlierSite "$site"; echo "mine" >"$site/notes.txt" ;;
    parent-of-a-checkout) mkdir -p "$site/checkout/src"; echo "code" >"$site/checkout/src/main.cpp" ;;
    a-plain-file) echo "a file" >"$site" ;;
    a-link-to-a-folder) mkdir "$work/$1/elsewhere"; ln -s elsewhere "$site" ;;
    a-folder-under-a-site-name) mkdir -p "$site/index.html"; echo "mine" >"$site/index.html/keep" ;;
  esac
}

while IFS='|' read -r name check left; do
  [ -z "$name" ] && continue
  prepare "$name"
  site="$work/$name/site"
  before="$(cd "$work/$name" && find . | LC_ALL=C sort)"
  status=0
  "$helper" check "$site" 2>"$work/$name.err" || status=$?
  if [ "$status" != "$check" ]; then
    echo "FAIL $name: check ended with $status, not $check: $(cat "$work/$name.err")" >&2
    failures=$((failures + 1))
  fi
  if [ "$check" = 2 ] && ! grep -q "^build-web.sh: $site " "$work/$name.err"; then
    echo "FAIL $name: no line naming the folder: $(cat "$work/$name.err")" >&2
    failures=$((failures + 1))
  fi
  status=0
  "$helper" clear "$site" 2>/dev/null || status=$?
  after="$(cd "$work/$name" && find . | LC_ALL=C sort)"
  if [ "$left" = same ]; then
    [ "$status" = 2 ] && [ "$after" = "$before" ] || {
      echo "FAIL $name: clear ended with $status and changed the folder:" >&2
      diff <(echo "$before") <(echo "$after") >&2 || true
      failures=$((failures + 1))
    }
  else
    actual="$( if [ -d "$site" ]; then cd "$site" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '; fi)"
    [ "$status" = 0 ] && [ "$actual" = "$left" ] || {
      echo "FAIL $name: clear ended with $status and left '$actual', not '$left'" >&2
      failures=$((failures + 1))
    }
  fi
done <<'CASES'
new|0|
empty|0|
earlier-site|0|
part-of-a-site|0|
site-and-other-files|2|same
parent-of-a-checkout|2|same
a-plain-file|2|same
a-link-to-a-folder|2|same
a-folder-under-a-site-name|2|same
CASES

[ "$failures" = 0 ] || exit 1
echo "the site folder is cleared only of an earlier site"
