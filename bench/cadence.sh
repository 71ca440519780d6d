#!/usr/bin/env bash
# bench/cadence.sh [-s SECONDS] LABEL=BUILD_DIR ... — how evenly each build's programs show their
# frames in a real window: the bare paced loop (bench/latency_loop), Gridsiege at its busiest
# (bench/cadence_gridsiege: the fullest wave, 500 more particles, the gun firing) and Glyphraid
# playing (Enter, then Space held, Enter again every 2 s should the ship have crashed). Each runs
# SECONDS (default 30) on its own private Xvfb, the builds in turn for each program; a preload shim
# (bench/libpresent_times.so, from the first build dir) records when each frame is shown and when
# the program next reads events. Printed per run, after the first 2 s: the spacing of the frames
# shown (median, p95, max) and the time each frame took from that read to its show, its drawing.
# A present that shows the frame after its sleep makes the second figure include the sleep.
set -euo pipefail
seconds=30
if [ "${1:-}" = -s ]; then seconds=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: bench/cadence.sh [-s SECONDS] LABEL=BUILD_DIR ..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
shim=$(realpath "${1#*=}")/bench/libpresent_times.so
[ -e "$shim" ] || { echo "cadence: no $shim: build the present_times target" >&2; exit 1; }
tmp=$(mktemp -d /tmp/cadence.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# shellcheck source=tools/lib/xvfb.sh
. "$here/../tools/lib/xvfb.sh"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null XDG_DATA_HOME="$tmp/xdg"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# quantiles FILE: the median, p95 and max of the numbers in FILE, one a line.
quantiles() {
  sort -g "$1" | awk '{v[NR] = $1} END {
    if (NR == 0) { printf "| | | "; exit }
    m = int(0.5 * (NR - 1) + 0.5) + 1; p = int(0.95 * (NR - 1) + 0.5) + 1
    printf "%.2f | %.2f | %.2f | ", v[m], v[p], v[NR] }'
}

# run NAME LABEL PROGRAM: one run, and its line of the table.
run() {
  local name=$1 label=$2 program=$3 dir=$tmp/$1-$2
  mkdir -p "$dir"
  start_xvfb "$dir" 1280x1024 || { echo "cadence: Xvfb started no display" >&2; exit 1; }
  pids=("$xvfb_pid")
  # The shim is no sanitizer's: an instrumented program is told not to mind it coming first.
  PRESENT_TIMES_FILE=$dir/times LD_PRELOAD=$shim \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$program" \
    >"$dir/log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  if [ "$name" = glyphraid ]; then
    local win
    win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    xdotool windowfocus --sync "$win" key Return sleep 1 keydown space
    for ((t = 2; t < seconds; t += 2)); do sleep 2; xdotool key Return; done
    xdotool keyup space
  else
    sleep "$seconds"
  fi
  kill "$pid" "$xvfb_pid"
  wait "$pid" "$xvfb_pid" 2>/dev/null || true
  pids=()
  local count
  count=$(od -An -t u8 -N 8 "$dir/times" | tr -d ' ')
  od -An -t u8 -v -N $(((1 + 2 * count) * 8)) "$dir/times" | tr -s ' ' '\n' | sed '/^$/d' |
    awk -v dir="$dir" 'NR > 1 { shown[(NR - 2) / 2] = $1; getline; read[(NR - 3) / 2] = $1 }
      END {
        for (i = 1; i < length(shown); i++) {
          if (shown[i] - shown[0] < 2e9) continue
          printf "%.3f\n", (shown[i] - shown[i - 1]) / 1e6 > dir "/spacing"
          if (read[i - 1] > 0) printf "%.3f\n", (shown[i] - read[i - 1]) / 1e6 > dir "/drawing"
        }
      }'
  touch "$dir/spacing" "$dir/drawing"
  printf "| %s | %s | %s | " "$name" "$label" "$(wc -l <"$dir/spacing")"
  quantiles "$dir/spacing"
  quantiles "$dir/drawing"
  echo
}

echo "| program | build | frames | spacing median ms | p95 | max | drawing median ms | p95 | max |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in loop gridsiege glyphraid; do
  for build in "$@"; do
    label=${build%%=*} dir=$(realpath "${build#*=}")
    case $name in
      loop) program=$dir/bench/latency_loop ;;
      gridsiege) program=$dir/bench/cadence_gridsiege ;;
      glyphraid) program=$dir/glyphraid/glyphraid ;;
    esac
    [ -x "$program" ] || { echo "cadence: no $program: build it first" >&2; exit 1; }
    run "$name" "$label" "$program"
  done
done
