#!/usr/bin/env bash
# The real SDL backend where no window can be opened: each game stops with a message that says
# so (instead of running unseen on a stand-in driver, or spinning), the stand-in drivers run only
# when named, and present() stays paced without a window.
# Usage: no_window.sh GRIDSIEGE GLYPHRAID PRESENT_WITHOUT_WINDOW
set -u
gridsiege=$(realpath "$1") glyphraid=$(realpath "$2") probe=$(realpath "$3")
export ASAN_OPTIONS=detect_leaks=0  # X and SDL libraries keep their allocations at exit
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

# name | environment | program | expected exit ("stops": non-zero, not a timeout) | text in stderr
# [| the number of lines in stderr]
cases=(
  "gridsiege, no display|-u DISPLAY -u WAYLAND_DISPLAY|$gridsiege|stops|no window could be opened"
  "glyphraid, no display|-u DISPLAY -u WAYLAND_DISPLAY|$glyphraid|stops|no window could be opened"
  "no display nor XDG_RUNTIME_DIR: the kit's line alone|-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR|$glyphraid|stops|no window could be opened|1"
  "x11 named, no display|-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11|$gridsiege|stops|no window could be opened"
  "dummy named: runs|-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy|$gridsiege|124|"
  "present paced without a window|-u DISPLAY -u WAYLAND_DISPLAY|$probe|0|presents without a window took"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment program expect text lines <<<"$entry"
  limit=30
  [ "$expect" = 124 ] && limit=3
  # shellcheck disable=SC2086  # the environment list is split on purpose
  (cd "$out" && timeout "$limit" env $environment "$program" >"$out/stdout" 2>"$out/stderr")
  code=$?
  ok=1
  case "$expect" in
    stops) [ "$code" -ne 0 ] && [ "$code" -ne 124 ] || ok=0 ;;
    *) [ "$code" -eq "$expect" ] || ok=0 ;;
  esac
  if [ -n "$text" ] && ! grep -q -- "$text" "$out/stdout" "$out/stderr"; then ok=0; fi
  if [ -n "$lines" ] && [ "$(wc -l <"$out/stderr")" -ne "$lines" ]; then ok=0; fi
  if [ "$ok" = 1 ]; then
    echo "ok   $name (exit $code)"
  else
    failed=1
    echo "FAIL $name: exit $code, expected $expect${text:+ and \"$text\"}"
    sed 's/^/     stdout: /' "$out/stdout"
    sed 's/^/     stderr: /' "$out/stderr"
  fi
done
exit $failed
