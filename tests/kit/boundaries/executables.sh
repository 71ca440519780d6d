#!/usr/bin/env bash
# executables.sh GRIDSIEGE GLYPHRAID: each game links what it plays and nothing more. Gridsiege
# plays WAV files only, so it needs no Ogg Vorbis library (zlib it needs, as both games do, for
# the screenshots the kit writes as PNG); Glyphraid's music is Ogg, so its executable must hold
# the decoder (the kit looks it up at run time and plays nothing without it).
set -u
gridsiege=$1 glyphraid=$2
failed=0
if readelf -d "$gridsiege" | grep -Ei 'NEEDED.*(vorbis|ogg)'; then
  echo "FAIL: $gridsiege needs an Ogg/Vorbis library"; failed=1
fi
if ! nm -C "$glyphraid" | grep -q ' T kit::decode_ogg('; then
  echo "FAIL: $glyphraid has no Ogg decoder linked in: its music would be silent"; failed=1
fi
if ! readelf -d "$glyphraid" | grep -q 'NEEDED.*libvorbisfile'; then
  echo "FAIL: $glyphraid does not link libvorbisfile"; failed=1
fi
[ $failed -eq 0 ] && echo "both executables link what they play"
exit $failed
