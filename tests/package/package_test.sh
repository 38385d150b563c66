#!/usr/bin/env bash
# Builds the Debian packages as the README says, twice, from the checkout and from a copy of it in
# another folder, and checks that both builds are byte for byte the same; then what each package
# holds and declares, the hardening that dpkg-buildflags asks for, the examples as a game's
# makers use them, the programs run from an unpacked root, and lintian's verdict.
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d /tmp/zarizuda-package-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The same commit date for both builds: the copy is no git checkout.
epoch="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 1798084800)"
build() {  # build SOURCE_DIR BUILD_DIR: prints the two packages' paths
  SOURCE_DATE_EPOCH="$epoch" ZARIZUDA_PACKAGE_DIR="$2" ZARIZUDA_JOBS="${ZARIZUDA_JOBS:-4}" \
    "$1/scripts/build-package.sh" | tail -n 2
}
mkdir "$scratch/copy"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch/copy" -xf -
# The two builds at once: neither writes outside its own folder.
build "$source_dir" "$scratch/first" >"$scratch/first.list" &
first_build=$!
build "$scratch/copy" "$scratch/second/deeper" >"$scratch/second.list" &
second_build=$!
wait "$first_build" || fail "the build from the checkout failed"
wait "$second_build" || fail "the build from the copy failed"
mapfile -t first <"$scratch/first.list"
mapfile -t second <"$scratch/second.list"
[ "${#first[@]}" = 2 ] && [ -f "${first[0]}" ] && [ -f "${first[1]}" ] || fail "no packages were built: ${first[*]}"
game_deb="${first[0]}"
tools_deb="${first[1]}"
[[ "$(basename "$game_deb")" == zarizuda_*.deb ]] || fail "package name $game_deb"
[[ "$(basename "$tools_deb")" == zarizuda-tools_*.deb ]] || fail "package name $tools_deb"
for i in 0 1; do
  cmp "${first[$i]}" "${second[$i]}" >/dev/null ||
    fail "two builds of one commit differ: ${first[$i]} and ${second[$i]}"
done

field() { dpkg-deb -f "$1" "$2"; }
expect_field() {  # expect_field DEB FIELD VALUE
  [ "$(field "$1" "$2")" = "$3" ] || fail "$(basename "$1"): $2 is \"$(field "$1" "$2")\", not \"$3\""
}
expect_field "$game_deb" Section games
expect_field "$tools_deb" Section devel
expect_field "$game_deb" Maintainer "Zarizuda developers <zarizuda@example.org>"
expect_field "$tools_deb" Suggests "ffmpeg, zarizuda"
for library in libc6 libsdl2-2.0-0 libstdc++6; do
  [[ "$(field "$game_deb" Depends)" == *"$library "* ]] || fail "zarizuda's Depends lacks $library"
done
for library in libc6 libpng16-16 libstdc++6; do
  [[ "$(field "$tools_deb" Depends)" == *"$library "* ]] || fail "zarizuda-tools' Depends lacks $library"
done
[[ "$(field "$tools_deb" Depends)" != *libsdl2* ]] || fail "the tools open no window but depend on SDL"

# No maintainer scripts: removing a package removes exactly the files it brought.
for deb in "$game_deb" "$tools_deb"; do
  control="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')"
  [ "$control" = "control md5sums " ] || fail "$(basename "$deb")'s control archive holds: $control"
done

expect_files() {  # expect_files ROOT LIST
  local actual
  actual="$(cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
  [ "$actual" = "$2" ] || fail "the files of $(basename "$1") differ:
$(diff <(echo "$2") <(echo "$actual"))"
}
game="$scratch/root-zarizuda"
tools="$scratch/root-zarizuda-tools"
dpkg -x "$game_deb" "$game"
dpkg -x "$tools_deb" "$tools"
doc=usr/share/doc/zarizuda
expect_files "$game" "usr/games/zarizuda
$doc/README
$doc/changelog.gz
$doc/copyright
$doc/examples/credits.txt
$doc/examples/game-package/ruk
$doc/examples/game-package/ruk.desktop
$doc/examples/mermer.png
$doc/examples/obli-font.txt
$doc/examples/ruk
$doc/examples/tune.txt
$doc/examples/web/index.html
$doc/examples/web/mermer.bsv
$doc/examples/web/obli.fnt
$doc/examples/web/retrace-clock.js
$doc/examples/web/ruk.html
$doc/examples/web/ruk.set
$doc/examples/web/zarizuda-page.js
$doc/examples/web/zarizuda.js
$doc/examples/web/zarizuda.wasm
usr/share/games/zarizuda/mermer.bsv
usr/share/games/zarizuda/obli.fnt
usr/share/games/zarizuda/ruk.set
usr/share/man/man6/zarizuda.6.gz"
expect_files "$tools" "usr/bin/zarizuda-assets
usr/bin/zarizuda-capture
usr/share/doc/zarizuda-tools/changelog.gz
usr/share/doc/zarizuda-tools/copyright
usr/share/man/man1/zarizuda-assets.1.gz
usr/share/man/man1/zarizuda-capture.1.gz"

# Hardening as lintian reads it: bind-now, and fortified calls (the __*_chk functions).
# (__stack_chk_fail is the stack protector's, no fortified function.)
for binary in "$game/usr/games/zarizuda" "$tools"/usr/bin/*; do
  dynamic="$(readelf -d "$binary")"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$(basename "$binary") is not linked with -z now"
  symbols="$(readelf --dyn-syms -W "$binary")"
  fortified="$(grep -v '__stack_chk_fail' <<<"$symbols" | grep -Ec ' __[a-z0-9_]+_chk@' || true)"
  [ "$fortified" -gt 0 ] || fail "$(basename "$binary") calls no fortified function"
done

# The installed tools on the installed data and the examples, with the example's stand-in game.
assets="$tools/usr/bin/zarizuda-assets"
folder="$scratch/game"
mkdir "$folder"
cp "$game"/usr/share/games/zarizuda/* "$folder/"
cp "$game/$doc/examples/ruk" "$folder/ruk"
chmod +x "$folder/ruk"
summary="$("$assets" check "$folder")" || fail "check of the installed data: $summary"
[[ "$summary" == *"obli.fnt 8 x 16 glyphs"*"100 stars and 100 dots"*"mermer.bsv 320 x 240 picture"* ]] ||
  fail "check summary: $summary"
handoff="$(cd "$folder" && "$tools/usr/bin/zarizuda-capture" --clock 43200 --keys 2,4 -- -level 3)"
[ "$handoff" = "hand-off: ./ruk -level 3" ] || fail "capture from the package: $handoff"
# The examples' sources make the very data the package installs, the web site's included.
"$assets" font "$game/$doc/examples/obli-font.txt" "$scratch/obli.fnt" >/dev/null
"$assets" png2bsv "$game/$doc/examples/mermer.png" "$scratch/mermer.bsv" >/dev/null
# The credits and the tune the intro holds, checked as a maker checks an edited copy.
"$assets" credits "$game/$doc/examples/credits.txt" "$game/$doc/examples/obli-font.txt" >/dev/null ||
  fail "the example credits do not pass their check"
"$assets" tune "$game/$doc/examples/tune.txt" >/dev/null || fail "the example tune does not pass its check"
for name in obli.fnt mermer.bsv; do
  cmp "$scratch/$name" "$game/usr/share/games/zarizuda/$name" >/dev/null ||
    fail "the example source of $name does not make the installed $name"
done
for name in obli.fnt mermer.bsv ruk.set; do
  cmp "$game/$doc/examples/web/$name" "$game/usr/share/games/zarizuda/$name" >/dev/null ||
    fail "the web example's $name is not the installed one"
done
sh -n "$game/$doc/examples/game-package/ruk" || fail "the example launcher is no shell script"
grep -q '^exec /usr/games/zarizuda' "$game/$doc/examples/game-package/ruk" || fail "the launcher does not run the intro"
grep -qx 'Exec=ruk' "$game/$doc/examples/game-package/ruk.desktop" || fail "the menu entry does not start the launcher"

for page in "$game"/usr/share/man/man*/*.gz "$tools"/usr/share/man/man*/*.gz; do
  warnings="$(zcat "$page" | LC_ALL=C.UTF-8 groff -ww -z -man -t 2>&1)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# lintian: no error and no warning; the informational tags are printed, and none of hardening.
# (It prints that it runs as root, which CI does.)
report="$(lintian --display-info --fail-on error,warning "$game_deb" "$tools_deb" 2>&1)" ||
  fail "lintian: $report"
report="$(grep -v 'running with root privileges' <<<"$report" || true)"
! grep -q 'hardening-' <<<"$report" || fail "lintian finds the hardening incomplete: $report"
echo "lintian: ${report:-no tags}"
echo "packages $(basename "$game_deb") and $(basename "$tools_deb"): reproducible, lintian clean"
