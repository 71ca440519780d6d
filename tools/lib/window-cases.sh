# shellcheck shell=bash
# tools/lib/window-cases.sh — sourced by the scripts that play the games in real windows on a
# private X server (tests/e2e/real_window.sh, tests/windows/wine_games.sh): the actions and
# checks they share, and the loop over their table of cases.
#
# The sourcing script sets tmp (the run's folder) and limit (the seconds a check is polled for,
# and a program waited for), and defines `prepare GAME [ARG]`, which start calls with the run's
# new folder in $dir to set the array `program` to the command that runs the game. It may set
# log_noise (lines of a program's output not worth showing when a case fails: an extended regular
# expression), shots_dir (the folder for screenshots; default: the run's folder), tidy=0 (the
# run's folder is left to the caller) and cases_stop (a function that ends the script's own
# servers at the end), and redefine find_window (prints the game's window; by default the visible
# one of its process).
# A case is "name|action|check": the action ("-" for none) is run once, then the check polled
# until it holds or $limit s have passed; a check "exits ..." waits by itself. Each case is one
# line, "ok" or "FAIL" with what the check saw (see note), the screenshot and the program's output.
# shellcheck disable=SC2016,SC2034,SC2154,SC2317  # checks are strings; the scripts set the rest

# cases_begin NAME: the script's name for its messages; the counts, and the end's tidying up.
cases_begin() {
  cases_name=$1
  passed=0 failed=0 runs=0 case_nr=0
  pid="" win="" seen="" shot="" held="" game="" dir="" log=""
  daemons=()
  trap cleanup EXIT
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  declare -F cases_stop >/dev/null && cases_stop
  local p
  for p in "${daemons[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ "${tidy:-1}" = 1 ] || return 0
  if [ "$failed" = 0 ]; then rm -rf "$tmp"; else echo "kept: $tmp"; fi
}
die() {
  echo "$cases_name: $*" >&2
  failed=$((failed + 1))
  exit 1
}
note() { seen+="${seen:+, }$*"; } # what a check saw, for its line

# poll CHECK: until CHECK holds, for up to $limit s, while the game (if one was started) runs.
poll() {
  local end=$((SECONDS + limit))
  until seen="" && eval "$1"; do
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      note "the program has ended"
      return 1
    fi
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# desktop WxH: the private X server with one screen of WxH, and openbox as window manager, so
# that focus and fullscreen work as on a desktop.
desktop() {
  # shellcheck source=tools/lib/xvfb.sh
  . "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  start_xvfb "$tmp" "$1" || die "Xvfb started no display: $(cat "$tmp/xvfb.log")"
  daemons+=("$xvfb_pid")
  HOME=$tmp openbox --sm-disable --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
  daemons+=($!)
  poll '[ -e "$tmp/wm-ready" ]' || die "openbox did not start: $(cat "$tmp/openbox.log")"
}

# start GAME [ARG]: ends the program still running from the last case, and runs GAME (the command
# that `prepare GAME ARG` sets) in the background from a folder of its own, its output in $log.
start() {
  game=$1 runs=$((runs + 1)) win="" shot=""
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  dir=$tmp/$runs-$game log=$tmp/$runs-$game/log
  mkdir -p "$dir/elsewhere"
  program=()
  prepare "$@"
  (cd "$dir/elsewhere" && exec "${program[@]}") >"$log" 2>&1 &
  pid=$!
}

# The game's own window: by default found by its process (a script may define its own).
find_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1; }
window() {
  [ -n "$win" ] && return
  poll 'win=$(find_window); [ -n "$win" ]'
}
focus() { window && timeout 10 xdotool windowactivate --sync "$win"; }
# hold KEY: down for 0.3 s, over many frames, as the games test some keys as held.
hold() { focus && xdotool keydown "$1" sleep 0.3 keyup "$1"; }
down() { focus && xdotool keydown "$1" && held=$1; } # released when the case is checked

# away_3s: another window (in the desktop's top left corner, clear of the game's) has the focus
# for 3 s; changed_away is how many pixels of the game's window changed from half a second in to
# the end (a game held meanwhile: none), and the game's window has the focus back after. goes_on
# then says whether the picture moves on from there.
away_3s() {
  window || return 1
  local other before
  xmessage -geometry 200x60+0+0 elsewhere &
  daemons+=($!)
  poll 'other=$(xdotool search --onlyvisible --class xmessage | head -n 1); [ -n "$other" ]'
  timeout 10 xdotool windowactivate --sync "$other" || return 1
  sleep 0.5
  look "$case_nr-away-begin" && before=$shot && sleep 2.5 && look "$case_nr-away-end" &&
    away_shot=$shot || return 1
  changed_away=$(compare -metric AE "$before" "$away_shot" null: 2>&1)
  timeout 10 xdotool windowactivate --sync "$win"
  kill "${daemons[-1]}"
}
goes_on() {
  look || return 1
  local moved
  moved=$(compare -metric AE "$away_shot" "$shot" null: 2>&1)
  note "while away $changed_away pixels changed, since then $moved"
  [ "$changed_away" = 0 ] && [ "$moved" -gt 100 ]
}
# size WxH [TITLE]: the window's drawing area, and its caption.
size() {
  window || return 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local title
  title=$(xdotool getwindowname "$win")
  note "${WIDTH}x$HEIGHT \"$title\""
  [ "${WIDTH}x$HEIGHT" = "$1" ] && { [ -z "${2:-}" ] || [ "$title" = "$2" ]; }
}

# look [NAME]: a screenshot of the game's window into $shot (NAME.png, by default the case's
# number, in $shots_dir or the run's folder).
look() {
  window || return 1
  shot=${shots_dir:-$dir}/${1:-$case_nr}.png
  import -window "$win" "$shot" 2>/dev/null
}
# lit RECT...: the pixels brighter than a quarter in each rectangle WxH+X+Y of the screenshot.
lit() {
  local crops=() r
  for r in "$@"; do crops+=("(" mpr:shot -crop "$r" +repage ")"); done
  convert "$shot" -colorspace gray -threshold 25% -write mpr:shot +delete "${crops[@]}" \
    -format '%[fx:round(mean*w*h)] ' info: && echo
}

# exits CODE|stops|boxed [TEXT]: the program ends with CODE (stops: not 0; boxed: not 0, after
# a message box), with TEXT in its output. A message box has the game's caption (or its
# program's name, for one before the game has a window) but is not the game's own window; it is
# answered with Enter.
exits() {
  local end=$((SECONDS + limit)) box=0 active caption
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    active=$(xdotool getactivewindow 2>/dev/null) || active=""
    caption=$(xdotool getwindowname "$active" 2>/dev/null) || caption=""
    if [ -n "$active" ] && [ "$active" != "$win" ] &&
      { [ "$caption" = "${game^}" ] || [ "$caption" = "$game" ]; } &&
      ! xdotool search --pid "$pid" 2>/dev/null | grep -qx "$active"; then
      box=1
      timeout 5 xdotool windowactivate --sync "$active" key Return 2>/dev/null
    fi
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    note "still running after $limit s"
    return 1
  fi
  wait "$pid"
  local code=$?
  pid=""
  note "exit $code"
  [ "$box" = 1 ] && note "message box answered"
  [ -z "${2:-}" ] || note "$(grep -hF -- "$2" "$log" | head -n 1)"
  case $1 in
    stops) [ "$code" -ne 0 ] ;;
    boxed) [ "$code" -ne 0 ] && [ "$box" = 1 ] ;;
    *) [ "$code" -eq "$1" ] ;;
  esac && { [ -z "${2:-}" ] || grep -qF -- "$2" "$log"; }
}

# play_cases: the table `cases`, top to bottom, a line each and the counts at the end. Returns 1
# if a case failed.
play_cases() {
  local entry name action check result began acted
  for entry in "${cases[@]}"; do
    IFS='|' read -r name action check <<<"$entry"
    case_nr=$((case_nr + 1)) seen="" shot="" began=$SECONDS acted=""
    [ "$action" = - ] || eval "$action" || acted="the action failed"
    case $check in
      exits*) eval "$check" ;; # waits by itself, once
      *) poll "$check" ;;
    esac
    result=$?
    seen=$acted${acted:+${seen:+, }}$seen
    [ -n "$held" ] && xdotool keyup "$held" && held=""
    if [ "$result" = 0 ]; then
      passed=$((passed + 1))
      echo "ok   $name (${seen:+$seen, }$((SECONDS - began)) s)"
    else
      failed=$((failed + 1))
      echo "FAIL $name"
      echo "     seen: ${seen:-nothing}${shot:+; screenshot $shot}"
      [ -s "$log" ] && grep -Ev -- "${log_noise:-^$}" "$log" | sed 's/^/     log: /'
    fi
  done
  echo "$cases_name: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
