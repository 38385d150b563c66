#!/usr/bin/env bash
# The tune's loudness as EBU R 128 measures it (ffmpeg's ebur128) on the capture tool's WAV:
# -16 LUFS integrated, within 1 LU, the level games and desktops mix at, for a table of runs.
# Usage: tune_loudness_test.sh BIN_DIR DATA_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"; data="$(cd "$2" && pwd)"
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed: skipped"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# name | --clock | --keys | --until (empty: to the hand-off)
runs=(
  "whole-intro|43200|600,1200|"
  "star-scene-only|3723.45|5000,6000|900"
  "short-scenes|0|120,240|"
)
mkdir "$work/dir"
cp "$data/obli.fnt" "$data/mermer.bsv" "$work/dir/"
for run in "${runs[@]}"; do
  IFS='|' read -r name clock keys until <<<"$run"
  options=(--dir "$work/dir" --clock "$clock" --keys "$keys" --audio "$work/$name.wav")
  [ -z "$until" ] || options+=(--until "$until")
  "$bin/zarizuda-capture" "${options[@]}" >/dev/null
  loudness="$(ffmpeg -hide_banner -nostats -i "$work/$name.wav" -af ebur128 -f null - 2>&1 |
    sed -n '/Summary:/,$p' | sed -n 's/^ *I: *\(-\?[0-9.]*\) LUFS$/\1/p')"
  [ -n "$loudness" ] || fail "$name: ebur128 gave no integrated loudness"
  awk -v l="$loudness" 'BEGIN { exit !(l >= -17 && l <= -15) }' ||
    fail "$name: the tune measures $loudness LUFS integrated, not -16 (within 1)"
  echo "$name: $loudness LUFS integrated"
done
