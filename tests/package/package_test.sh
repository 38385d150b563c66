#!/usr/bin/env bash
# Builds the Debian package as the README says, unpacks it into a scratch root, checks what it
# holds and that its programs run from there, and runs lintian on it where lintian is installed.
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d /tmp/zarizuda-package-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb="$(ZARIZUDA_PACKAGE_DIR="$scratch/build" ZARIZUDA_JOBS="${ZARIZUDA_JOBS:-4}" "$source_dir/scripts/build-package.sh" | tail -n 1)"
[ -f "$deb" ] || fail "no package was built"
[[ "$(basename "$deb")" == zarizuda_*.deb ]] || fail "package name $deb"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# No maintainer scripts: removing the package removes exactly the files it brought.
control="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')"
[ "$control" = "control md5sums " ] || fail "control archive holds: $control"

root="$scratch/root"
dpkg -x "$deb" "$root"
expected="usr/bin/zarizuda-assets
usr/bin/zarizuda-capture
usr/games/zarizuda
usr/share/doc/zarizuda/changelog.gz
usr/share/doc/zarizuda/copyright
usr/share/games/zarizuda/mermer.bsv
usr/share/games/zarizuda/obli.fnt
usr/share/games/zarizuda/ruk.set
usr/share/man/man1/zarizuda-assets.1.gz
usr/share/man/man1/zarizuda-capture.1.gz
usr/share/man/man6/zarizuda.6.gz"
actual="$(cd "$root" && find . -type f | sed 's|^\./||' | sort)"
[ "$actual" = "$expected" ] || fail "the package's files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

# The installed tools on the installed example data, with a stand-in game.
game="$scratch/game"
mkdir "$game"
cp "$root"/usr/share/games/zarizuda/* "$game/"
printf '#!/bin/sh\necho game "$@"\n' > "$game/ruk"
chmod +x "$game/ruk"
summary="$("$root/usr/bin/zarizuda-assets" check "$game")" || fail "check of the example data: $summary"
[[ "$summary" == *"obli.fnt 8 x 16 glyphs"*"100 stars and 100 dots"*"mermer.bsv 320 x 240 picture"* ]] ||
  fail "check summary: $summary"
handoff="$(cd "$game" && "$root/usr/bin/zarizuda-capture" --clock 43200 --keys 2,4 -- -level 3)"
[ "$handoff" = "hand-off: ./ruk -level 3" ] || fail "capture from the package: $handoff"

for page in "$root"/usr/share/man/man*/*.gz; do
  warnings="$(zcat "$page" | LC_ALL=C.UTF-8 groff -ww -z -man -t 2>&1)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

if command -v lintian >/dev/null; then
  # Non-zero for any error tag, or when lintian itself cannot run.
  if ! report="$(lintian --fail-on error "$deb" 2>&1)"; then fail "lintian: $report"; fi
  echo "lintian: ${report:-no tags}"
else
  echo "lintian is not installed: its step is skipped"
fi
echo "package $(basename "$deb"): $(echo "$actual" | wc -l) files, Depends: $depends"
