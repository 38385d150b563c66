#!/usr/bin/env bash
# The example menu entry, the icon it names and the window the launcher starts are one
# application to a dock: the validators take the entry and the metainfo, the icon is there in
# every hicolor size, and the intro's window, started with the launcher's environment on an X
# server, has the entry's StartupWMClass as its class.
# Usage: desktop_entry_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"; build_dir="$(cd "$2" && pwd)"
entry="$source_dir/packaging/game-package/ruk.desktop"
launcher="$source_dir/packaging/game-package/ruk"
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$entry" || fail "desktop-file-validate refuses ruk.desktop"
for metainfo in "$source_dir"/packaging/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" >/dev/null ||
    fail "appstreamcli refuses $(basename "$metainfo"): $(appstreamcli validate --no-net "$metainfo")"
done
icon="$(sed -n 's/^Icon=//p' "$entry")"
class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ -n "$class" ] || fail "ruk.desktop names no StartupWMClass"
for size in 16 24 32 48 64 128 256; do
  file="$build_dir/icons/${size}x${size}/$icon.png"
  [ "$(identify -format '%w x %h' "$file" 2>/dev/null)" = "$size x $size" ] || fail "no $size x $size icon $file"
done

# The launcher's environment, as it exports it, for the intro on an X server of our own.
exports="$(sed -n 's/^export //p' "$launcher")"
[ -n "$exports" ] || fail "the launcher exports nothing"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build_dir"/demo/* "$work/"
cat >"$work/window-class.sh" <<SCRIPT
set -eu
cd "$work"
env $exports SDL_AUDIODRIVER=dummy ZARIZUDA_NO_MESSAGE_BOX=1 "$build_dir/bin/zarizuda" >/dev/null 2>&1 &
intro=\$!
window="\$(timeout 30 xdotool search --sync --onlyvisible --class "$class" | head -n 1)" || true
classes="\$( [ -n "\$window" ] && xprop -id "\$window" WM_CLASS || echo none)"
kill \$intro; wait \$intro || true
echo "\$classes"
SCRIPT
classes="$(xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' bash "$work/window-class.sh")"
[ "$classes" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] ||
  fail "the launcher's window has the class $classes, not the menu entry's $class"
echo "ruk.desktop and the metainfo validate; icon $icon in 7 sizes; the window's class is $class"
