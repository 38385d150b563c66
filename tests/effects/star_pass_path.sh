#!/usr/bin/env bash
# Which star pass a build for a machine without the x86 vector paths holds: the one-star-at-a-time
# update alone, with no four- or eight-lane update linked in, and no vector arithmetic on reals in
# it (a compiler's vectorising would have to be shown to give the same stars). Read from the
# library's own code, as no emulator's timing can tell.
#   star_pass_path.sh OBJDUMP NM EFFECTS_LIBRARY
set -euo pipefail
objdump="$1"; nm="$2"; library="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

symbols="$("$nm" -C "$library")"
grep -q 'T StarLanes::updateOne(' <<<"$symbols" || fail "no one-star update in $library"
lanes="$(grep -E 'T StarLanes::update(Four|InEights)\(' <<<"$symbols" || true)"
[ -z "$lanes" ] || fail "a vector star pass is linked in: $lanes"

# The update and its one-star step, instruction by instruction.
code="$("$objdump" -d -C --no-show-raw-insn "$library" |
  awk '/^[0-9a-f]+ <StarLanes::update(One)?\(/ { inside = 1; next } /^[0-9a-f]+ </ { inside = 0 } inside')"
[ -n "$code" ] || fail "the star update's code was not found"
vector_reals="$(grep -E '\sf[a-z0-9]+\s+v[0-9]+\.[0-9]*[sd]\b' <<<"$code" || true)"
[ -z "$vector_reals" ] || fail "vector arithmetic on reals in the star update:
$vector_reals"
scalar_reals="$(grep -cE '\sf[a-z0-9]+\s+[sd][0-9]+\b' <<<"$code" || true)"
[ "$scalar_reals" -gt 0 ] || fail "no arithmetic on reals found in the star update: was it read right?"
echo "the star pass is the one-star path: $scalar_reals scalar instructions on reals, none on vectors"
