#!/usr/bin/env bash
# tests/licences/notices_check.sh — the third-party notices (tools/licences/notices.cmake) from
# made-up linker maps: each known library gets its notice and version, the system's import
# libraries and the build's own archives none, and an archive of anyone else, in the system or
# among the libraries built for the build, stops it with the archive named.
set -euo pipefail
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/licences" && pwd)/notices.cmake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mkdir -p build/deps/src/libsdl2-2.26.5+dfsg/debian build/deps/src/libogg-1.3.5/debian
printf 'Format: test\nFiles: *\nLicense: Zlib\n SDL notice; with a semicolon\n' \
  >build/deps/src/libsdl2-2.26.5+dfsg/debian/copyright
printf 'Source: libsdl2\nVersion: 2.26.5+dfsg-1\n' >build/deps/src/libsdl2_2.26.5+dfsg-1.dsc
printf 'Files: *\nLicense: BSD-3-clause\n Ogg notice\n' >build/deps/src/libogg-1.3.5/debian/copyright
printf 'Source: libogg\nVersion: 1.3.5-3\n' >build/deps/src/libogg_1.3.5-3.dsc
b="$work/build"

# notices MAP_LINES... : writes a map of these archive members and runs the script on it.
notices() {
  {
    echo "Archive member included to satisfy reference by file (symbol)"
    echo
    for member in "$@"; do
      printf '%s\n                              main.o (symbol)\n' "$member"
    done
  } >map
  cmake -DOUT="$work/NOTICES.txt" -DSOURCES="$b/deps/src" -DMAPS="$work/map" -DOURS="$b" \
    -DDEPS="$b/deps" -P "$script" >said 2>&1
}

notices "deps/lib/libSDL2.a(SDL.o)" "$b/deps/lib/libogg.a(framing.o)" \
  "/usr/x86_64-w64-mingw32/lib/libkernel32.a(dxxx01.o)" "libkit_sdl_glue_archive.a(window.o)" \
  "platform/libkit_core.a(app.o)" || fail "known libraries were refused: $(cat said)"
grep -q "^SDL2 (Simple DirectMedia Layer)$" NOTICES.txt || fail "no SDL2 notice"
grep -q "^version 2.26.5, from the Debian source package libsdl2 2.26.5+dfsg-1$" NOTICES.txt ||
  fail "SDL2's version is not given"
grep -q "SDL notice; with a semicolon" NOTICES.txt || fail "SDL2's text is not whole"
grep -q "Ogg notice" NOTICES.txt || fail "no libogg notice"
grep -qi "vorbis\|kernel32\|kit_" NOTICES.txt && fail "a notice for a library not linked"

for stranger in "/usr/lib/x86_64-w64-mingw32/libfreetype.a(ft.o)" "deps/lib/libpng16.a(png.o)"; do
  rm -f NOTICES.txt
  if notices "deps/lib/libSDL2.a(SDL.o)" "$stranger"; then
    fail "$stranger has no notice but passed"
  fi
  grep -q "${stranger%%(*}" said || fail "the refusal does not name $stranger: $(cat said)"
  [ ! -e NOTICES.txt ] || fail "notices written although $stranger has none"
done
echo "known libraries get their notices; unknown archives stop the build"
