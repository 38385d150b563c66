#!/usr/bin/env bash
# What a viewer sees and hears, pinned: the capture tool's frames (every tick), its WAV and its
# printed output for a table of settings, clocks and key scripts, each reduced to a SHA-256 and
# compared with captures.sha256 beside this script. A change that is not meant to change the
# intro must leave every line identical.
#
#   captures.sh BIN_DIR DATA_DIR            check (exit 1 on any difference)
#   captures.sh BIN_DIR DATA_DIR --record   write captures.sha256 anew
set -euo pipefail
bin="$(cd "$1" && pwd)"; data="$(cd "$2" && pwd)"; mode="${3:-check}"
here="$(cd "$(dirname "$0")" && pwd)"
expected="$here/captures.sha256"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name | ruk.set value ("none": no file; "short": 50 bytes) | --clock | --keys | other files missing
cases=(
  "setting-500-noon|500|43200|600,1200|"
  "setting-0|0|43200|600,1200|"
  "setting-12|12|3723.45|300,900|"
  "setting-5-one-star|5|43200|200,400|"
  "setting-32767|32767|43200|400,800|"
  "setting-negative|-500|43200|300,600|"
  "no-settings-file|none|43200|300,600|"
  "short-settings-file|short|43200|300,600|"
  "before-midnight|500|86399.5|600,1200|"
  "midnight|500|0|120,240|"
  "early-keys|500|43200|1,2|"
  "no-picture|500|43200|300,600|mermer.bsv"
  "no-font|500|43200|300,600|obli.fnt"
)

write_setting() {  # value file
  python3 - "$1" "$2" <<'PY'
import struct, sys
value, path = sys.argv[1], sys.argv[2]
if value == "short":
    open(path, "wb").write(bytes(range(50)))
else:
    open(path, "wb").write(bytes(96) + struct.pack("<f", float(value)) + bytes(8))
PY
}

actual="$work/actual.sha256"
: >"$actual"
for entry in "${cases[@]}"; do
  IFS='|' read -r name value clock keys missing <<<"$entry"
  run="$work/$name"
  mkdir -p "$run/dir"
  cp "$data/obli.fnt" "$data/mermer.bsv" "$run/dir/"
  [ -n "$missing" ] && rm "$run/dir/$missing"
  [ "$value" = none ] || write_setting "$value" "$run/dir/ruk.set"
  status=0
  (cd "$run" && "$bin/zarizuda-capture" --dir dir --clock "$clock" --keys "$keys" \
      --frames frames --audio intro.wav -- -a "b c" >stdout.txt 2>stderr.txt) || status=$?
  mkdir -p "$run/frames"; touch "$run/intro.wav"
  frames=$(cd "$run/frames" && ls | wc -l)
  framehash=$(cd "$run/frames" && ls | sort | xargs cat | sha256sum | cut -d' ' -f1)
  wavhash=$(sha256sum <"$run/intro.wav" | cut -d' ' -f1)
  # The run's folder, which a failure names, is a new one each time: it is hashed as DIR.
  folder=$(cd "$run/dir" && pwd -P)
  outhash=$( { echo "status $status"; cat "$run/stdout.txt"; sed "s|$folder|DIR|g" "$run/stderr.txt"; } |
    sha256sum | cut -d' ' -f1)
  sethash=$( { [ -e "$run/dir/ruk.set" ] && sha256sum <"$run/dir/ruk.set" || echo absent; } | cut -d' ' -f1)
  echo "$name frames=$frames $framehash wav=$wavhash out=$outhash set=$sethash" >>"$actual"
  rm -rf "$run"
done

if [ "$mode" = --record ]; then
  cp "$actual" "$expected"
  echo "recorded ${#cases[@]} captures in $expected"
  exit 0
fi
if diff -u "$expected" "$actual"; then
  echo "${#cases[@]} captures identical"
else
  echo "captures differ from $expected (- pinned, + now)"
  exit 1
fi
