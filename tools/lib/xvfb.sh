# shellcheck shell=bash
# tools/lib/xvfb.sh — sourced by the scripts that show windows on a private X server.
# start_xvfb DIR WxH [OPTION...]: starts Xvfb with one screen of WxH at 24 bits on a display it
# picks itself (-displayfd), the OPTIONs added, its output in DIR/xvfb.log. Waits up to 30 s for
# the display (the machine may be busy), then exports DISPLAY and sets xvfb_pid; the caller ends
# that process. Returns 1 when no display came, with Xvfb ended again.
start_xvfb() {
  local dir=$1 size=$2 i
  shift 2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 300; i++)); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    return 1
  fi
  DISPLAY=":$(cat "$dir/display")"
  export DISPLAY
}

# private_display WxH: for a test script that shows windows: a scratch folder in $out, a private
# X server (start_xvfb) and a trap that ends it, the program in $pid if one still runs, and
# removes the folder when the script exits. Exits 1, saying so, when no display came.
private_display() {
  out=$(mktemp -d)
  pid=""
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; rm -rf "$out"' EXIT
  start_xvfb "$out" "$1" || { echo "FAIL Xvfb gave no display"; exit 1; }
}
