#!/usr/bin/env bash
# What a real window costs while a game is played: for each game, the game and a present-only loop
# of the same window size (bench/bare_present.cpp, on the kit's own present path) run side by side
# in a private X server, while xdotool plays the game (moving and firing all the time). After a
# warm-up, each measurement window records, from outside:
#   - each process's CPU share of one core: the run time of all its threads (/proc/PID/task/*/
#     schedstat, in ns; if a thread ends inside a window, utime + stime of /proc/PID/stat instead,
#     marked "~" in the table); of the game's, its sound thread's (mixing, decoding music: the
#     bare loop plays no sound), and the ratio of the rest,
#   - the frames each hands to its window per second, counted by the preload shim
#     bench/present_counter.c,
#   - the X server's CPU share (for both windows), for information;
# and at the end the peak RSS (VmHWM) of both programs. Of the start of each it records the CPU
# time used up to its first present (counted by the shim) and in the first 2 s after launch (start-
# up, then the title, before any key), both including the child processes it has waited for. The game's CPU over the bare loop's is what
# the game costs on top of presenting; the verdicts hold it against a limit per game, and want the
# game at 60.0 frames per second.
#
# usage: bench/present_cpu.sh [-n WINDOWS] [-t SECONDS] [-u WARMUP] [-g GAME]... [BUILD_DIR]
#   BUILD_DIR  the CMake build folder holding the games and the bench targets (default: build)
#   -n         measurement windows per game (default 3)
#   -t         seconds per window (default 10)
#   -u         seconds of play before the first window (default 5)
#   -g         gridsiege or glyphraid; repeat for both (default: both)
# Needs Xvfb (Debian: xvfb), xdotool, od and awk. Needs no display: it starts its own X server.
# Exit status: 0 all verdicts pass; 2 the measurement ran but a verdict fails; 1 the run failed
# (something missing, a program died, a window never appeared).
# shellcheck disable=SC2317  # the trap, the players and their helpers are called indirectly
set -euo pipefail

# Verdict limits: the game's CPU share at most this many times its bare loop's.
declare -A LIMIT=([gridsiege]=1.5 [glyphraid]=2)
FPS_TARGET=60
FPS_TOLERANCE=${FPS_TOLERANCE:-0.05}  # "60.0 fps": the whole run's rate rounds to 60.0

windows=3
seconds=10
warmup=5
games=()

usage() { sed -n '/^# usage:/,/^#   -g/s/^# \{0,1\}//p' "$0" >&2; }
die() {
    echo "present_cpu: $*" >&2
    exit 1
}

while getopts "n:t:u:g:h" opt; do
    case $opt in
        n) windows=$OPTARG ;;
        t) seconds=$OPTARG ;;
        u) warmup=$OPTARG ;;
        g) games+=("$OPTARG") ;;
        h) usage; exit 0 ;;
        *) usage; exit 1 ;;
    esac
done
shift $((OPTIND - 1))
(($# <= 1)) || { usage; exit 1; }
for value in "$windows" "$seconds"; do
    [[ $value =~ ^[1-9][0-9]*$ ]] || die "-n and -t take a whole number above 0, not '$value'"
done
[[ $warmup =~ ^[0-9]+$ ]] || die "-u takes a whole number of seconds, not '$warmup'"
((${#games[@]})) || games=(gridsiege glyphraid)

# The build folder, as given or else relative to the repository.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
[[ -d $build || $build == /* ]] || build=$repo/$build
[[ -d $build ]] || die "no build folder $build"
build=$(cd "$build" && pwd)

for tool in Xvfb xdotool od awk; do
    command -v "$tool" >/dev/null || die "$tool is not installed (Debian: xvfb, xdotool)"
done
shim=$build/bench/libpresent_counter.so
[[ -f $shim ]] || die "no $shim: build the bench targets in $build first"
clock_ticks=$(getconf CLK_TCK)

# --- processes: every one started here is ended on exit ---------------------------------------

tmp=$(mktemp -d /dev/shm/present_cpu.XXXXXX 2>/dev/null || mktemp -d)
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

alive() {  # pid: running and not a zombie
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# Stops the script because the program `name` (pid) ended; shows how and its last output.
program_ended() {  # name pid log
    local status=0
    wait "$2" 2>/dev/null || status=$?
    echo "present_cpu: $1 ended (exit status $status); the end of its output:" >&2
    tail -n 5 "$3" | sed 's/^/    /' >&2
    exit 1
}

# A private X server that keeps its screen in a file (-fbdir), where the Gridsiege player looks for the result screen. The screen holds the game
# window above the bare loop's, so that neither hides the other.
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
start_xvfb "$tmp" 1024x1536 -fbdir "$tmp" ||
    die "Xvfb gave no display within 30 s; its output: $(cat "$tmp/xvfb.log")"
started+=("$xvfb_pid")

# The framebuffer file: an XWD header, a colour map, then the pixels, 32 bits each.
fb=$tmp/Xvfb_screen0
read -r fb_header _ _ _ _ _ _ _ _ _ _ fb_bpp fb_stride _ _ _ _ _ _ fb_colors _ \
    < <(od -An -v -tu4 --endian=big -N 84 -w84 "$fb")
((fb_bpp == 32)) || die "unexpected X framebuffer: $fb_bpp bits a pixel"
fb_pixels=$((fb_header + 12 * fb_colors))

# Starts program `name` with the present counter and the sound mixed into the disk driver.
start_program() {  # name exe; sets REPLY to its pid
    [[ -x $2 ]] || die "no program $2: build it in $build first"
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        PRESENT_COUNT_FILE="$tmp/$1.count" LD_PRELOAD="$shim" "$2" >"$tmp/$1.log" 2>&1 &
    REPLY=$!
    started+=("$REPLY")
}

# Ends the programs started here with these pids, and waits for them.
stop_programs() {  # pid...
    local pid kept=()
    kill "$@" 2>/dev/null || true
    for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do [[ " $* " == *" $pid "* ]] || kept+=("$pid"); done
    started=("${kept[@]}")
}

# Waits for the visible window titled by the pattern and moves it to x, y.
place_window() {  # name pid log title-pattern x y; sets REPLY to the window id
    local name=$1 pid=$2 log=$3 pattern=$4 x=$5 y=$6 id="" i geometry=""
    local until=$((${EPOCHREALTIME/./} + 20000000))
    while [[ -z $id ]] && ((${EPOCHREALTIME/./} < until)); do
        alive "$pid" || program_ended "$name" "$pid" "$log"
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1) || true
        [[ $id ]] || sleep 0.1
    done
    [[ $id ]] || die "$name: no window titled '$pattern' appeared within 20 s"
    xdotool windowmove "$id" "$x" "$y"
    for ((i = 0; i < 50; i++)); do
        geometry=$(xdotool getwindowgeometry --shell "$id" | tr '\n' ' ')
        [[ $geometry == *"X=$x Y=$y "* ]] && break
        sleep 0.1
    done
    [[ $geometry == *"X=$x Y=$y "* ]] || die "$name: its window did not move to $x, $y"
    REPLY=$id
}

# --- the players: run in the background until ended; keys go to the focused game window -------

tap() { xdotool keydown "$1" sleep 0.1 keyup "$1"; }  # held over several frames

# Gridsiege's result screen, read from the framebuffer: its two banner rows of "=" (grid rows 15
# and 25, columns 10..52; cells 10 x 13 pixels from 6, 8) show one glyph 43 times over. The
# title's noise, the play field and the pause screen (banners in rows 15 and 17) never show both.
gridsiege_result_shown() {
    local row
    for row in 15 25; do
        od -An -v -tu4 -w"$fb_stride" -N $((12 * fb_stride)) \
            -j $((fb_pixels + (game_y + 13 * row + 8) * fb_stride)) "$fb"
    done | awk -v x0=$((game_x + 106)) '
        function lit(v) { return int(v / 65536) % 256 > 80 || int(v / 256) % 256 > 80 || v % 256 > 80 }
        {
            for (c = 0; c < 43; c++)
                for (k = 0; k < 8; k++) cell[c] = cell[c] (lit($(x0 + 10 * c + k + 1)) ? "#" : ".")
            if (NR % 12) next
            best = 0
            split("", count)
            for (c = 0; c < 43; c++) {
                pattern = cell[c]
                dots = gsub(/#/, "#", pattern)
                if (dots >= 4 && dots <= 80 && ++count[pattern] > best) best = count[pattern]
                cell[c] = ""
            }
            if (best < 30) missing = 1
        }
        END { exit missing }'
}

# Rolls the gun left and right and fires; every few seconds leaves a result screen for the title
# and holds Enter, which starts a game from the title and does nothing elsewhere.
play_gridsiege() {
    local cycle=0 keys=(Left Right) key
    trap 'exit 0' TERM
    tap Return
    while :; do
        key=${keys[RANDOM % 2]}
        xdotool keydown "$key" sleep "0.$((RANDOM % 3 + 1))" keyup "$key" \
            key Control_L sleep 0.05 key Control_L
        cycle=$((cycle + 1))
        ((cycle % 8 == 0)) || continue
        if gridsiege_result_shown; then
            echo "result screen: back to the title, a new game"
            xdotool key Escape sleep 0.3
        fi
        tap Return
    done
}

# Flies in all four directions with Space held (pressed anew each time, as a restart forgets the
# keys held); Enter now and then restarts after a crash and does nothing during play.
play_glyphraid() {
    local cycle=0 keys=(Left Right Up Down) key
    trap 'exit 0' TERM
    tap Return
    while :; do
        key=${keys[RANDOM % 4]}
        xdotool keyup space keydown space keydown "$key" sleep "0.$((RANDOM % 3 + 2))" keyup "$key"
        cycle=$((cycle + 1))
        ((cycle % 6)) || tap Return
    done
}

# --- start-up ------------------------------------------------------------------------------------

# CPU time of process pid so far in ns, in clock ticks: all its threads, those that have ended
# too, and the children it has waited for.
cpu_total_ns() {  # pid
    local stat fields
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || stat=""
    read -ra fields <<<"${stat##*) }"
    echo $(((fields[11] + fields[12] + fields[13] + fields[14]) * 1000000000 / clock_ticks))
}

# In the background: the CPU time of pid when 2 s have passed since `since` (µs), into file.
cpu_at_2s() {  # pid since file
    local left=$(($2 + 2000000 - ${EPOCHREALTIME/./}))
    ((left <= 0)) || sleep "$((left / 1000000)).$(printf %06d $((left % 1000000)))"
    cpu_total_ns "$1" >"$3"
}

# The CPU time up to the first present, from the shim's file, in ms (waits for it up to 20 s).
first_present_ms() {  # count-file
    local fields=() i
    for ((i = 0; i < 200; i++)); do
        read -ra fields < <(od -An -v -tu8 -w32 "$1")
        ((${fields[3]:-0} > 0)) && break
        sleep 0.1
    done
    echo $((${fields[3]:-0} / 1000000))
}

# --- measurement --------------------------------------------------------------------------------

declare -A cpu_ns cpu_ticks cpu_tids cpu_sound
# Run time so far of the process pid under `key`: all its threads' in ns, SDL's sound thread's
# (mixing and decoding music) in ns, and utime + stime.
sample_cpu() {  # key pid
    local file time sum=0 sound=0 tids=" " stat fields name
    for file in /proc/"$2"/task/*/schedstat; do
        { read -r time _ <"$file"; } 2>/dev/null || continue
        sum=$((sum + time))
        file=${file%/schedstat}
        tids+="${file##*/} "
        { read -r name <"$file/comm"; } 2>/dev/null || name=""
        [[ $name != SDLAudio* ]] || sound=$((sound + time))
    done
    cpu_sound[$1]=$sound
    { read -r stat <"/proc/$2/stat"; } 2>/dev/null || stat=""
    read -ra fields <<<"${stat##*) }"
    cpu_ns[$1]=$sum
    cpu_ticks[$1]=$((${fields[11]:-0} + ${fields[12]:-0}))
    cpu_tids[$1]=$tids
}

# ns of CPU between samples `from` and `to`; "~" before it when it comes from the clock ticks
# because a thread of `from` has gone.
cpu_between() {  # from to
    local tid
    for tid in ${cpu_tids[$1]}; do
        if [[ ${cpu_tids[$2]} != *" $tid "* ]]; then
            echo "~$(((cpu_ticks[$2] - cpu_ticks[$1]) * 1000000000 / clock_ticks))"
            return
        fi
    done
    echo $((cpu_ns[$2] - cpu_ns[$1]))
}

# One moment of a window's edge under `key`: the time, the run times (read without a fork, so
# that they lie within a millisecond of the time), and the present count of each program with
# the time of its last present (bench/present_counter.c; read again while a present tears it).
declare -A moment_us presents present_ns
sample_all() {  # key
    local i counts=()
    moment_us[$1]=${EPOCHREALTIME/./}
    sample_cpu "game$1" "$game_pid"
    sample_cpu "bare$1" "$bare_pid"
    sample_cpu "xvfb$1" "$xvfb_pid"
    for ((i = 0; i < 10; i++)); do
        read -ra counts < <(od -An -v -tu8 -w64 "$tmp/game.count" "$tmp/bare.count")
        ((${#counts[@]} == 8 && counts[0] == counts[2] && counts[4] == counts[6])) && break
    done
    ((i < 10)) || die "cannot read the present counts: does $shim load?"
    presents[game$1]=${counts[0]} present_ns[game$1]=${counts[1]}
    presents[bare$1]=${counts[4]} present_ns[bare$1]=${counts[5]}
}

# Sleeps while checking every second that all the programs still run.
watch_for() {  # seconds
    local until=$((${EPOCHREALTIME/./} + $1 * 1000000)) left
    while :; do
        alive "$game_pid" || program_ended "$game" "$game_pid" "$tmp/game.log"
        alive "$bare_pid" || program_ended "bare_present" "$bare_pid" "$tmp/bare.log"
        alive "$xvfb_pid" || program_ended Xvfb "$xvfb_pid" "$tmp/xvfb.log"
        alive "$player_pid" || program_ended "the xdotool player" "$player_pid" "$tmp/player.log"
        left=$((until - ${EPOCHREALTIME/./}))
        ((left > 0)) || return 0
        if ((left < 1000000)); then sleep "0.$(printf %06d "$left")"; else sleep 1; fi
    done
}

echo "present_cpu: $(nproc) CPUs, Xvfb on $DISPLAY, $windows windows of $seconds s after $warmup s"
verdicts=()
status=0
for game in "${games[@]}"; do
    case $game in
        gridsiege) title=Gridsiege size=640x512 ;;
        glyphraid) title=Glyphraid size=1008x710 ;;
        *) die "unknown game '$game' (gridsiege or glyphraid)" ;;
    esac
    # The shim writes the counts under the names given here.
    launched=${EPOCHREALTIME/./}
    start_program bare "$build/bench/bare_present_$size"
    bare_pid=$REPLY
    # Short jobs, waited for below (they end by themselves within 2 s if the script stops).
    cpu_at_2s "$bare_pid" "$launched" "$tmp/bare.start" &
    bare_start_job=$!
    place_window bare_present "$bare_pid" "$tmp/bare.log" "^bare_present $size\$" 0 768
    wait "$bare_start_job" || die "bare_present: its start-up CPU was not read"
    launched=${EPOCHREALTIME/./}
    start_program game "$build/$game/$game"
    game_pid=$REPLY
    cpu_at_2s "$game_pid" "$launched" "$tmp/game.start" &
    game_start_job=$!
    place_window "$game" "$game_pid" "$tmp/game.log" "^$title\$" 0 0
    game_id=$REPLY
    game_x=0 game_y=0
    wait "$game_start_job" || die "$game: its start-up CPU was not read"
    game_first=$(first_present_ms "$tmp/game.count") bare_first=$(first_present_ms "$tmp/bare.count")
    game_2s=$(($(cat "$tmp/game.start") / 1000000)) bare_2s=$(($(cat "$tmp/bare.start") / 1000000))
    timeout 5 xdotool windowfocus --sync "$game_id" || die "$game: its window takes no focus"

    "play_$game" >"$tmp/player.log" 2>&1 &
    player_pid=$!
    started+=("$player_pid")
    watch_for "$warmup"

    : >"$tmp/windows"
    for ((w = 1; w <= windows; w++)); do
        sample_all 0
        watch_for "$seconds"
        sample_all 1
        # window, its µs, CPU ns of game, bare loop and X server, then for the game and the bare
        # loop: frames, and ns from the last present before the window to the last one in it;
        # last the ns of the game's sound thread.
        echo "$w $((moment_us[1] - moment_us[0])) $(cpu_between game0 game1)" \
            "$(cpu_between bare0 bare1) $(cpu_between xvfb0 xvfb1)" \
            "$((presents[game1] - presents[game0])) $((present_ns[game1] - present_ns[game0]))" \
            "$((presents[bare1] - presents[bare0])) $((present_ns[bare1] - present_ns[bare0]))" \
            "$((cpu_sound[game1] - cpu_sound[game0]))" >>"$tmp/windows"
    done
    game_rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$game_pid/status")
    bare_rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$bare_pid/status")
    restarts=""
    [[ $game != gridsiege ]] || restarts=$(grep -c "result screen" "$tmp/player.log" || true)

    # The player ends after its current keys; then every key is let go, so that none stays held.
    stop_programs "$player_pid"
    stop_programs "$game_pid" "$bare_pid"
    xdotool keyup Left Right Up Down space Control_L Return

    echo
    verdict=$(awk -v title="$title" -v size="$size" -v limit="${LIMIT[$game]}" \
        -v game_rss="$game_rss" -v bare_rss="$bare_rss" -v restarts="$restarts" \
        -v start="$game_first $bare_first $game_2s $bare_2s" \
        -v target="$FPS_TARGET" -v tolerance="$FPS_TOLERANCE" '
        # A CPU share of one core from ns over us; "~" first when the ns were counted in clock
        # ticks (the field starts with "~"), which also marks the whole run.
        function share(field, us) {
            mark = sub(/^~/, "", field) ? "~" : ""
            if (mark != "") rough = 1
            return sprintf("%s%.2f %%", mark, 100 * field / (us * 1000))
        }
        function fps(frames, span) { return span > 0 ? frames * 1e9 / span : 0 }
        function row(name, us, g, b, x, gfps, bfps) {
            printf "%7s  %10s  %10s  %6.2f  %8.2f  %8.2f  %10s\n", name, share(g, us), share(b, us),
                   value(g) / value(b), gfps, bfps, share(x, us)
        }
        function value(field) { sub(/^~/, "", field); return field }
        BEGIN {
            printf "%s %s: CPU share of one core, frames per second, while playing\n", title, size
            printf "%7s  %10s  %10s  %6s  %8s  %8s  %10s\n", "window", "game CPU", "bare CPU",
                   "ratio", "game fps", "bare fps", "Xvfb CPU"
        }
        {
            row($1, $2, $3, $4, $5, fps($6, $7), fps($8, $9))
            us += $2; G += value($3); B += value($4); X += value($5)
            GF += $6; GS += $7; BF += $8; BS += $9; S += $10 > 0 ? $10 : 0
        }
        END {
            game_fps = fps(GF, GS); bare_fps = fps(BF, BS)
            row("all", us, G, B, X, game_fps, bare_fps)
            if (rough) print "~ a thread of it ended inside the window: counted in clock ticks"
            if (S > 0)
                printf "game CPU, of it the sound thread (mixing, music): %s; the rest / bare " \
                       "loop: %.2f\n", share(S, us), (G - S) / B
            printf "peak RSS: game %.1f MB, bare loop %.1f MB", game_rss / 1024, bare_rss / 1024
            if (restarts != "") printf "; games ended and restarted: %d", restarts
            printf "\n"
            split(start, s, " ")
            printf "CPU to the first frame: game %d ms, bare loop %d ms; " \
                   "in the first 2 s: game %d ms, bare loop %d ms\n", s[1], s[2], s[3], s[4]
            if (bare_fps < target - tolerance)
                printf "note: the bare loop ran at %.2f fps, below %d\n", bare_fps, target
            ratio = G / B
            ok = ratio <= limit && game_fps >= target - tolerance && game_fps <= target + tolerance
            # The last line is the verdict, read by the script.
            printf "%s: game/bare CPU %.2f (limit %s), %.2f fps (want %.1f): %s\n", title,
                   ratio, limit, game_fps, target, ok ? "pass" : "FAIL"
        }' "$tmp/windows")
    echo "$verdict" | sed '$d'
    verdicts+=("$(echo "$verdict" | tail -n 1)")
done

echo
echo "verdicts:"
for verdict in "${verdicts[@]}"; do
    echo "  $verdict"
    [[ $verdict == *": pass" ]] || status=2
done
exit "$status"
