#!/usr/bin/env bash
# A maker's source that its check refuses reaches no program: in a copy of the sources, built once,
# each refused edit of the credits or the tune stops the build and leaves every program as it was.
# Usage: refused_sources_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/copy"
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
build="$scratch/build"
cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARIZUDA_TESTS=OFF -DZARIZUDA_BENCH=OFF \
  >/dev/null
programs="zarizuda zarizuda-capture zarizuda-assets"
jobs="${ZARIZUDA_JOBS:-4}"
# shellcheck disable=SC2086
cmake --build "$build" --target $programs --parallel "$jobs" >/dev/null
# shellcheck disable=SC2086
fingerprint() { (cd "$build/bin" && sha256sum $programs); }
before="$(fingerprint)"

twenty_notes="$(printf 'c16%.0s' $(seq 20))"
# name | file | the line put in: before the credits' first record, in place of the tune's last phrase
cases="credits item with a letter the font lacks|assets/credits.txt|Kaşif,
tune phrase past the note queue|assets/tune.txt|phrase 4: mb $twenty_notes"

failures=0
while IFS='|' read -r name file line; do
  cp "$copy/$file" "$scratch/kept"
  if [ "$file" = assets/tune.txt ]; then
    sed -i '/^phrase 4:/d' "$copy/$file"
    printf '%s\n' "$line" >>"$copy/$file"
  else
    { printf '%s\n' "$line"; cat "$scratch/kept"; } >"$copy/$file"
  fi
  # shellcheck disable=SC2086
  if cmake --build "$build" --target $programs --parallel "$jobs" >"$scratch/log" 2>&1; then
    echo "FAIL: $name: the build went on" >&2
    failures=$((failures + 1))
  elif ! grep -q "is refused by its check" "$scratch/log"; then
    echo "FAIL: $name: the build stopped, but not at the check:" >&2
    tail -5 "$scratch/log" >&2
    failures=$((failures + 1))
  fi
  if [ "$(fingerprint)" != "$before" ]; then
    echo "FAIL: $name: a program was built from the refused source" >&2
    failures=$((failures + 1))
  fi
  cp "$scratch/kept" "$copy/$file"
done <<<"$cases"
[ "$failures" -eq 0 ] || exit 1
echo "every refused source stopped the build before any of $programs changed"
