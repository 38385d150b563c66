#!/usr/bin/env bash
# The photograph recipe of zarizuda-assets(1), run as the manual gives it on a photograph with
# black in it: the picture it makes has no pixel of attribute 15, the black that the orbit
# scene's dots show through, so the photograph's dark parts are no holes.
# Usage: photo_recipe_test.sh SOURCE_DIR BIN_DIR
set -euo pipefail
page="$1/docs/man/zarizuda-assets.1"
export PATH="$2:$PATH"
scratch="$(mktemp -d /tmp/zarizuda-photo-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The example's commands: the indented block after "From a photograph", groff's \- made plain.
recipe="$(sed -n '/^From a photograph/,/^\.RE/p' "$page" | sed -n '/^\.RS/,/^\.RE/p' | sed '1d;$d' |
  sed 's/\\-/-/g')"
[[ "$recipe" == *"png2bsv picture.png mermer.bsv"* ]] || fail "no photograph recipe in $page: $recipe"

cd "$scratch"
# A photograph that runs from black to white, with a black border.
convert -size 300x220 gradient:black-white -bordercolor black -border 10 photo.jpg
bash -euo pipefail -c "$recipe" >recipe.log 2>&1 || fail "the recipe fails: $(cat recipe.log)"
[ -f preview.png ] || fail "the recipe made no preview.png"
# The preview is drawn in the gradient, where attribute 15 alone is black.
black="$(convert preview.png -fill white +opaque black -fill black -opaque black -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)"
[ "$black" = 0 ] || fail "the recipe's picture has $black pixels of attribute 15 (holes for the dots)"
echo "the photograph recipe maps $(identify -format '%w x %h' photo.jpg) pixels without a hole"
