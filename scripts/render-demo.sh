#!/usr/bin/env bash
# Renders the intro in build/demo/ with zarizuda-capture into build/demo-render/: a video
# intro.mp4 where ffmpeg is installed, otherwise every 2nd frame as PNG plus the sound intro.wav.
# The clock starts at noon and the keys come at ticks 600 and 1200 (10 s and 20 s), so every
# render is the same. Arguments are passed to the game as the intro would pass them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZARIZUDA_BUILD_DIR:-$root/build}"
capture="$build/bin/zarizuda-capture"
if [ ! -x "$capture" ] || [ ! -f "$build/demo/obli.fnt" ]; then
  echo "render-demo: build first (scripts/build.sh): $capture or $build/demo/ is missing" >&2
  exit 1
fi

out="$build/demo-render"
mkdir -p "$out"
run=("$capture" --dir "$build/demo" --clock 43200 --keys 600,1200)
# Only the files of this render are left, not those of the other kind from an earlier one.
if command -v ffmpeg >/dev/null 2>&1; then
  rm -rf "$out/frames" "$out/intro.wav"
  "${run[@]}" --video "$out/intro.mp4" -- "$@"
  echo "Rendered the intro to $out/intro.mp4"
else
  rm -rf "$out/frames" "$out/intro.mp4"
  "${run[@]}" --frames "$out/frames" --every 2 --audio "$out/intro.wav" -- "$@"
  count=$(find "$out/frames" -name 'frame-*.png' | wc -l)
  echo "Rendered the intro to $out/frames/ ($count frames, every 2nd tick of 60 a second) and $out/intro.wav"
  echo "(install ffmpeg for a video: apt-get install ffmpeg)"
fi
