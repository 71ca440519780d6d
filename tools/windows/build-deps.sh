#!/usr/bin/env bash
# tools/windows/build-deps.sh OUT_DIR — builds SDL2, libogg and libvorbis as static libraries for
# 64-bit Windows (mingw-w64) from Debian's source packages, into OUT_DIR/{include,lib}.
# The sources come from `apt-get source` (into OUT_DIR/src, tools/lib/debian-source.sh); nothing
# else is downloaded. Idempotent: libraries built from the same sources, compilers and script are
# kept (OUT_DIR/lib/.stamp). Needs mingw-w64 (tools/install-deps.sh windows).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/windows/build-deps.sh OUT_DIR" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
toolchain="$here/mingw-w64.cmake"
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "no mingw-w64 compiler: run tools/install-deps.sh windows" >&2; exit 1; }

# shellcheck source=../lib/debian-source.sh
. "$here/../lib/debian-source.sh"
debian_source "$out/src" libsdl2 libogg libvorbis
sdl="$(source_dir "$out/src" libsdl2)"
ogg="$(source_dir "$out/src" libogg)"
vorbis="$(source_dir "$out/src" libvorbis)"

stamp="$(basename "$sdl") $(basename "$ogg") $(basename "$vorbis") \
$(x86_64-w64-mingw32-gcc-posix --version | sed -n 1p) $(cksum <"$0") $(cksum <"$toolchain")"
if [ -f "$out/lib/.stamp" ] && [ "$(cat "$out/lib/.stamp")" = "$stamp" ]; then
  echo "Up to date: $out/lib"
  exit 0
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Builds and installs one CMake project of the sources into OUT_DIR.
build() { # NAME SOURCE_DIR CMAKE_OPTIONS...
  local name="$1" src="$2"
  shift 2
  rm -rf "$out/obj/$name"
  cmake -S "$src" -B "$out/obj/$name" "${generator[@]}" "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" -DKIT_WINDOWS_DEPS="$out" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$out/obj/$name" -j "$(nproc)" >/dev/null
  cmake --install "$out/obj/$name" >/dev/null
}

rm -f "$out/lib/.stamp"
# SDL's own test programs and shared library are not needed: the games link it statically.
build sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build ogg "$ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build vorbis "$vorbis" -DOGG_INCLUDE_DIR="$out/include" -DOGG_LIBRARY="$out/lib/libogg.a"
rm -rf "$out/obj"
printf '%s\n' "$stamp" >"$out/lib/.stamp"
echo "Built: SDL2, libogg, libvorbis for Windows in $out/lib (sources $(basename "$sdl"), \
$(basename "$ogg"), $(basename "$vorbis"))"
