#!/usr/bin/env bash
# tools/web/build-vorbis.sh OUT_DIR — builds libogg and libvorbis for the web with emcc, from Debian's
# source packages, into OUT_DIR/include/{ogg,vorbis} and OUT_DIR/lib/{libogg,libvorbis,libvorbisfile}.a.
#
# The sources come from `apt-get source` (into OUT_DIR/src); where apt has no deb-src entry yet, one is
# added in /etc/apt/sources.list.d/kit-web-deb-src.{sources,list}, for the same archives and suites of
# this release as the binary entries. Nothing else is downloaded. Runs as root (or through sudo).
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
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
read -r -a cflags <<<"${CFLAGS:--O2}"

# --- deb-src entries -------------------------------------------------------------------------------
have_sources() {
  local records
  records="$(apt-cache showsrc libogg libvorbis 2>/dev/null || true)"
  [[ "$records" == *"Package: libogg"* && "$records" == *"Package: libvorbis"* ]]
}
if ! have_sources; then
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || { echo "cannot tell this system's release" >&2; exit 1; }
  # deb822 files: every "Types: deb" stanza whose suites belong to this release, as deb-src.
  shopt -s nullglob
  deb822=""
  for f in /etc/apt/sources.list.d/*.sources; do
    case "$f" in */kit-web-deb-src.sources) continue ;; esac
    deb822+="$(awk -v rel="$codename" '
      function flush() {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites ~ ("(^|[ \t])" rel "([ \t-]|$)") && enabled)
          printf "Types: deb-src\n%s\n", body
        types = ""; suites = ""; body = ""; enabled = 1
      }
      BEGIN { enabled = 1 }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
      /^Enabled:[ \t]*no/ { enabled = 0 }
      /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
      { body = body (body == "" ? "" : "\n") $0 }
      END { flush() }' "$f")"$'\n'
  done
  # one-line files: "deb [options] URI suite components" lines of this release, as deb-src.
  oneline=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    case "$f" in */kit-web-deb-src.list) continue ;; esac
    oneline+="$(awk -v rel="$codename" '
      $1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) ~ ("^" rel "(-|$)")) { $1 = "deb-src"; print } }' "$f")"$'\n'
  done
  deb822="$(printf '%s' "$deb822" | sed '/./,$!d')"
  oneline="$(printf '%s' "$oneline" | sed '/^$/d')"
  [ -n "$deb822$oneline" ] || { echo "no apt entry for $codename to add deb-src for" >&2; exit 1; }
  # Separate stanzas by blank lines (each one ends where the next "Types:" begins).
  [ -z "$deb822" ] ||
    printf '%s\n' "$deb822" | awk 'NR > 1 && /^Types:/ { print "" } NF { print }' |
    $sudo tee /etc/apt/sources.list.d/kit-web-deb-src.sources >/dev/null
  [ -z "$oneline" ] || printf '%s\n' "$oneline" | $sudo tee /etc/apt/sources.list.d/kit-web-deb-src.list >/dev/null
  echo "Added deb-src entries for $codename; updating apt"
  $sudo apt-get update -qq
  have_sources || { echo "apt still has no source records for libogg/libvorbis" >&2; exit 1; }
fi

# --- sources ---------------------------------------------------------------------------------------
mkdir -p "$out/src"
srcdir() { find "$out/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -n 1; }
for pkg in libogg libvorbis; do
  if [ -z "$(srcdir "$pkg")" ]; then
    # APT::Sandbox::User=root: the download lands in a folder the _apt user may not be able to write.
    (cd "$out/src" && apt-get -q -o APT::Sandbox::User=root source "$pkg" >/dev/null)
  fi
  [ -n "$(srcdir "$pkg")" ] || { echo "apt-get source $pkg gave no source tree" >&2; exit 1; }
done
ogg="$(srcdir libogg)"
vorbis="$(srcdir libvorbis)"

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
