#!/usr/bin/env bash
# tests/e2e/real_window.sh [BUILD_DIR] — both games on the real SDL backend, played as a player
# plays them. A private X server (Xvfb, 2200×1600, with openbox as window manager so that focus
# and fullscreen work as on a desktop) shows the windows; each run starts from a fresh copy of
# the game's folder out of BUILD_DIR (default: build), from another working directory; keys come
# from xdotool (keys the games test as held are held for 0.3 s); what the window shows is read
# from screenshots (ImageMagick's import). Sound goes to SDL's disk driver, into /dev/null.
#
# The cases are one table, played top to bottom: "start" opens a game (a file may be left out,
# or the display), a key is pressed, and the check is polled on fresh screenshots until it holds
# or 30 s have passed (the machine may be busy) or the game has ended; nothing is timed. One line
# per case; a failed case prints what was seen, the last screenshot and the program's output, and
# the run keeps its folder. Exit 1 if any case failed. The actions and the loop over the table are
# tools/lib/window-cases.sh's, shared with tests/windows/wine_games.sh; the game checks are here.
# Needs Xvfb, openbox, xdotool, xmessage, xprop, wmctrl and ImageMagick (tools/install-deps.sh all).
# shellcheck disable=SC2016,SC2119,SC2317  # checks are strings, called from the table through eval
set -u
build=$(realpath "${1:-build}")
version=$(sed -n '1s/^[^(]*(\([^-)]*\).*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../packaging/changelog") # the release --version names
limit=30
tmp=$(mktemp -d /tmp/real_window.XXXXXX)
# shellcheck source=tools/lib/window-cases.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/window-cases.sh"
cases_begin real_window
desktop 2200x1600
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null XDG_DATA_HOME="$tmp/xdg"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION

# start GAME [FILE] [-- ARG...] (tools/lib/window-cases.sh) runs a fresh copy of the game's
# folder, FILE left out, with the program's arguments ARG; "-display" leaves out the display
# instead, ".HS=N" stores N as the best score so far, and "kept" puts back beside the program the
# files an earlier run kept (keep_files: its replays, Glyphraid's .HS), with their sums in
# $dir/kept.sums and copies of its last replay in the folder the program starts from:
# watched.<ext>, and damaged.<ext> (text) and short.<ext> (its first 40 bytes).
prepare() {
  mkdir -p "$dir/game"
  local f
  for f in "$build/$game"/*; do
    case ${f##*/} in CMakeFiles | *.cmake) ;; *) cp -r "$f" "$dir/game/" ;; esac
  done
  [ -x "$dir/game/$game" ] || die "no $build/$game/$game: build the games first"
  local without=() what=${2:-} args=()
  [ "$what" = -- ] && what=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do shift; done
  [ $# -gt 0 ] && shift && args=("$@")
  case $what in
    -display) without=(-u DISPLAY) ;;
    .HS=*) le32 "${what#.HS=}" >"$dir/game/.HS" ;;
    kept)
      cp -a "$tmp/kept-$game/." "$dir/game/"
      local ext=${replay_ext[$game]}
      cp "$dir/game/last.$ext" "$dir/elsewhere/watched.$ext"
      echo "a text, not a replay" >"$dir/elsewhere/damaged.$ext"
      head -c 40 "$dir/game/last.$ext" >"$dir/elsewhere/short.$ext"
      kept_sums >"$dir/kept.sums"
      ;;
    ?*) rm "$dir/game/$what" ;;
  esac
  program=(env "${without[@]}" "$dir/game/$game" "${args[@]}")
}

# shows WxH FACTOR [FRAME [SHARE]]: the window is WxH, and the picture (a FRAME, by default
# Gridsiege's 640x512) is scaled by FACTOR and centred: everything lit lies inside the scaled frame
# and spans at least SHARE per cent of its width (80 unless given; Glyphraid's title is narrower).
shows() {
  size "$1" && look || return 1
  local fw fh
  IFS=x read -r fw fh <<<"${3:-640x512}"
  local w=$((fw * $2)) h=$((fh * $2)) bw bh bx by
  IFS='x+' read -r bw bh bx by < <(convert "$shot" -colorspace gray -threshold 25% -format %@ info:)
  local x0=$(((WIDTH - w) / 2)) y0=$(((HEIGHT - h) / 2))
  note "picture ${bw}x$bh+$bx+$by, frame ${w}x$h+$x0+$y0"
  [ "$bx" -ge "$x0" ] && [ "$by" -ge "$y0" ] && [ $((bx + bw)) -le $((x0 + w)) ] &&
    [ $((by + bh)) -le $((y0 + h)) ] && [ $((bw * 100)) -ge $((w * ${4:-80})) ]
}
# The window's icon as the window manager reads it (_NET_WM_ICON): the game's own, 64x64.
has_icon() {
  window || return 1
  local icon
  icon=$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | head -n 1)
  note "${icon:-no icon}"
  [ "$icon" = "Icon (64 x 64)" ]
}
colours() { look && n=$(identify -format %k "$shot") && note "$n colours" && [ "$n" -ge "$1" ]; }
# Gridsiege's screens at 1×, by the rows of its 63×38 grid (13 pixels a row) that they light.
screen() {
  look || return 1
  local logo floor gun hud top paused result
  read -r logo floor gun hud top paused result < <(lit 640x80+0+45 640x97+0+415 640x40+0+450 \
    640x12+0+490 640x160+0+40 640x35+0+205 640x80+0+265)
  note "lit pixels: logo $logo, floor $floor, gun $gun, status line $hud, rows 3-15 $top," \
    "pause text $paused, result text $result"
  case $1 in
    title) [ "$logo" -gt 2000 ] && [ "$floor" -lt 20 ] ;;      # the noise has faded
    playing) [ "$gun" -gt 100 ] && [ "$hud" -gt 300 ] ;;
    paused) [ "$paused" -gt 500 ] && [ "$top" -lt 20 ] && [ "$gun" -gt 100 ] ;;  # all else faded
    result) [ "$result" -gt 1000 ] && [ "$gun" -lt 100 ] ;;     # the gun has faded
  esac
}
# Gridsiege's gun: the left edge of its picture on the floor, and the pixels of its own shots in
# its column above it (palette row 1, yellower than the monsters' orange ones of row 196).
gun() {
  look || return 1
  local bw bh by
  IFS='x+' read -r bw bh gun_x by < <(convert "$shot" -crop 640x40+0+450 +repage -colorspace gray \
    -threshold 50% -format %@ info:)
  shots=$(convert "$shot" -crop "${bw}x390+$gun_x+60" +repage -fx 'r>0.5 && g>0.7*r && b<0.35' \
    -format '%[fx:round(mean*w*h)]' info:)
  note "gun at x $gun_x, $shots shot pixels above it"
}
# held_elsewhere KEY...: the keys go down in another window and stay down past X's autorepeat
# delay (660 ms), then the game's window is activated and looked at for a second; the keys are
# released after. still_gun then says whether the gun stayed put and fired nothing meanwhile.
# life_x: where the status line's LIFE begins in the last look. A hit on the shield shakes the
# whole picture for some frames: a look that finds it elsewhere than at first is no measure of
# the gun's place.
life_x() {
  IFS='x+' read -r _ _ life _ < <(convert "$shot" -crop 80x30+0+0 +repage -colorspace gray \
    -threshold 50% -format %@ info:)
}
held_elsewhere() {
  gun || return 1
  life_x
  local x0=$gun_x life0=$life other i
  moved=0 fired=0
  xmessage -geometry 200x60+1900+1400 elsewhere &
  daemons+=($!)
  poll 'other=$(xdotool search --onlyvisible --class xmessage | head -n 1); [ -n "$other" ]'
  timeout 10 xdotool windowactivate --sync "$other" && xdotool keydown "$@" && sleep 1.5
  timeout 10 xdotool windowactivate --sync "$win"
  for i in 1 2 3 4 5; do
    sleep 0.2
    gun
    life_x
    [ "$life" != "$life0" ] || [ "$gun_x" = "$x0" ] || moved=1
    [ "$shots" -lt 20 ] || fired=1
  done
  xdotool keyup "$@"
  kill "${daemons[-1]}"
  gun_at=$x0
}
still_gun() { note "moved $moved, fired $fired"; [ "$moved$fired" = 00 ]; }
# still_title: a second after a key, the window shows exactly the title it showed at first
# (title_shot, kept by the title's case): a game started would have redrawn it.
title_shot=""
still_title() {
  sleep 1 && look || return 1
  local changed
  changed=$(compare -metric AE "$title_shot" "$shot" null: 2>&1)
  note "$changed pixels changed since the title was drawn"
  [ "$changed" = 0 ]
}
gun_rolled() { gun && [ "$gun_x" -gt "$gun_at" ]; }
gun_fires() { gun && [ "$shots" -ge 20 ]; }

# Glyphraid: the score line, and red (bullets) in the ship's column above the ship.
score() { look && read -r score all < <(lit 240x24+472+686 1008x710+0+0) &&
  note "score line: $score lit pixels, window: $all"; }
score_line() { score && [ "$score" -gt 60 ]; }
glyphraid_title() { score && [ "$all" -gt 2000 ] && [ "$score" -lt 20 ]; }  # no score line yet
bullets() {
  score_line || return 1
  local red
  red=$(convert "$shot" -crop 96x470+448+0 +repage -fx 'r>0.55 && g<0.25 && b<0.25' \
    -format '%[fx:round(mean*w*h)]' info:)
  note "red above the ship: $red pixels"
  [ "$red" -gt 20 ]
}
le32() {  # le32 N: N as 4 bytes, least significant first
  local i
  for i in 0 8 16 24; do printf '%b' "\\x$(printf %02x $((($1 >> i) & 255)))"; done
}
# highscore_file SIZE [SCORE]: .HS has SIZE bytes (and its first 4 hold SCORE), beside the
# program, or in the data folder when that cannot be written.
highscore_file() {
  local f score
  for f in "$dir/game/.HS" "$XDG_DATA_HOME/$game/.HS"; do
    [ -e "$f" ] || continue
    score=$(od -An -t d4 -N 4 "$f" | tr -d ' ')
    note "${f#"$tmp"/}: $(stat -c %s "$f") bytes, score ${score:-none}"
    [ "$(stat -c %s "$f")" = "$1" ] && { [ -z "${2:-}" ] || [ "$score" = "$2" ]; } && return
  done
  [ -n "$seen" ] || note "no .HS beside the program nor in $XDG_DATA_HOME/$game"
  return 1
}
# exits_saving SCORE: the program ends with 0, through its normal end: SCORE is the saved best.
exits_saving() { exits 0 && highscore_file 4 "$1"; }

# Replays. keep_files: the game's last replay (a replay file's 8 magic bytes) and what else the
# run kept beside the program (its best replay, Glyphraid's .HS) are put aside for later runs.
declare -A replay_ext=([gridsiege]=gsreplay [glyphraid]=grreplay)
keep_files() {
  local f=$dir/game/last.${replay_ext[$game]} kept=$tmp/kept-$game magic
  magic=$(head -c 8 "$f" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  note "${f#"$tmp"/}: $(stat -c %s "$f" 2>/dev/null || echo no) bytes, magic ${magic:-none}"
  [ "$magic" = 8b52504c0d0a1a0a ] || return 1
  rm -rf "$kept" && mkdir -p "$kept" && cp -a "$dir/game"/*."${replay_ext[$game]}" "$kept/" &&
    { [ ! -e "$dir/game/.HS" ] || cp -a "$dir/game/.HS" "$kept/"; }
}
# still_picture: two looks a second apart see the same picture.
still_picture() {
  look "$case_nr-a" || return 1
  local first=$shot changed
  sleep 1 && look "$case_nr-b" || return 1
  changed=$(compare -metric AE "$first" "$shot" null: 2>&1)
  note "$changed pixels changed in a second"
  [ "$changed" = 0 ]
}
# moving: two looks half a second apart differ.
moving() {
  look "$case_nr-a" || return 1
  local first=$shot changed
  sleep 0.5 && look "$case_nr-b" || return 1
  changed=$(compare -metric AE "$first" "$shot" null: 2>&1)
  note "$changed pixels changed in half a second"
  [ "$changed" -gt 100 ]
}
# kept_sums: the sums of the score and the replays beside the program, and what the data
# folder holds. untouched: they are as a "kept" start left them, byte for byte.
kept_sums() {
  (cd "$dir/game" && sha256sum .HS ./*."${replay_ext[$game]}" 2>/dev/null)
  ls -A "$XDG_DATA_HOME/$game" 2>/dev/null
}
untouched() {
  note "beside the program: $(cd "$dir/game" && ls -A .HS ./*."${replay_ext[$game]}" 2>/dev/null |
    tr '\n' ' ')"
  [ -s "$dir/kept.sums" ] && [ "$(kept_sums)" = "$(cat "$dir/kept.sums")" ]
}
# said_once TEXT: the program's output is one line, holding TEXT (SDL's two lines on the sound
# driver this script chooses aside).
said_once() {
  local lines
  lines=$(grep -cv '^CRITICAL: .*\(disk i/o audio driver\|Writing to file\)' "$log")
  note "$lines lines of output"
  [ "$lines" = 1 ] && grep -qF -- "$1" "$log"
}

# case | action | check, polled until it holds
cases=(
  "gridsiege: window exactly 640x512|start gridsiege|size 640x512"
  "gridsiege: title screen drawn|-|colours 100 && screen title"
  "gridsiege: the window has the game's icon|-|has_icon"
  "gridsiege: Enter starts a game|hold Return|screen playing"
  "gridsiege: Right and Ctrl held in another window do nothing as the game gets the focus|held_elsewhere Right ctrl|still_gun"
  "gridsiege: ... pressed again, Right rolls the gun|hold Right|gun_rolled"
  "gridsiege: ... and Ctrl fires|hold ctrl|gun_fires"
  "gridsiege: P pauses|hold p|screen paused"
  "gridsiege: Esc on the pause screen ends the game|hold Escape|screen result"
  "gridsiege: Esc returns to the title|hold Escape|screen title"
  "gridsiege: F10 doubles the window|hold F10|shows 1280x1024 2"
  "gridsiege: F10 triples it|hold F10|shows 1920x1536 3"
  "gridsiege: F10 back to 1x (4x does not fit)|hold F10|shows 640x512 1"
  "gridsiege: F11 fullscreen, scaled 3x on black|hold F11|shows 2200x1600 3"
  "gridsiege: F11 back to the window|hold F11|shows 640x512 1"
  "gridsiege: Alt+Enter fullscreen, not a game|hold alt+Return|shows 2200x1600 3"
  "gridsiege: Alt+Enter back to the window|hold alt+Return|shows 640x512 1 && screen title"
  "gridsiege: the window manager's fullscreen, scaled 3x on black|window && wmctrl -i -r \"\$win\" -b add,fullscreen|shows 2200x1600 3"
  "gridsiege: ... and back to the window|wmctrl -i -r \"\$win\" -b remove,fullscreen|shows 640x512 1"
  "gridsiege: Esc on the title ends with 0|hold Escape|exits 0"
  "gridsiege: the game played was kept as the last replay|-|keep_files"
  "gridsiege --replay FILE, named from where it starts: the game shows|start gridsiege kept -- --replay watched.gsreplay|size 640x512 && colours 100 && screen playing"
  "gridsiege watching: Space pauses, the picture stands still|hold space|still_picture"
  "gridsiege watching: Space again plays on|hold space|moving"
  "gridsiege watching: Esc leaves with 0|hold Escape|exits 0"
  "gridsiege watching: the kept replays are as they were|-|untouched"
  "gridsiege --replay last, Right held: it runs to its end and says what it proved|start gridsiege kept -- --replay last; down Right|grep -qF 'reruns as recorded' \"\$log\""
  "gridsiege: at the replay's end any key leaves with 0|hold Return|exits 0 \"gridsiege $version: score\" && untouched"
  "gridsiege: a replay file alone, as a file manager opens it: the game shows|start gridsiege kept -- watched.gsreplay|size 640x512 && colours 100 && screen playing"
  "gridsiege: ... and Esc leaves with 0|hold Escape|exits 0 && untouched"
  "gridsiege --replay of a missing file: one line, exit 1|start gridsiege -- --replay missing.gsreplay|exits 1 && said_once 'elsewhere/missing.gsreplay: there is no such file'"
  "gridsiege --replay of a text file: one line, exit 1|start gridsiege kept -- --replay damaged.gsreplay|exits 1 && said_once 'damaged.gsreplay: it is not a replay' && untouched"
  "gridsiege --replay of a replay cut short: one line, exit 1|start gridsiege kept -- --replay short.gsreplay|exits 1 && said_once 'short.gsreplay: it is cut short'"
  "gridsiege --version|start gridsiege -- --version|exits 0 && said_once \"gridsiege $version\""
  "gridsiege --help|start gridsiege -- --help|exits 0 'Usage: gridsiege' && grep -qF -- '--replay last' \"\$log\""
  "gridsiege, an unknown option: one line, exit 2|start gridsiege -- --x|exits 2 && said_once 'gridsiege: unknown option --x; --help lists the options'"
  "glyphraid: window exactly 1008x710 titled Glyphraid|start glyphraid|size 1008x710 Glyphraid"
  "glyphraid: title screen drawn|-|glyphraid_title && title_shot=\$shot"
  "glyphraid: the window has the game's icon|-|has_icon"
  "glyphraid: F10 doubles the window while the title waits for a key|hold F10|shows 2016x1420 2 1008x710 40"
  "glyphraid: F10 back to 1x|hold F10|shows 1008x710 1 1008x710 40"
  "glyphraid: Alt+Tab on the title is the desktop's: still the title|hold alt+Tab|still_title"
  "glyphraid: Super on the title is the desktop's: still the title|hold super|still_title"
  "glyphraid: PrtScn and the menu key too|hold Print && hold Menu|still_title"
  "glyphraid: Enter starts a game|hold Return|score_line"
  "glyphraid: Space fires|down space|bullets"
  "glyphraid: another window has the focus for 3 s: nothing moves, and the game goes on after|away_3s|goes_on"
  "glyphraid: Escape ends with 0|hold Escape|exits 0"
  "glyphraid: .HS holds 4 bytes|-|highscore_file 4"
  "glyphraid: the game played was kept as the last replay|-|keep_files"
  "glyphraid --replay last: the game shows|start glyphraid kept -- --replay last|score_line"
  "glyphraid watching: Esc leaves with 0|hold Escape|exits 0"
  "glyphraid watching: the best score and the kept replays are as they were|-|untouched"
  "glyphraid --replay of Gridsiege's replay: one line, exit 1|start glyphraid -- --replay ../../kept-gridsiege/last.gsreplay|exits 1 && said_once 'last.gsreplay: it is a replay of gridsiege'"
  "glyphraid --version|start glyphraid -- --version|exits 0 && said_once \"glyphraid $version\""
  "glyphraid started again|start glyphraid|size 1008x710 Glyphraid"
  "glyphraid: Enter starts a game|hold Return|score_line"
  "glyphraid: kill ends it with 0 through its normal end|kill -TERM \"\$pid\"|exits 0"
  "glyphraid: ... which saved the score|-|highscore_file 4"
  "gridsiege started again|start gridsiege|size 640x512"
  "gridsiege: the close box (Alt+F4) ends it with 0|hold alt+F4|exits 0"
  "gridsiege started again|start gridsiege|size 640x512"
  "gridsiege: kill ends it at once (it has nothing to save)|kill -TERM \"\$pid\"|exits 143"
  "glyphraid started again|start glyphraid|glyphraid_title"
  "glyphraid: Escape on the title ends with 0|hold Escape|exits 0"
  "gridsiege without l.txt stops, naming it|start gridsiege l.txt|exits boxed l.txt"
  "glyphraid without t/e2 stops, naming it|start glyphraid t/e2|exits boxed t/e2"
  "glyphraid without s/3.ogg stops, naming it|start glyphraid s/3.ogg|exits boxed s/3.ogg"
  "glyphraid, best score -5, its window destroyed by another client: ends as the close box does|start glyphraid .HS=-5; window && xdotool windowclose \"\$win\"|exits_saving 0"
  "gridsiege, no display, stops|start gridsiege -display|exits stops 'no window could be opened'"
  "glyphraid, no display, stops|start glyphraid -display|exits stops 'no window could be opened'"
  # Last: the display goes away under a game (the X server ends, the player logs out). The ship
  # holds its fire (a shot enemy can cost points), so the game's 0 points beat the stored -5.
  "glyphraid started again, with a best score of -5|start glyphraid .HS=-5|size 1008x710 Glyphraid"
  "glyphraid: Enter starts a game|hold Return|score_line"
  "glyphraid: the X server killed ends it through its normal end|kill -KILL \"\$xvfb_pid\" && { wait \"\$xvfb_pid\" 2>/dev/null; true; }|exits 1 'the connection to the display'"
  "glyphraid: ... which saved the new best score|-|highscore_file 4 0"
)
play_cases
