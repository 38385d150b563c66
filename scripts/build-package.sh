#!/usr/bin/env bash
# Builds the Debian packages from the checkout as Debian builds its own: a release build with the
# flags of dpkg-buildflags (hardening=+all: fortified functions, bind-now), the web page with
# emscripten for the examples, both installed into a staging folder, then dpkg-deb. Everything in
# build-package/ (or $ZARIZUDA_PACKAGE_DIR); prints the paths of the two packages:
#   zarizuda        the intro, its data, its manual and the examples (section games)
#   zarizuda-tools  zarizuda-assets and zarizuda-capture with their manuals (section devel)
# Reproducible: two builds of one commit, in any two folders, give byte-identical packages (the
# commit's date as SOURCE_DATE_EPOCH, the folders mapped out of the binaries, the archives'
# dates, owners and modes fixed).
#   build-package.sh                 for this machine's architecture
#   build-package.sh --arch arm64    cross-built for another (a toolchain file in cmake/ names
#                                    its compilers), the packages beside this machine's
set -euo pipefail
architecture="$(dpkg --print-architecture)"
if [ "${1:-}" = --arch ] && [ -n "${2:-}" ]; then
  architecture="$2"
elif [ $# -gt 0 ]; then
  echo "usage: build-package.sh [--arch ARCHITECTURE]" >&2
  exit 2
fi
umask 022
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${ZARIZUDA_PACKAGE_DIR:-$root/build-package}")"
jobs="${ZARIZUDA_JOBS:-$(nproc)}"
export LC_ALL=C.UTF-8

# The date of the commit, or of the change log's last entry outside a git checkout.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    date -d "$(sed -n 's/^ -- .*>  //p' "$root/packaging/changelog" | head -n 1)" +%s)"
fi
export SOURCE_DATE_EPOCH
version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$root/packaging/changelog")"

# Another architecture: dpkg-buildflags and dpkg-shlibdeps answer for it (DEB_HOST_*), the build
# runs its own programs under the emulator the toolchain file names.
native="$build/native"
cross=()
objcopy=objcopy
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  host_type="$(dpkg-architecture -a "$architecture" -q DEB_HOST_GNU_TYPE 2>/dev/null)"
  toolchain="$root/cmake/$host_type.cmake"
  [ -f "$toolchain" ] || { echo "build-package.sh: no toolchain file cmake/$host_type.cmake for $architecture" >&2; exit 2; }
  eval "$(CC="$host_type-gcc" dpkg-architecture -a "$architecture" -s)"
  native="$build/$architecture"
  cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  objcopy="$host_type-objcopy"
fi

# dpkg-buildflags maps the folder it runs in to "."; the build folder is mapped as well.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
prefix_maps="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=build"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_maps"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$root" -B "$native" -G Ninja "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DZARIZUDA_TESTS=OFF -DZARIZUDA_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$native" --parallel "$jobs" >/dev/null

# The web page, for the examples; emscripten's optimiser runs on Node.js, which does not look in
# Debian's module folder.
command -v emcmake >/dev/null || { echo "build-package.sh: needs emscripten for the web page (apt-get install emscripten)" >&2; exit 1; }
web="$build/web-tree"
# Its credits' and tune's tables are written by the native build's zarizuda-table.
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_CXX_FLAGS="$prefix_maps" -DZARIZUDA_TABLE_WRITER="$native/bin/zarizuda-table" >"$build/web-configure.log" 2>&1 || { cat "$build/web-configure.log" >&2; exit 1; }
NODE_PATH=/usr/share/nodejs cmake --build "$web" --parallel "$jobs" >/dev/null

stage="$build/stage"
[ ${#cross[@]} -eq 0 ] || stage="$build/stage-$architecture"
rm -rf "$stage"
DESTDIR="$stage/zarizuda" cmake --install "$native" --component game --strip >/dev/null
DESTDIR="$stage/zarizuda-tools" cmake --install "$native" --component tools --strip >/dev/null
# The web page under the package data, not the documentation, which an installation may leave out.
site="$stage/zarizuda/usr/share/games/zarizuda/web"
cmake --install "$web" --prefix "$site" >/dev/null
cp "$native/demo/obli.fnt" "$native/demo/mermer.bsv" "$native/demo/ruk.set" "$site/"

# The libraries the programs need, as dpkg-shlibdeps reads them from the binaries; it looks for
# a debian/control naming the packages.
mkdir -p "$build/shlibs/debian"
printf 'Source: zarizuda\n\nPackage: zarizuda\nArchitecture: any\n\nPackage: zarizuda-tools\nArchitecture: any\n' \
  >"$build/shlibs/debian/control"
depends_of() {  # depends_of BINARY...
  (cd "$build/shlibs" && dpkg-shlibdeps -O "$@" 2>/dev/null) | sed -n 's/^shlibs:Depends=//p'
}

# Installed-Size as dpkg-gencontrol counts it: KiB of each file rounded up, and one per other entry.
installed_size() {  # installed_size FOLDER
  find "$1" -mindepth 1 -not -path "$1/DEBIAN*" -printf '%y %s\n' |
    awk '$1 == "f" { total += int(($2 + 1023) / 1024); next } { total += 1 } END { print total }'
}

for package in zarizuda zarizuda-tools; do
  tree="$stage/$package"
  mapfile -t binaries < <(find "$tree"/usr/games "$tree"/usr/bin -type f 2>/dev/null | sort)
  # Stripped as dh_strip does: the compilers' version notes go too.
  for binary in "${binaries[@]}"; do "$objcopy" --remove-section=.comment "$binary"; done
  depends="$(depends_of "${binaries[@]}")"
  # The same modes, dates and order in every build, whatever the umask and the checkout's dates.
  find "$tree" -type d -exec chmod 0755 {} +
  find "$tree" -type f -exec chmod 0644 {} +
  find "$tree"/usr/games "$tree"/usr/bin -type f -exec chmod 0755 {} + 2>/dev/null || true
  mkdir -p "$tree/DEBIAN"
  (cd "$tree" && find usr -type f | sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
  sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" -e "s/@DEPENDS@/$depends/" \
    -e "s/@INSTALLED_SIZE@/$(installed_size "$tree")/" "$root/packaging/$package.control" >"$tree/DEBIAN/control"
  chmod 0644 "$tree/DEBIAN/md5sums" "$tree/DEBIAN/control"
  find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$tree" "$build/${package}_${version}_${architecture}.deb" >/dev/null
done
echo "$build/zarizuda_${version}_${architecture}.deb"
echo "$build/zarizuda-tools_${version}_${architecture}.deb"
