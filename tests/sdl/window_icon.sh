#!/usr/bin/env bash
# Each game's window icon as the window manager reads it (_NET_WM_ICON, 64 x 64 ARGB), on a
# private X server: see-through around the tile, the tile in the game's own background colour
# with its rim, and the art in its colours, each channel where it belongs.
# Usage: window_icon.sh GRIDSIEGE GLYPHRAID
set -u
gridsiege=$(realpath "$1")
glyphraid=$(realpath "$2")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
private_display 1280x800
failed=0

# game | x,y of the icon | 0xAARRGGBB, or blue / teal (that channel pair well above red) | what
checks=(
  "glyphraid|0,0|0x00000000|outside the tile"
  "glyphraid|8,32|0xFF000018|the tile, the game's night blue"
  "glyphraid|4,32|0xFF2A2A6E|the tile's rim"
  "glyphraid|32,20|blue|the ship"
  "gridsiege|0,0|0x00000000|outside the tile"
  "gridsiege|8,32|0xFF000000|the tile, the game's black"
  "gridsiege|4,32|0xFF1E5A55|the tile's rim"
  "gridsiege|32,28|teal|the monster"
)

# The icon's words after its size, one pixel each, in icon_pixels.
read_icon() {
  local game=$1 program win="" i words
  program=$gridsiege
  [ "$game" = glyphraid ] && program=$glyphraid
  (cd "$out" && exec env SDL_AUDIODRIVER=dummy "$program" >"$out/$game.log" 2>&1) &
  pid=$!
  for ((i = 0; i < 300; i++)); do
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$win" ] && xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (' && break
    kill -0 "$pid" 2>/dev/null || break
    win=""
    sleep 0.1
  done
  icon_pixels=()
  if [ -n "$win" ]; then
    words=$(xprop -id "$win" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
      sed -e 's/^_NET_WM_ICON=//' -e 's/,//g')
    read -r -a icon_pixels <<<"$words"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

current=""
for entry in "${checks[@]}"; do
  IFS='|' read -r game at expect what <<<"$entry"
  if [ "$game" != "$current" ]; then
    current=$game
    read_icon "$game"
    if [ "${icon_pixels[0]:-}" != 64 ] || [ "${icon_pixels[1]:-}" != 64 ] ||
      [ "${#icon_pixels[@]}" -ne $((2 + 64 * 64)) ]; then
      echo "FAIL $game: no 64 x 64 icon on its window (${icon_pixels[*]:0:2})"
      sed 's/^/    /' "$out/$game.log"
      failed=1
    fi
  fi
  [ "${#icon_pixels[@]}" -eq $((2 + 64 * 64)) ] || continue
  IFS=, read -r x y <<<"$at"
  pixel=${icon_pixels[$((2 + y * 64 + x))]}
  a=$((pixel >> 24 & 255)) r=$((pixel >> 16 & 255)) g=$((pixel >> 8 & 255)) b=$((pixel & 255))
  case $expect in
    blue) ok=$((a == 255 && b > 2 * r && b > 2 * g)) ;;
    teal) ok=$((a == 255 && g > 2 * r && b > 2 * r)) ;;
    *) ok=$((pixel == expect)) ;;
  esac
  shown=$(printf '0x%08X' "$pixel")
  if [ "$ok" = 1 ]; then
    echo "ok   $game: $what ($x,$y) is $shown"
  else
    echo "FAIL $game: $what ($x,$y) is $shown, not $expect"
    failed=1
  fi
done
exit "$failed"
