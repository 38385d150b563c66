#!/usr/bin/env bash
# A failed intro started as from a desktop menu (standard output no terminal, a display there)
# also shows its report in a message box, in a process of its own: the exit status comes at
# once, with the box still on the screen; the setting ZARIZUDA_NO_MESSAGE_BOX turns it off.
# Each case on an X server of its own. Usage: report_box_test.sh BIN_DIR DATA_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"; data="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# name | the setting ("-": not set) | a box expected
cases=(
  "from-a-menu|-|yes"
  "setting-on|1|no"
  "setting-empty||yes"
)
mkdir "$work/game"
cp "$data/mermer.bsv" "$work/game/"  # no obli.fnt: the intro stops with "File not found"
for entry in "${cases[@]}"; do
  IFS='|' read -r name setting expected <<<"$entry"
  if [ "$setting" = - ]; then setting_env=(-u ZARIZUDA_NO_MESSAGE_BOX); else setting_env=("ZARIZUDA_NO_MESSAGE_BOX=$setting"); fi
  cat >"$work/$name.sh" <<SCRIPT
set -u
cd "$work/game"
status=0
env ${setting_env[*]} SDL_AUDIODRIVER=dummy timeout 20 "$bin/zarizuda" >"$work/$name.out" 2>&1 || status=\$?
# The intro has ended: a window named Ruk now can only be the box.
box=no
for i in \$(seq 30); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Ruk"'; then box=yes; break; fi
  [ "$expected" = yes ] || [ \$i -lt 10 ] || break
  sleep 0.2
done
echo "\$status \$box"
SCRIPT
  result="$(xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' bash "$work/$name.sh")"
  [ "$result" = "255 $expected" ] ||
    fail "$name: status and box \"$result\", not \"255 $expected\" (output: $(cat "$work/$name.out"))"
  grep -q "File not found" "$work/$name.out" || fail "$name: no report on standard output"
  echo "$name: status 255, box $expected"
done
