#!/usr/bin/env bash
# The demo command installs what the demo builds and runs with and no test, lint or web tooling,
# neither by name nor pulled in by a dependency; the test command installs all of it.
# Usage: demo_dependencies_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
install="$source_dir/scripts/install-dependencies.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch="$(mktemp -d /tmp/zarizuda-dependencies-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

# Packages of the tests, the benchmarks, lint, the package checks and the web page.
tooling='gtest|gmock|benchmark|clang|lintian|xvfb|xserver|xdotool|x11-utils|imagemagick|^sox$|libxtst|dpkg-dev|^file$|groff|man-db|devscripts|emscripten|chromium|nodejs|node-ws|ffmpeg'

demo="$("$install" --list demo)"
all="$(ZARIZUDA_WEB=1 "$install" --list)"
named="$(grep -E "$tooling" <<<"$demo" || true)"
[ -z "$named" ] || fail "the demo installs test or lint tooling: $(echo $named)"
for package in cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev; do
  grep -qx -- "$package" <<<"$demo" || fail "the demo does not install $package"
done
while IFS= read -r package; do
  grep -qx -- "$package" <<<"$all" || fail "the test command does not install the demo's $package"
done <<<"$demo"
for package in libgtest-dev libbenchmark-dev xvfb lintian clang-format emscripten chromium; do
  grep -qx -- "$package" <<<"$all" || fail "the test command does not install $package"
done

# What apt would install for the demo on a machine that has nothing yet: an empty status file.
if ! apt-cache show cmake >/dev/null 2>&1; then
  echo "no apt package lists here: the demo's dependencies are checked by name only"
  exit 77
fi
: >"$scratch/status"
mapfile -t demo_packages <<<"$demo"
apt-get -s -o Dir::State::status="$scratch/status" -o Debug::NoLocking=1 \
  install --no-install-recommends "${demo_packages[@]}" >"$scratch/plan" 2>&1 ||
  fail "apt cannot plan the demo's install: $(tail -n 3 "$scratch/plan")"
closure="$(awk '/^Inst /{print $2}' "$scratch/plan")"
[ -n "$closure" ] || fail "apt planned no install at all"
pulled="$(grep -E "$tooling" <<<"$closure" || true)"
[ -z "$pulled" ] || fail "the demo's packages pull in test or lint tooling: $(echo $pulled)"
echo "the demo installs $(wc -l <<<"$demo") packages by name, $(wc -l <<<"$closure") on an empty system, none of them test or lint tooling"
