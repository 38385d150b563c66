#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/) from our own valid
# inputs: the built font and picture (build/data, or the folder given as $1), a "ruk.set" whose
# record 25 holds 500.0, the four phrases of the tune (assets/tune.txt) and a few credit records.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="${1:-$here/../../build/data}"
corpus="$here/corpus"

seed() {  # seed TARGET NAME: standard input becomes the seed file
  mkdir -p "$corpus/$1"
  cat > "$corpus/$1/$2"
}

if [ -f "$data/obli.fnt" ] && [ -f "$data/mermer.bsv" ]; then
  seed font obli.fnt < "$data/obli.fnt"
  seed picture mermer.bsv < "$data/mermer.bsv"
else
  echo "no font or picture in $data (build the target zarizuda_data): their seeds are kept as they are" >&2
fi
# The smallest valid picture: a 1 x 1 block of attribute 5.
printf '\xfd\0\0\0\0\x08\0\x01\0\x01\0\x80\0\x80\0' | seed picture one-pixel.bsv

# Record 25 (bytes 96..99) holds 500.0 as a little-endian single: 00 00 FA 43.
{ head -c 96 /dev/zero; printf '\x00\x00\xfa\x43'; } | seed settings ruk-500.set
{ head -c 96 /dev/zero; printf '\x00\x00\xfa\x43'; head -c 28 /dev/zero; } | seed settings ruk-500-longer.set
head -c 98 /dev/zero | seed settings ruk-98-bytes.set

# The phrases as the maker wrote them in assets/tune.txt ("phrase N: PLAY STRING").
mapfile -t phrases < <(sed -n 's/^phrase [1-4]:[[:blank:]]*//p' "$here/../../assets/tune.txt")
for i in "${!phrases[@]}"; do printf '%s' "${phrases[$i]}" | seed music "phrase-$((i + 1))"; done
printf '%s' "mbt183o1c4<g4e6f4e4c6mb>c4<g4e6f6g6c6l6n0" | seed music two-phrases
printf '%s' "mft255l64o6b-8.. a#16 n84 n0 mb" | seed music every-command

printf '%s\n' "Mavrik, presents, a game, PD game that is, by, Mavrik" "Yaban,,, still here,,,, heh,,, ok,,," \
  "here we go again," ",,, see you,,, .end." | seed credits records
printf '%s\n' '"quoted, with comma" , plain  ,   ' '"open quote to the end' | seed credits quoted
printf '%s' "one item" | seed credits one-item
echo "seeds written to $corpus"
