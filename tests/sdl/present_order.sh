#!/usr/bin/env bash
# A present shows the frame first and sleeps after it: the game's next frame is drawn from events
# read at the end of the sleep, not from events read at once after the frame went up. Gridsiege's
# title runs on a private X server with a preload shim (SHIM, bench/present_times.c) that records
# when each frame is shown and when events are next read; on both present paths most frames must
# have the schedule's wait between the two (a frame made late by a busy machine has none).
# Usage: present_order.sh GAME SHIM
set -u
game=$(realpath "$1")
shim=$(realpath "$2")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
private_display 800x600
failed=0

# name | environment
cases=(
  "window surface|SDL_FRAMEBUFFER_ACCELERATION=0"
  "renderer|SDL_FRAMEBUFFER_ACCELERATION=1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment <<<"$entry"
  # The shim is no sanitizer's: an instrumented game is told not to mind it coming first.
  (cd "$out" && exec env "$environment" SDL_AUDIODRIVER=dummy PRESENT_TIMES_FILE="$out/times" \
    LD_PRELOAD="$shim" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    "$game" >"$out/log" 2>&1) &
  pid=$!
  sleep 3
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  # Frames from the second 60th on: the first come while the window opens.
  count=$(od -An -t u8 -N 8 "$out/times" 2>/dev/null | tr -d ' ')
  read -r frames waited < <(od -An -t u8 -v -N $(((1 + 2 * ${count:-0}) * 8)) "$out/times" |
    tr -s ' ' '\n' | sed '/^$/d' | awk 'NR > 1 { shown = $1; getline; n++
      if (n > 60 && $1 > 0) { frames++; if ($1 - shown >= 2000000) waited++ } }
      END { print frames + 0, waited + 0 }')
  if [ "$frames" -ge 60 ] && [ $((waited * 2)) -ge "$frames" ]; then
    echo "ok   $name: $waited of $frames frames waited between their show and the next read"
  else
    failed=1
    echo "FAIL $name: $waited of $frames frames waited between their show and the next read"
    sed 's/^/     /' "$out/log"
  fi
done
exit $failed
