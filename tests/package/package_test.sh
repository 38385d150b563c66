#!/usr/bin/env bash
# Builds the Debian packages as the README says, twice, from the checkout and from a copy of it in
# another folder, and checks that both builds are byte for byte the same; then what each package
# holds and declares, the hardening that dpkg-buildflags asks for, the examples as a game's
# makers use them, the programs run from an unpacked root, and lintian's verdict.
#   package_test.sh SOURCE_DIR                            this machine's architecture
#   package_test.sh SOURCE_DIR ARCHITECTURE EMULATOR...   cross-built, the programs run under EMULATOR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
architecture="$(dpkg --print-architecture)"
arch_option=()
emulator=()
if [ $# -ge 3 ]; then
  architecture="$2"
  arch_option=(--arch "$2")
  emulator=("${@:3}")
fi
scratch="$(mktemp -d /tmp/zarizuda-package-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The checkout's build finds the date of its last commit by itself, as the README's does; the copy
# is no git checkout and is given that date. Were the first build's date the clock's, the two
# would differ. Outside a git checkout both are given one date.
epoch="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 1798084800)"
build() {  # build SOURCE_DIR BUILD_DIR [EPOCH]: prints the two packages' paths
  env -u SOURCE_DATE_EPOCH ${3:+SOURCE_DATE_EPOCH="$3"} ZARIZUDA_PACKAGE_DIR="$2" \
    ZARIZUDA_JOBS="${ZARIZUDA_JOBS:-4}" "$1/scripts/build-package.sh" "${arch_option[@]}" | tail -n 2
}
own_date=""
git -C "$source_dir" log -1 --format=%ct >/dev/null 2>&1 || own_date="$epoch"
mkdir "$scratch/copy"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch/copy" -xf -
# The two builds at once: neither writes outside its own folder.
build "$source_dir" "$scratch/first" "$own_date" >"$scratch/first.list" &
first_build=$!
build "$scratch/copy" "$scratch/second/deeper" "$epoch" >"$scratch/second.list" &
second_build=$!
wait "$first_build" || fail "the build from the checkout failed"
wait "$second_build" || fail "the build from the copy failed"
mapfile -t first <"$scratch/first.list"
mapfile -t second <"$scratch/second.list"
[ "${#first[@]}" = 2 ] && [ -f "${first[0]}" ] && [ -f "${first[1]}" ] || fail "no packages were built: ${first[*]}"
game_deb="${first[0]}"
tools_deb="${first[1]}"
[[ "$(basename "$game_deb")" == zarizuda_*_"$architecture".deb ]] || fail "package name $game_deb"
[[ "$(basename "$tools_deb")" == zarizuda-tools_*_"$architecture".deb ]] || fail "package name $tools_deb"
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
usr/share/games/zarizuda/mermer.bsv
usr/share/games/zarizuda/obli.fnt
usr/share/games/zarizuda/ruk.set
usr/share/games/zarizuda/web/index.html
usr/share/games/zarizuda/web/mermer.bsv
usr/share/games/zarizuda/web/obli.fnt
usr/share/games/zarizuda/web/retrace-clock.js
usr/share/games/zarizuda/web/ruk.html
usr/share/games/zarizuda/web/ruk.set
usr/share/games/zarizuda/web/zarizuda-page.js
usr/share/games/zarizuda/web/zarizuda.js
usr/share/games/zarizuda/web/zarizuda.wasm
$(for size in 16 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/ruk.png"; done | LC_ALL=C sort)
usr/share/man/man6/zarizuda.6.gz
usr/share/metainfo/org.example.zarizuda.metainfo.xml"
expect_files "$tools" "usr/bin/zarizuda-assets
usr/bin/zarizuda-capture
usr/share/doc/zarizuda-tools/changelog.gz
usr/share/doc/zarizuda-tools/copyright
usr/share/man/man1/zarizuda-assets.1.gz
usr/share/man/man1/zarizuda-capture.1.gz"

# Hardening as lintian reads it: bind-now, and fortified calls (the __*_chk functions).
# (__stack_chk_fail is the stack protector's, no fortified function.)
# And the machine the package is for.
case "$architecture" in
  amd64) machine="Advanced Micro Devices X86-64" ;;
  arm64) machine=AArch64 ;;
  *) machine="" ;;
esac
for binary in "$game/usr/games/zarizuda" "$tools"/usr/bin/*; do
  built_for="$(readelf -h "$binary" | sed -n 's/^ *Machine: *//p')"
  [ -z "$machine" ] || [ "$built_for" = "$machine" ] || fail "$(basename "$binary") is built for $built_for"
  dynamic="$(readelf -d "$binary")"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$(basename "$binary") is not linked with -z now"
  symbols="$(readelf --dyn-syms -W "$binary")"
  fortified="$(grep -v '__stack_chk_fail' <<<"$symbols" | grep -Ec ' __[a-z0-9_]+_chk@' || true)"
  [ "$fortified" -gt 0 ] || fail "$(basename "$binary") calls no fortified function"
done

# The installed tools on the installed data and the examples, with the example's stand-in game.
assets=("${emulator[@]}" "$tools/usr/bin/zarizuda-assets")
folder="$scratch/game"
mkdir "$folder"
cp "$game"/usr/share/games/zarizuda/*.* "$folder/"
cp "$game/$doc/examples/ruk" "$folder/ruk"
chmod +x "$folder/ruk"
summary="$("${assets[@]}" check "$folder")" || fail "check of the installed data: $summary"
[[ "$summary" == *"obli.fnt 8 x 16 glyphs"*"100 stars and 100 dots"*"mermer.bsv 320 x 240 picture"* ]] ||
  fail "check summary: $summary"
handoff="$(cd "$folder" && "${emulator[@]}" "$tools/usr/bin/zarizuda-capture" --clock 43200 --keys 2,4 -- -level 3)"
[ "$handoff" = "hand-off: ./ruk -level 3" ] || fail "capture from the package: $handoff"
# The examples' sources make the very data the package installs, the web site's included.
"${assets[@]}" font "$game/$doc/examples/obli-font.txt" "$scratch/obli.fnt" >/dev/null
"${assets[@]}" png2bsv "$game/$doc/examples/mermer.png" "$scratch/mermer.bsv" >/dev/null
# The credits and the tune the intro holds, checked as a maker checks an edited copy.
"${assets[@]}" credits "$game/$doc/examples/credits.txt" "$game/$doc/examples/obli-font.txt" >/dev/null ||
  fail "the example credits do not pass their check"
"${assets[@]}" tune "$game/$doc/examples/tune.txt" >/dev/null || fail "the example tune does not pass its check"
for name in obli.fnt mermer.bsv; do
  cmp "$scratch/$name" "$game/usr/share/games/zarizuda/$name" >/dev/null ||
    fail "the example source of $name does not make the installed $name"
done
for name in obli.fnt mermer.bsv ruk.set; do
  cmp "$game/usr/share/games/zarizuda/web/$name" "$game/usr/share/games/zarizuda/$name" >/dev/null ||
    fail "the web example's $name is not the installed one"
done
sh -n "$game/$doc/examples/game-package/ruk" || fail "the example launcher is no shell script"
grep -q '^exec /usr/games/zarizuda' "$game/$doc/examples/game-package/ruk" || fail "the launcher does not run the intro"
grep -qx 'Exec=ruk' "$game/$doc/examples/game-package/ruk.desktop" || fail "the menu entry does not start the launcher"
# The menu entry, its icon and the window it starts are one application to a dock.
desktop-file-validate "$game/$doc/examples/game-package/ruk.desktop" || fail "desktop-file-validate refuses ruk.desktop"
appstreamcli validate --no-net "$game"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "appstreamcli refuses the metainfo: $(appstreamcli validate --no-net "$game"/usr/share/metainfo/*.metainfo.xml)"
icon="$(sed -n 's/^Icon=//p' "$game/$doc/examples/game-package/ruk.desktop")"
class="$(sed -n 's/^StartupWMClass=//p' "$game/$doc/examples/game-package/ruk.desktop")"
for size in 16 24 32 48 64 128 256; do
  [ "$(identify -format '%w x %h' "$game/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png")" = "$size x $size" ] ||
    fail "no $size x $size icon named $icon"
done
grep -qx "export SDL_VIDEO_X11_WMCLASS=$class SDL_VIDEO_WAYLAND_WMCLASS=$class" "$game/$doc/examples/game-package/ruk" ||
  fail "the launcher does not give the window the menu entry's class $class"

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
