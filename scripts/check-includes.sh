#!/usr/bin/env bash
# Fails when a file in src/ includes a header from a floor above its own (README, "Code map"), or
# when the tests of one floor (tests/FLOOR/) include a header above that floor; those tests may
# use the virtual platform, their stand-in for the world outside.
# Usage: check-includes.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root/src"

# folder  floor; a file belongs to the longest folder that holds it.
floors='
numeric           0
platform          1
platform/posix    1
display           2
text              2
music             2
effects           3
intro             4
platform/sdl      4
platform/virtual  4
platform/browser  4
.                 5
'

floor_of() {  # path of a file or header, relative to src/
  local dir best="" floor=""
  dir="$(dirname "$1")"
  while read -r folder level; do
    [ -z "$folder" ] && continue
    if [ "$folder" = "." ] || [ "$dir" = "$folder" ] || [[ "$dir" == "$folder"/* ]]; then
      if [ "${#folder}" -gt "${#best}" ] || [ -z "$best" ]; then best="$folder"; floor="$level"; fi
    fi
  done <<<"$floors"
  echo "$floor"
}

faults=0
while IFS= read -r file; do
  own="$(floor_of "${file#./}")"
  while IFS= read -r header; do
    [ -e "$header" ] || continue  # only our own headers, named from src/
    theirs="$(floor_of "$header")"
    if [ "$theirs" -gt "$own" ]; then
      echo "upward include: src/${file#./} (floor $own) includes $header (floor $theirs)"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp')

for folder in numeric display text music effects; do
  own="$(floor_of "$folder/x.h")"
  while IFS= read -r file; do
    while IFS= read -r header; do
      [ -e "$header" ] || continue
      [[ "$header" == platform/virtual/* ]] && continue
      theirs="$(floor_of "$header")"
      if [ "$theirs" -gt "$own" ]; then
        echo "upward include: tests/$folder/${file##*/} (floor $own) includes $header (floor $theirs)"
        faults=$((faults + 1))
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$root/tests/$folder" -name '*.h' -o -name '*.cpp')
done

if [ "$faults" -ne 0 ]; then
  echo "$faults upward include(s)"
  exit 1
fi
echo "every include runs down or across"
