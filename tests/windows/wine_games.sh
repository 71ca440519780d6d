#!/usr/bin/env bash
# tests/windows/wine_games.sh BUILD_DIR — both games' Windows programs as a player gets them
# (tools/windows/make-installers.sh BUILD_DIR made them), run under Wine on a private X server:
# the portable zips unpacked into a folder of the player's (a German name with a space), then
# the silent installers (Glyphraid for everyone, into Program Files; Gridsiege for the player
# alone), the installed games, and the silent uninstallers; then Glyphraid for the player alone,
# played, ended and uninstalled. Each game: its window's drawing area, the title frame on a
# screenshot, Enter starts a game, Escape ends the program with 0. Gridsiege's command line:
# --version and an unknown option at a command prompt and without a console (a message box),
# --replay of a corpus replay in its window, which leaves the kept replays alone. Glyphraid's
# best score (.HS) kept beside the portable program and in the player's application data for an
# installed one (also where the player may write beside it), and kept there by every
# uninstaller, which leaves no folder behind. Each installer's replay file type, whose open
# command is the installed program, through which a replay opens as Explorer opens it (for
# everyone's copy: Wine's HKEY_CLASSES_ROOT leaves out the player's own classes), and which its
# uninstaller takes back, but not an extension another program has taken since. A score that
# cannot be saved is told in a message box as the game ends, and the cause is in the game's log
# (Wine starts the programs without standard handles, as Explorer does).
#
# Run as root, it runs as `nobody`: Wine has no access rights of Windows' own, so the folder
# Windows keeps players from writing (Program Files) is made so here with the file's Unix
# permissions, which bind only a user other than root. Wine runs in a prefix of the run's own
# (tools/windows/wine-env.sh), with openbox as window manager, so that the X window is the
# program's drawing area and takes the focus as on a desktop. Screenshots are kept in
# $WINE_GAMES_SHOTS when set. The cases are one table, played top to bottom; a check is polled
# until it holds, 60 s have passed or the game has ended. Exit 1 if any case failed (the run's
# folder is kept then). The actions and the loop over the table are tools/lib/window-cases.sh's,
# shared with tests/e2e/real_window.sh; the game checks are here.
# Needs Wine, Xvfb, openbox, xdotool, x11-utils and ImageMagick (tools/install-deps.sh all and
# windows).
# shellcheck disable=SC2016,SC2317  # checks are strings, called from the table through eval
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build=$(realpath "${1:?usage: tests/windows/wine_games.sh BUILD_DIR}")
version=$(sed -n '1s/^[^(]*(\([^-)]*\).*/\1/p' "$root/packaging/changelog")

if [ "$(id -u)" = 0 ]; then
  started=$SECONDS
  tmp=$(mktemp -d /tmp/wine_games.XXXXXX)
  chown nobody:nogroup "$tmp"
  setpriv --reuid=nobody --regid=nogroup --clear-groups env WINE_GAMES_TMP="$tmp" \
    bash "${BASH_SOURCE[0]}" "$build"
  code=$?
  if [ -n "${WINE_GAMES_SHOTS:-}" ] && [ -d "$tmp/shots" ]; then
    mkdir -p "$WINE_GAMES_SHOTS" && cp "$tmp"/shots/*.png "$WINE_GAMES_SHOTS/"
  fi
  if [ "$code" = 0 ]; then rm -rf "$tmp"; else echo "kept: $tmp"; fi
  echo "wine_games: $((SECONDS - started)) s"
  exit "$code"
fi

tmp=${WINE_GAMES_TMP:-$(mktemp -d /tmp/wine_games.XXXXXX)}
limit=60
# shellcheck source=tools/lib/window-cases.sh
. "$root/tools/lib/window-cases.sh"
cases_begin wine_games
[ -z "${WINE_GAMES_TMP:-}" ] || tidy=0 # the run as root keeps or removes it
shots_dir=$tmp/shots
# Wine's sound driver finds no card here and says so at length: the game plays on silently.
log_noise='^ALSA lib'
mkdir -p "$shots_dir"

for f in "$build/installers/gridsiege-setup-$version.exe" \
  "$build/installers/glyphraid-setup-$version.exe" \
  "$build/installers/gridsiege-$version-portable.zip" \
  "$build/installers/glyphraid-$version-portable.zip"; do
  [ -r "$f" ] || die "no $f: run tools/windows/make-installers.sh $build"
done

desktop 1600x1200
# shellcheck source=tools/windows/wine-env.sh
. "$root/tools/windows/wine-env.sh" "$tmp"
cases_stop() { wine_stop; }
# With a window manager at hand the windows are left to it, as on a desktop.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d Y /f >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
appdata=$drive/users/$(id -un)/AppData

# start GAME FILE [ARG...] (tools/lib/window-cases.sh) runs the program with ARG..., or the one
# its Start-menu entry (a .lnk) names: Wine's `start /wait` returns at once for a shortcut, and
# the game is watched while it runs and its exit code read. Any other file is opened through its
# type's open command, as Explorer opens it. Started through at_prompt, the program is run as from
# a command prompt: its standard output and error go to the log.
prepare() {
  local exe=$2 target
  if [ "${prompt:-0}" = 1 ]; then
    program=(wine "$exe" "${@:3}")
    return
  fi
  if [[ $exe == *.lnk ]]; then
    target=$({ strings -a "$exe" && strings -a -el "$exe"; } | grep -m 1 -i '^[a-z]:\\.*\.exe$')
    exe=$(winepath -u "$target" 2>/dev/null)
    if [ -z "$target" ] || [ ! -f "$exe" ]; then
      program=(echo "no program named in $2")
      return
    fi
  fi
  program=(wine start /wait /unix "$exe" "${@:3}")
}
at_prompt() { prompt=1 && start "$@"; prompt=0; }
# The game's window, by its program's name: the X window's process is Wine's, not the one started.
find_window() { xdotool search --onlyvisible --class "$game.exe" 2>/dev/null | head -n 1; }
# lit_in NAME RECT...: screenshot NAME of the window; the pixels brighter than a quarter in each
# rectangle WxH+X+Y of it, into `counts`.
lit_in() {
  look "wine-$1" || return 1
  shift
  read -r -a counts < <(lit "$@")
  note "lit pixels: ${counts[*]}"
}
# Gridsiege's screens by the rows of its grid they light (as tests/e2e/real_window.sh reads them).
gridsiege_screen() {
  lit_in "gridsiege-$1" 640x80+0+45 640x97+0+415 640x40+0+450 640x12+0+490 640x35+0+205 \
    640x80+0+265 || return 1
  local logo=${counts[0]} floor=${counts[1]} gun=${counts[2]} hud=${counts[3]}
  local paused=${counts[4]} result=${counts[5]}
  case $1 in
    title) [ "$logo" -gt 2000 ] && [ "$floor" -lt 20 ] ;;
    playing) [ "$gun" -gt 100 ] && [ "$hud" -gt 300 ] ;;
    # A replay playing: the same, on the game's dark background (a flash lights the whole grid).
    watching) [ "$gun" -gt 100 ] && [ "$hud" -gt 300 ] && [ "$logo" -lt 25600 ] ;;
    paused) [ "$paused" -gt 500 ] ;;
    result) [ "$result" -gt 1000 ] && [ "$gun" -lt 100 ] ;;
  esac
}
# Glyphraid's title lights the window but not the score line; a game shows the score line.
glyphraid_screen() {
  lit_in "glyphraid-$1" 1008x710+0+0 240x24+472+686 || return 1
  case $1 in
    title) [ "${counts[0]}" -gt 2000 ] && [ "${counts[1]}" -lt 20 ] ;;
    playing) [ "${counts[1]}" -gt 60 ] ;;
  esac
}
# score_in FILE [FOLDER]: a 4-byte best score there, and none beside the program installed in
# FOLDER (default: Program Files).
score_in() {
  local f beside=${2:-$programs/Glyphraid}/.HS
  for f in "$1" "$beside"; do
    [ -e "$f" ] && note "${f#"$tmp"/}: $(stat -c %s "$f") bytes"
  done
  [ "$(stat -c %s "$1" 2>/dev/null)" = 4 ] && [ ! -e "$beside" ]
}
# logged TEXT: a line of Glyphraid's log (a program started without a console writes there).
logged() {
  local file=$appdata/Roaming/glyphraid/glyphraid.log
  note "log: $(grep -cF -- "$1" "$file" 2>/dev/null || echo 0) such lines"
  grep -qF -- "$1" "$file"
}
# uninstall_key HIVE TITLE: the game's entry among the installed programs.
uninstall_key() {
  printf '%s\n' "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\textgames.$2"
}
# installed TITLE FOLDER HIVE: the program in FOLDER, its Start-menu entry and its Uninstall
# entry in the registry (HKLM for everyone, HKCU for the player), naming the folder.
installed() {
  local title=$1 folder=$2 hive=$3 menu location
  [ "$hive" = HKLM ] && menu=$drive/ProgramData || menu=$appdata/Roaming
  menu=$menu/Microsoft/Windows/Start\ Menu/Programs/$title.lnk
  location=$(wine reg query "$(uninstall_key "$hive" "$title")" /v InstallLocation 2>/dev/null |
    sed -n 's/.*REG_SZ *\(.*\)\r*$/\1/p' | tr -d '\r')
  location=$(realpath -m "$(winepath -u "$location" 2>/dev/null)")
  note "registered folder ${location#"$drive"/}"
  [ -f "$folder/${title,,}.exe" ] && [ -f "$folder/LICENSE.txt" ] && [ -f "$menu" ] &&
    [ "$location" = "$(realpath -m "$folder")" ]
}
# uninstall TITLE HIVE: runs the registry's quiet uninstall command; the uninstaller starts a
# copy of itself from the temporary folder and returns at once, so the install folder is
# waited for.
uninstall() {
  local command exe args
  command=$(wine reg query "$(uninstall_key "$2" "$1")" /v QuietUninstallString 2>/dev/null |
    sed -n 's/.*REG_SZ *\(.*\)$/\1/p' | tr -d '\r')
  [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] || { note "no uninstall command: \"$command\""; return 1; }
  exe=${BASH_REMATCH[1]} args=${BASH_REMATCH[2]}
  # shellcheck disable=SC2086  # the command's arguments
  timeout "$limit" wine "$exe" $args >>"$tmp/uninstall.log" 2>&1
}
# The registry's default value of KEY (empty when there is none).
default_value() {
  wine reg query "$1" /ve 2>/dev/null | sed -n 's/.*REG_SZ *\(.*\)$/\1/p' | tr -d '\r'
}
# The replay files' extension of the game TITLE, and the file class the installer gives them.
extension() { [ "$1" = Gridsiege ] && echo gsreplay || echo grreplay; }
replay_class() { echo "textgames.$1.replay"; }
# opens_replays TITLE FOLDER HIVE: the extension names the game's class (as its own and among
# those it opens with), whose open command is the program in FOLDER with the file.
opens_replays() {
  local classes=$3\\Software\\Classes class command exe
  class=$(default_value "$classes\\.$(extension "$1")")
  command=$(default_value "$classes\\$class\\shell\\open\\command")
  note ".$(extension "$1") is $class, opened by $command"
  [[ $command =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || return 1
  exe=$(realpath -m "$(winepath -u "${BASH_REMATCH[1]}" 2>/dev/null)")
  [ "$class" = "$(replay_class "$1")" ] && [ "$exe" = "$(realpath -m "$2/${1,,}.exe")" ] &&
    wine reg query "$classes\\.$(extension "$1")\\OpenWithProgids" /v "$class" >/dev/null 2>&1
}
# registers_no_replays: no replay file type in the registry of the player or the machine.
registers_no_replays() {
  local hive title left=""
  for hive in HKCU HKLM; do
    for title in Gridsiege Glyphraid; do
      wine reg query "$hive\\Software\\Classes\\.$(extension "$title")" >/dev/null 2>&1 &&
        left+=" $hive .$(extension "$title")"
      wine reg query "$hive\\Software\\Classes\\$(replay_class "$title")" >/dev/null 2>&1 &&
        left+=" $hive $(replay_class "$title")"
    done
  done
  note "registered:${left:- nothing}"
  [ -z "$left" ]
}
# replay_copy NAME: copies the corpus replay NAME into a folder of the player's and prints its
# Windows path.
replay_copy() {
  mkdir -p "$portable/Wiederholungen" && cp "$root/tests/replays/$1" "$portable/Wiederholungen/" &&
    winepath -w "$portable/Wiederholungen/$1" 2>/dev/null
}
# kept_replays: the kept replays of Gridsiege, beside the portable program and in the player's
# application data, with their sizes, times and checksums; keep_kept notes them, kept_as_before
# holds while they are the same.
kept_replays() {
  local f
  for f in "$portable/Gridsiege"/*.gsreplay "$appdata/Roaming/gridsiege"/*.gsreplay; do
    [ -e "$f" ] && echo "${f#"$tmp"/} $(stat -c '%s %Y' "$f") $(cksum <"$f")"
  done
  return 0
}
keep_kept() { kept_before=$(kept_replays); }
kept_as_before() {
  note "kept replays: $(kept_replays | wc -l)"
  [ -n "$kept_before" ] && [ "$(kept_replays)" = "$kept_before" ]
}
# left_to TITLE HIVE CLASS: the game's file class is gone, and its extension still names CLASS,
# another program's, but no longer the game's class among those it opens with.
left_to() {
  local classes=$2\\Software\\Classes ext class
  ext=$(extension "$1")
  class=$(default_value "$classes\\.$ext")
  note ".$ext is ${class:-nothing}"
  ! wine reg query "$classes\\$(replay_class "$1")" >/dev/null 2>&1 && [ "$class" = "$3" ] &&
    ! wine reg query "$classes\\.$ext\\OpenWithProgids" /v "$(replay_class "$1")" >/dev/null 2>&1
}
# gone TITLE FOLDER HIVE: nothing of the installed game is left.
gone() {
  local title=$1 folder=$2 hive=$3 menu left=""
  [ "$hive" = HKLM ] && menu=$drive/ProgramData || menu=$appdata/Roaming
  menu=$menu/Microsoft/Windows/Start\ Menu/Programs/$title.lnk
  [ -e "$folder" ] && left+=" folder"
  [ -e "$menu" ] && left+=" start-menu"
  wine reg query "$(uninstall_key "$hive" "$title")" >/dev/null 2>&1 && left+=" registry"
  wine reg query "$hive\\Software\\Classes\\.$(extension "$title")" >/dev/null 2>&1 &&
    left+=" extension"
  wine reg query "$hive\\Software\\Classes\\$(replay_class "$title")" >/dev/null 2>&1 &&
    left+=" file-class"
  note "left:${left:- nothing}"
  [ -z "$left" ]
}

# A player's folder whose name is not ASCII and has a space.
portable="$tmp/Spiele für Jürgen"
programs=$drive/Program\ Files
# shellcheck disable=SC2034  # read by the table
mine=$appdata/Local/Programs
unzip_into() { mkdir -p "$portable" && (cd "$portable" && cmake -E tar xf "$1"); }

# case | action | check, polled until it holds
cases=(
  "portable zips unpack into a folder each|unzip_into \"\$build/installers/gridsiege-$version-portable.zip\" && unzip_into \"\$build/installers/glyphraid-$version-portable.zip\"|[ -f \"\$portable/Gridsiege/gridsiege.exe\" ] && [ -f \"\$portable/Glyphraid/LICENSE.txt\" ]"
  "gridsiege: drawing area 640x512|start gridsiege \"\$portable/Gridsiege/gridsiege.exe\"|size 640x512"
  "gridsiege: title frame|-|gridsiege_screen title"
  "gridsiege: Enter starts a game|hold Return|gridsiege_screen playing"
  "gridsiege: Escape pauses|hold Escape|gridsiege_screen paused"
  "gridsiege: Escape ends the game|hold Escape|gridsiege_screen result"
  "gridsiege: Escape back to the title|hold Escape|gridsiege_screen title"
  "gridsiege: Escape on the title ends it with 0|hold Escape|exits 0"
  "gridsiege --version at a command prompt: its name and release, and 0|at_prompt gridsiege \"\$portable/Gridsiege/gridsiege.exe\" --version|exits 0 \"gridsiege $version\""
  "gridsiege with an unknown option at a command prompt: says so and ends with 2|at_prompt gridsiege \"\$portable/Gridsiege/gridsiege.exe\" --bogus|exits 2 'gridsiege: unknown option --bogus; --help lists the options'"
  "gridsiege with an unknown option and no console: says so in a message box and ends with 2|start gridsiege \"\$portable/Gridsiege/gridsiege.exe\" --bogus|exits 2 && [[ \$seen == *'message box answered'* ]]"
  "gridsiege --replay FILE: a corpus replay plays in the game's window|keep_kept && start gridsiege \"\$portable/Gridsiege/gridsiege.exe\" --replay \"\$(replay_copy gridsiege-newcomer.gsreplay)\"|size 640x512 && gridsiege_screen watching"
  "gridsiege --replay: Escape leaves it with 0, and the kept replays are as they were|hold Escape|exits 0 && kept_as_before"
  "glyphraid: drawing area 1008x710|start glyphraid \"\$portable/Glyphraid/glyphraid.exe\"|size 1008x710"
  "glyphraid: title frame|-|glyphraid_screen title"
  "glyphraid: Enter starts a game|hold Return|glyphraid_screen playing"
  "glyphraid: another window has the focus for 3 s: nothing moves, and the game goes on after|away_3s|goes_on"
  "glyphraid: Escape ends it with 0|hold Escape|exits 0"
  "glyphraid portable: .HS beside the program|-|score_in \"\$portable/Glyphraid/.HS\""
  "the portable programs registered no replay file type|-|registers_no_replays"
  "glyphraid installer /S: for everyone, into Program Files|timeout $limit wine \"$build/installers/glyphraid-setup-$version.exe\" /S|installed Glyphraid \"\$programs/Glyphraid\" HKLM && opens_replays Glyphraid \"\$programs/Glyphraid\" HKLM"
  "gridsiege installer /S /CurrentUser: for the player alone|timeout $limit wine \"$build/installers/gridsiege-setup-$version.exe\" /S /CurrentUser|installed Gridsiege \"\$mine/Gridsiege\" HKCU && opens_replays Gridsiege \"\$mine/Gridsiege\" HKCU"
  "installed glyphraid, which the player may not write beside: title frame|chmod -R a-w \"\$programs/Glyphraid\" && start glyphraid \"\$programs/Glyphraid/glyphraid.exe\"|size 1008x710 && glyphraid_screen title"
  "installed glyphraid: Enter starts, Escape ends it with 0|hold Return && poll 'glyphraid_screen playing' && hold Escape|exits 0"
  "installed glyphraid: .HS in the player's application data|-|score_in \"\$appdata/Roaming/glyphraid/.HS\""
  "installed glyphraid: a replay opened as Explorer opens it plays in the game's window|replay_copy glyphraid-flier.grreplay >/dev/null && start glyphraid \"\$portable/Wiederholungen/glyphraid-flier.grreplay\"|size 1008x710 && glyphraid_screen playing"
  "installed glyphraid's replay: Escape leaves it with 0|hold Escape|exits 0"
  "installed gridsiege, the program its Start-menu entry names: title frame|start gridsiege \"\$appdata/Roaming/Microsoft/Windows/Start Menu/Programs/Gridsiege.lnk\"|size 640x512 && gridsiege_screen title"
  "installed gridsiege: Escape on the title ends it with 0|hold Escape|exits 0"
  "glyphraid uninstaller /S: nothing left behind|chmod -R u+w \"\$programs/Glyphraid\" && uninstall Glyphraid HKLM|gone Glyphraid \"\$programs/Glyphraid\" HKLM"
  "gridsiege uninstaller /S: nothing left behind|uninstall Gridsiege HKCU|gone Gridsiege \"\$mine/Gridsiege\" HKCU"
  "the player's best score stays|-|score_in \"\$appdata/Roaming/glyphraid/.HS\""
  "glyphraid installer /S /CurrentUser: for the player alone, with no score yet|rm -f \"\$appdata/Roaming/glyphraid/.HS\" && timeout $limit wine \"$build/installers/glyphraid-setup-$version.exe\" /S /CurrentUser|installed Glyphraid \"\$mine/Glyphraid\" HKCU && opens_replays Glyphraid \"\$mine/Glyphraid\" HKCU"
  "the player's glyphraid, which may write beside itself: title frame|start glyphraid \"\$mine/Glyphraid/glyphraid.exe\"|size 1008x710 && glyphraid_screen title"
  "the player's glyphraid: Enter starts, Escape ends it with 0|hold Return && poll 'glyphraid_screen playing' && hold Escape|exits 0"
  "the player's glyphraid: .HS in the player's application data, none beside it|-|score_in \"\$appdata/Roaming/glyphraid/.HS\" \"\$mine/Glyphraid\""
  "the player's glyphraid uninstaller /S: nothing left behind|uninstall Glyphraid HKCU|gone Glyphraid \"\$mine/Glyphraid\" HKCU"
  "the player's best score stays after that uninstall too|-|score_in \"\$appdata/Roaming/glyphraid/.HS\" \"\$mine/Glyphraid\""
  "gridsiege installer /S /CurrentUser again, then another program takes .gsreplay|timeout $limit wine \"$build/installers/gridsiege-setup-$version.exe\" /S /CurrentUser && wine reg add 'HKCU\\Software\\Classes\\.gsreplay' /ve /d Other.Replay /f >/dev/null|installed Gridsiege \"\$mine/Gridsiege\" HKCU"
  "gridsiege uninstaller /S: its file class goes, and .gsreplay stays the other program's|uninstall Gridsiege HKCU|left_to Gridsiege HKCU Other.Replay"
  "portable glyphraid, a folder where its score goes: title frame|rm -f \"\$portable/Glyphraid/.HS\" && mkdir \"\$portable/Glyphraid/.HS\" && start glyphraid \"\$portable/Glyphraid/glyphraid.exe\"|size 1008x710 && glyphraid_screen title"
  "portable glyphraid: Escape ends it with 0, telling in a message box that the score was not kept|hold Escape|exits 0 && [[ \$seen == *'message box answered'* ]] && logged 'not saving .HS: a folder has its name'"
)
play_cases
