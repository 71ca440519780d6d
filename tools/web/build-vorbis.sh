#!/usr/bin/env bash
# tools/web/build-vorbis.sh OUT_DIR — builds libogg and libvorbis for the web with emcc, from Debian's
# source packages, into OUT_DIR/include/{ogg,vorbis} and OUT_DIR/lib/{libogg,libvorbis,libvorbisfile}.a.
#
# The sources come from `apt-get source` (into OUT_DIR/src, tools/lib/debian-source.sh); nothing else is
# downloaded. Runs as root (or through sudo).
# Idempotent: sources already unpacked are reused, and libraries built from the same sources with the
# same emcc, flags and script are kept (OUT_DIR/lib/.stamp). CFLAGS overrides the optimisation flags (-O2).
# Needs tools/web/install-web-deps.sh to have run (emscripten, dpkg-dev).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/web/build-vorbis.sh OUT_DIR" >&2; exit 2; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
# shellcheck source=env.sh
. "$here/env.sh"
command -v emcc >/dev/null || { echo "emcc not found: run tools/web/install-web-deps.sh" >&2; exit 1; }
read -r -a cflags <<<"${CFLAGS:--O2}"

# --- sources ---------------------------------------------------------------------------------------
# shellcheck source=../lib/debian-source.sh
. "$here/../lib/debian-source.sh"
debian_source "$out/src" libogg libvorbis
ogg="$(source_dir "$out/src" libogg)"
vorbis="$(source_dir "$out/src" libvorbis)"

# --- build -----------------------------------------------------------------------------------------
stamp="$(basename "$ogg") $(basename "$vorbis") $(emcc --version 2>/dev/null | sed -n 1p) ${cflags[*]} $(cksum <"$0")"
if [ -f "$out/lib/.stamp" ] && [ "$(cat "$out/lib/.stamp")" = "$stamp" ] &&
  [ -f "$out/lib/libogg.a" ] && [ -f "$out/lib/libvorbis.a" ] && [ -f "$out/lib/libvorbisfile.a" ]; then
  echo "Up to date: $out/lib"
  exit 0
fi

rm -rf "${out:?}/obj" "${out:?}/include/ogg" "${out:?}/include/vorbis" "${out:?}/lib"
mkdir -p "$out/obj/ogg" "$out/obj/vorbis" "$out/obj/vorbisfile" "$out/include/ogg" "$out/include/vorbis" \
  "$out/lib"

# libogg's configure would only fill in the fixed-size integer types; wasm32 has <stdint.h>.
cp "$ogg/include/ogg/ogg.h" "$ogg/include/ogg/os_types.h" "$out/include/ogg/"
sed -e 's/@INCLUDE_INTTYPES_H@/1/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/1/' \
  -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
  -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
  "$ogg/include/ogg/config_types.h.in" >"$out/include/ogg/config_types.h"
if grep -q '@[A-Z0-9_]*@' "$out/include/ogg/config_types.h"; then
  echo "config_types.h.in has placeholders this script does not know" >&2
  exit 1
fi
cp "$vorbis/include/vorbis/codec.h" "$vorbis/include/vorbis/vorbisfile.h" "$out/include/vorbis/"

# Compiles the .c files named by NAME_SOURCES in a Makefile.am into OBJ_DIR and archives them.
build_lib() { # SRC_DIR MAKEFILE_AM VARIABLE OBJ_DIR LIBRARY INCLUDES...
  local dir="$1" am="$2" var="$3" obj="$4" lib="$5"
  shift 5
  local files
  files="$(awk -v v="$var" '
    $1 == v || $1 == v "=" { on = 1 }
    on { line = $0; more = sub(/\\[ \t]*$/, "", line); n = split(line, w, /[ \t=]+/)
      for (i = 1; i <= n; i++) if (w[i] ~ /\.c$/) print w[i]
      if (!more) on = 0 }' "$am")"
  [ -n "$files" ] || { echo "no $var in $am" >&2; exit 1; }
  local f objs=()
  for f in $files; do
    emcc "${cflags[@]}" -w "$@" -c "$dir/$f" -o "$obj/${f%.c}.o" &
    objs+=("$obj/${f%.c}.o")
    # Two at a time: the machine's other core belongs to someone else's build as well.
    while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n; done
  done
  wait
  for f in "${objs[@]}"; do [ -f "$f" ] || { echo "failed to compile ${f##*/}" >&2; exit 1; }; done
  emar rcs "$lib" "${objs[@]}"
}

build_lib "$ogg/src" "$ogg/src/Makefile.am" libogg_la_SOURCES "$out/obj/ogg" "$out/lib/libogg.a" \
  -I"$out/include"
build_lib "$vorbis/lib" "$vorbis/lib/Makefile.am" libvorbis_la_SOURCES "$out/obj/vorbis" \
  "$out/lib/libvorbis.a" -I"$out/include" -I"$vorbis/include" -I"$vorbis/lib"
build_lib "$vorbis/lib" "$vorbis/lib/Makefile.am" libvorbisfile_la_SOURCES "$out/obj/vorbisfile" \
  "$out/lib/libvorbisfile.a" -I"$out/include" -I"$vorbis/include" -I"$vorbis/lib"
rm -rf "$out/obj"
printf '%s\n' "$stamp" >"$out/lib/.stamp"
echo "Built: libogg.a libvorbis.a libvorbisfile.a in $out/lib (sources $(basename "$ogg"), $(basename "$vorbis"))"
