#!/usr/bin/env bash
# The present path on a private X server, whose OpenGL is drawn by the CPU: the window surface by
# default, with no OpenGL driver left in the game's process and no child left behind, and each of
# SDL's hints still deciding as documented.
# Usage: present_path.sh GAME
set -u
game=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
private_display 800x600
failed=0

# name | environment | path | whether an OpenGL driver may be mapped in the game
cases=(
  "default||window surface|no"
  "surface asked|SDL_FRAMEBUFFER_ACCELERATION=0|window surface|no"
  "renderer asked|SDL_FRAMEBUFFER_ACCELERATION=1|renderer|yes"
  "render driver named|SDL_RENDER_DRIVER=opengl|renderer|yes"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment path gl <<<"$entry"
  # shellcheck disable=SC2086  # the environment list is split on purpose
  (cd "$out" && exec env $environment KIT_SHOW_PRESENT_PATH=1 SDL_AUDIODRIVER=dummy "$game" \
    >"$out/log" 2>&1) &
  pid=$!
  for ((i = 0; i < 300; i++)); do
    grep -q "presenting through" "$out/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5  # the first frames
  seen=$(sed -n 's/^presenting through the //p' "$out/log")
  drivers=$(grep -c -E 'libGLX?[._]|_dri\.so|libLLVM' "/proc/$pid/maps" 2>/dev/null)
  children=$(ps -o pid= --ppid "$pid" | wc -l)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  problem=""
  [ "$seen" = "$path" ] || problem="presents through '$seen', not the $path"
  [ "$gl" = yes ] || [ "${drivers:-0}" -eq 0 ] || problem+=" ${drivers} OpenGL mappings stay in it"
  [ "$children" -eq 0 ] || problem+=" $children child processes left"
  if [ -z "$problem" ]; then
    echo "ok   $name: the $seen"
  else
    failed=1
    echo "FAIL $name:$problem"
    sed 's/^/     /' "$out/log"
  fi
done
exit $failed
