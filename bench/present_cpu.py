#!/usr/bin/python3
"""What a real window costs while a game is played: for each game, the game and a present-only
loop of the same window size (bench/bare_present.cpp, on the kit's own present path) run side by
side in a private X server, while xdotool plays the game (moving and firing all the time). After a
warm-up, each measurement window records, from outside:
  - each process's CPU share of one core: the run time of all its threads (/proc/PID/task/*/
    schedstat, in ns; if a thread ends inside a window, utime + stime of /proc/PID/stat instead,
    marked "~" in the table); of the game's, its sound thread's (mixing, decoding music: the bare
    loop plays no sound), and the ratio of the rest,
  - the frames each hands to its window per second, counted by the preload shim
    bench/present_counter.c,
  - the X server's CPU share (for both windows), for information;
and at the end the peak RSS (VmHWM) of both programs. Of the start of each it records the CPU time
used up to its first present (counted by the shim) and in the first 2 s after launch (start-up,
then the title, before any key), both including the child processes it has waited for. The game's
CPU over the bare loop's is what the game costs on top of presenting; the verdicts hold it against
a limit per game, and want the game at 60.0 frames per second.

usage: bench/present_cpu.py [-n WINDOWS] [-t SECONDS] [-u WARMUP] [-g GAME]... [BUILD_DIR]
  BUILD_DIR  the CMake build folder holding the games and the bench targets (default: build)
  -n         measurement windows per game (default 3)
  -t         seconds per window (default 10)
  -u         seconds of play before the first window (default 5)
  -g         gridsiege or glyphraid; repeat for both (default: both)
Needs Xvfb (Debian: xvfb) and xdotool. Needs no display: it starts its own X server.
Exit status: 0 all verdicts pass; 2 the measurement ran but a verdict fails; 1 the run failed
(something missing, a program died, a window never appeared).
"""

import getopt
import glob
import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

# Verdict limits: the game's CPU share at most this many times its bare loop's.
LIMIT = {"gridsiege": 1.5, "glyphraid": 2}
GAMES = {"gridsiege": ("Gridsiege", "640x512"), "glyphraid": ("Glyphraid", "1008x710")}
FPS_TARGET = 60
# "60.0 fps": the whole run's rate rounds to 60.0.
FPS_TOLERANCE = float(os.environ.get("FPS_TOLERANCE", "0.05"))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

tmp = None
started = []  # every process started here, ended on exit


class Stop(Exception):
    """The run failed: the message, and exit 1."""


def die(message):
    raise Stop(message)


def usage():
    text = __doc__[__doc__.index("usage:"):__doc__.index("Needs ")]
    sys.stderr.write(text)


def parse(argv):
    try:
        options, rest = getopt.getopt(argv, "n:t:u:g:h")
    except getopt.GetoptError as e:
        print("present_cpu: %s" % e, file=sys.stderr)
        usage()
        sys.exit(1)
    given = {"-n": "3", "-t": "10", "-u": "5"}
    games = []
    for option, value in options:
        if option == "-h":
            usage()
            sys.exit(0)
        if option == "-g":
            games.append(value)
        else:
            given[option] = value
    if len(rest) > 1:
        usage()
        sys.exit(1)
    for value in (given["-n"], given["-t"]):
        if not re.fullmatch(r"[1-9][0-9]*", value):
            die("-n and -t take a whole number above 0, not '%s'" % value)
    if not re.fullmatch(r"[0-9]+", given["-u"]):
        die("-u takes a whole number of seconds, not '%s'" % given["-u"])
    return (int(given["-n"]), int(given["-t"]), int(given["-u"]),
            games or ["gridsiege", "glyphraid"], rest)


# --- processes ----------------------------------------------------------------------------------

def alive(pid):
    """Running and not a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def program_ended(name, code, log):
    """Stops the run because the program `name` ended with code; shows its last output."""
    code = 128 - code if code < 0 else code
    lines = open(log, errors="replace").read().splitlines()[-5:] if os.path.exists(log) else []
    die("%s ended (exit status %d); the end of its output:\n%s" % (
        name, code, "\n".join("    " + line for line in lines)))


def start_xvfb(size):
    """A private X server that keeps its screen in a file (-fbdir), where the Gridsiege player
    looks for the result screen; waits up to 30 s for its display."""
    read_end, write_end = os.pipe()
    log = open(os.path.join(tmp, "xvfb.log"), "w")
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                             "-nolisten", "tcp", "-noreset", "-fbdir", tmp],
                            pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    started.append(proc)
    display, until = b"", time.monotonic() + 30
    while not display.endswith(b"\n") and time.monotonic() < until:
        ready, _, _ = select.select([read_end], [], [], 0.1)
        if ready:
            got = os.read(read_end, 64)
            if not got:
                break
            display += got
        elif proc.poll() is not None:
            break
    os.close(read_end)
    if not display.strip():
        die("Xvfb gave no display within 30 s; its output: " +
            open(os.path.join(tmp, "xvfb.log")).read())
    os.environ["DISPLAY"] = ":" + display.decode().strip()
    return proc


def start_program(name, exe, shim):
    """The program with the present counter, its sound mixed into the disk driver."""
    if not os.access(exe, os.X_OK):
        die("no program %s: build it first" % exe)
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE="/dev/null", PRESENT_COUNT_FILE=os.path.join(tmp, name + ".count"),
               LD_PRELOAD=shim)
    log = open(os.path.join(tmp, name + ".log"), "w")
    proc = subprocess.Popen([exe], env=env, stdout=log, stderr=log)
    started.append(proc)
    return proc


def stop_programs(*procs):
    for p in procs:
        if p.poll() is None:
            p.terminate()
    for p in procs:
        p.wait()
        started.remove(p)


def xdotool(*args, check=False):
    done = subprocess.run(["xdotool"] + [str(a) for a in args], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    if check and done.returncode:
        raise subprocess.CalledProcessError(done.returncode, "xdotool " + " ".join(map(str, args)))
    return done


def place_window(name, proc, log, pattern, x, y):
    """Waits for the visible window titled by the pattern and moves it to x, y; its id."""
    wid, until = "", time.monotonic() + 20
    while not wid and time.monotonic() < until:
        if not alive(proc.pid):
            program_ended(name, proc.wait(), log)
        wid = (xdotool("search", "--onlyvisible", "--name", pattern).stdout.split() or [""])[0]
        if not wid:
            time.sleep(0.1)
    if not wid:
        die("%s: no window titled '%s' appeared within 20 s" % (name, pattern))
    xdotool("windowmove", wid, x, y, check=True)
    for _ in range(50):
        geometry = " ".join(xdotool("getwindowgeometry", "--shell", wid).stdout.split()) + " "
        if "X=%d Y=%d " % (x, y) in geometry:
            return wid
        time.sleep(0.1)
    die("%s: its window did not move to %d, %d" % (name, x, y))


# --- the players: keys go to the focused game window until they are told to stop ---------------

class Stopped(Exception):
    """The player was told to stop."""


class Player(threading.Thread):
    """Plays in the background; ends after its current keys once `stopping` is set, or when
    xdotool fails (with `failed` and its lines)."""

    def __init__(self, play):
        super().__init__(daemon=True)
        self.play, self.stopping, self.failed, self.lines = play, threading.Event(), None, []

    def keys(self, *args):
        if self.stopping.is_set():
            raise Stopped
        done = xdotool(*args)
        if done.returncode:
            raise OSError("xdotool %s: exit status %d" % (" ".join(map(str, args)),
                                                          done.returncode))

    def tap(self, key):  # held over several frames
        self.keys("keydown", key, "sleep", "0.1", "keyup", key)

    def run(self):
        try:
            self.play(self)
        except Stopped:
            pass
        except Exception as e:  # the player's end is reported by the watch
            self.failed = str(e)
            self.lines.append(str(e))


class Framebuffer:
    """Xvfb's screen file: an XWD header, a colour map, then the pixels, 32 bits each."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            head = struct.unpack(">21I", f.read(84))
        header, bpp, self.stride, colours = head[0], head[11], head[12], head[19]
        if bpp != 32:
            die("unexpected X framebuffer: %d bits a pixel" % bpp)
        self.pixels = header + 12 * colours

    def rows(self, y, count):
        with open(self.path, "rb") as f:
            f.seek(self.pixels + y * self.stride)
            data = f.read(count * self.stride)
        width = self.stride // 4
        values = memoryview(data).cast("I")
        return [values[i * width:(i + 1) * width] for i in range(count)]


def lit(v):
    return (v >> 16) & 255 > 80 or (v >> 8) & 255 > 80 or v & 255 > 80


def gridsiege_result_shown(fb, game_x, game_y):
    """Gridsiege's result screen: its two banner rows of "=" (grid rows 15 and 25, columns
    10..52; cells 10 x 13 pixels from 6, 8) show one glyph 43 times over. The title's noise, the
    play field and the pause screen (banners in rows 15 and 17) never show both."""
    x0 = game_x + 106
    for row in (15, 25):
        cells = [""] * 43
        for line in fb.rows(game_y + 13 * row + 8, 12):
            for c in range(43):
                cells[c] += "".join("#" if lit(line[x0 + 10 * c + k]) else "." for k in range(8))
        count = {}
        for pattern in cells:
            if 4 <= pattern.count("#") <= 80:
                count[pattern] = count.get(pattern, 0) + 1
        if max(count.values(), default=0) < 30:
            return False
    return True


def play_gridsiege(fb):
    """Rolls the gun left and right and fires; every few seconds leaves a result screen for the
    title and holds Enter, which starts a game from the title and does nothing elsewhere."""
    def play(p):
        p.tap("Return")
        cycle = 0
        while True:
            key = random.choice(("Left", "Right"))
            p.keys("keydown", key, "sleep", "0.%d" % random.randint(1, 3), "keyup", key,
                   "key", "Control_L", "sleep", "0.05", "key", "Control_L")
            cycle += 1
            if cycle % 8:
                continue
            if gridsiege_result_shown(fb, 0, 0):
                p.lines.append("result screen: back to the title, a new game")
                p.keys("key", "Escape", "sleep", "0.3")
            p.tap("Return")
    return play


def play_glyphraid(fb):
    """Flies in all four directions with Space held (pressed anew each time, as a restart
    forgets the keys held); Enter now and then restarts after a crash and does nothing in play."""
    def play(p):
        p.tap("Return")
        cycle = 0
        while True:
            key = random.choice(("Left", "Right", "Up", "Down"))
            p.keys("keyup", "space", "keydown", "space", "keydown", key, "sleep",
                   "0.%d" % random.randint(2, 4), "keyup", key)
            cycle += 1
            if cycle % 6 == 0:
                p.tap("Return")
    return play


# --- measurement --------------------------------------------------------------------------------

def stat_fields(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return []
    return stat[stat.rindex(")") + 2:].split()


def cpu_total_ns(pid):
    """CPU time so far, from the clock ticks: all threads, ended ones too, and the children the
    process has waited for."""
    f = stat_fields(pid)
    ticks = sum(int(v) for v in f[11:15]) if len(f) > 14 else 0
    return ticks * 1000000000 // CLOCK_TICKS


def cpu_at_2s(pid, since):
    """In the background: the CPU time of pid when 2 s have passed since `since`."""
    result = {}

    def read():
        time.sleep(max(0, since + 2 - time.monotonic()))
        result["ns"] = cpu_total_ns(pid)
    job = threading.Thread(target=read, daemon=True)
    job.start()
    return job, result


def read_counts(path):
    """done, ns, begun, first (bench/present_counter.c)."""
    try:
        with open(path, "rb") as f:
            data = f.read(32)
    except OSError:
        return None
    return struct.unpack("=4Q", data) if len(data) == 32 else None


def first_present_ms(path):
    """The CPU time up to the first present, in ms (waits for it up to 20 s)."""
    counts = None
    for _ in range(200):
        counts = read_counts(path)
        if counts and counts[3] > 0:
            break
        time.sleep(0.1)
    return (counts[3] if counts else 0) // 1000000


class Sample:
    """Run time so far of a process: all its threads' in ns, SDL's sound thread's (mixing and
    decoding music) in ns, utime + stime in ticks, and the threads."""

    def __init__(self, pid):
        self.ns = self.sound = 0
        self.tids = set()
        for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
            task = os.path.dirname(path)
            try:
                with open(path) as f:
                    run = int(f.read().split()[0])
            except (OSError, IndexError, ValueError):
                continue
            self.ns += run
            self.tids.add(os.path.basename(task))
            try:
                with open(os.path.join(task, "comm")) as f:
                    name = f.read()
            except OSError:
                name = ""
            if name.startswith("SDLAudio"):
                self.sound += run
        f = stat_fields(pid)
        self.ticks = int(f[11]) + int(f[12]) if len(f) > 12 else 0


def cpu_between(a, b):
    """ns of CPU between two samples, and whether it comes from the clock ticks because a thread
    of the first has gone."""
    if a.tids - b.tids:
        return (b.ticks - a.ticks) * 1000000000 // CLOCK_TICKS, True
    return b.ns - a.ns, False


def sample_all(game, bare, xvfb, counts):
    """One moment of a window's edge: the time, the run times (read without a fork, so that they
    lie within a millisecond of the time), and the present count of each program with the time of
    its last present (read again while a present tears it)."""
    moment = time.monotonic_ns() // 1000
    cpu = [Sample(p.pid) for p in (game, bare, xvfb)]
    for _ in range(10):
        g, b = read_counts(counts[0]), read_counts(counts[1])
        if g and b and g[0] == g[2] and b[0] == b[2]:
            return moment, cpu, (g[0], g[1]), (b[0], b[1])
    die("cannot read the present counts: does the shim load?")


def watch_for(seconds, watched):
    """Sleeps while checking every second that all the programs still run."""
    until = time.monotonic() + seconds
    while True:
        for name, proc, log in watched:
            if isinstance(proc, Player):
                if not proc.is_alive():
                    with open(log, "a") as f:
                        f.write("\n".join(proc.lines) + "\n")
                    program_ended(name, 1, log)
            elif not alive(proc.pid):
                program_ended(name, proc.wait(), log)
        left = until - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 1))


def share(ns, us, rough=False):
    return "%s%.2f %%" % ("~" if rough else "", 100 * ns / (us * 1000))


def fps(frames, span):
    return frames * 1e9 / span if span > 0 else 0


def report(game, windows, rss, restarts, start):
    """The table, then the verdict as the last line."""
    title, size = GAMES[game]
    out = ["%s %s: CPU share of one core, frames per second, while playing" % (title, size),
           "%7s  %10s  %10s  %6s  %8s  %8s  %10s" % ("window", "game CPU", "bare CPU", "ratio",
                                                     "game fps", "bare fps", "Xvfb CPU")]

    def row(name, us, g, b, x, gfps, bfps):
        out.append("%7s  %10s  %10s  %6.2f  %8.2f  %8.2f  %10s" % (
            name, share(g[0], us, g[1]), share(b[0], us, b[1]),
            g[0] / b[0] if b[0] else float("inf"), gfps, bfps, share(x[0], us, x[1])))

    us = G = B = X = GF = GS = BF = BS = S = 0
    rough = False
    for w in windows:
        row(str(w["n"]), w["us"], w["game"], w["bare"], w["xvfb"], fps(*w["game_frames"]),
            fps(*w["bare_frames"]))
        rough = rough or w["game"][1] or w["bare"][1] or w["xvfb"][1]
        us += w["us"]
        G, B, X = G + w["game"][0], B + w["bare"][0], X + w["xvfb"][0]
        GF, GS = GF + w["game_frames"][0], GS + w["game_frames"][1]
        BF, BS = BF + w["bare_frames"][0], BS + w["bare_frames"][1]
        S += max(w["sound"], 0)
    game_fps, bare_fps = fps(GF, GS), fps(BF, BS)
    row("all", us, (G, False), (B, False), (X, False), game_fps, bare_fps)
    if rough:
        out.append("~ a thread of it ended inside the window: counted in clock ticks")
    if S > 0:
        out.append("game CPU, of it the sound thread (mixing, music): %s; the rest / bare loop: "
                   "%.2f" % (share(S, us), (G - S) / B))
    line = "peak RSS: game %.1f MB, bare loop %.1f MB" % (rss[0] / 1024, rss[1] / 1024)
    if restarts is not None:
        line += "; games ended and restarted: %d" % restarts
    out.append(line)
    out.append("CPU to the first frame: game %d ms, bare loop %d ms; in the first 2 s: game %d ms, "
               "bare loop %d ms" % start)
    if bare_fps < FPS_TARGET - FPS_TOLERANCE:
        out.append("note: the bare loop ran at %.2f fps, below %d" % (bare_fps, FPS_TARGET))
    ratio = G / B if B else float("inf")
    ok = ratio <= LIMIT[game] and abs(game_fps - FPS_TARGET) <= FPS_TOLERANCE
    out.append("%s: game/bare CPU %.2f (limit %s), %.2f fps (want %.1f): %s" % (
        title, ratio, "%g" % LIMIT[game], game_fps, FPS_TARGET, "pass" if ok else "FAIL"))
    return out


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return int(line.split()[1])
    return 0


def measure(game, build, shim, xvfb, fb, n_windows, seconds, warmup):
    title, size = GAMES[game]
    launched = time.monotonic()
    bare = start_program("bare", os.path.join(build, "bench", "bare_present_" + size), shim)
    bare_job, bare_start = cpu_at_2s(bare.pid, launched)
    place_window("bare_present", bare, os.path.join(tmp, "bare.log"), "^bare_present %s$" % size,
                 0, 768)
    bare_job.join()
    launched = time.monotonic()
    proc = start_program("game", os.path.join(build, game, game), shim)
    game_job, game_start = cpu_at_2s(proc.pid, launched)
    game_id = place_window(game, proc, os.path.join(tmp, "game.log"), "^%s$" % title, 0, 0)
    game_job.join()
    counts = (os.path.join(tmp, "game.count"), os.path.join(tmp, "bare.count"))
    start = (first_present_ms(counts[0]), first_present_ms(counts[1]),
             game_start["ns"] // 1000000, bare_start["ns"] // 1000000)
    try:
        subprocess.run(["xdotool", "windowfocus", "--sync", game_id], timeout=5, check=True,
                       stderr=subprocess.DEVNULL)
    except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
        die("%s: its window takes no focus" % game)

    player = Player((play_gridsiege if game == "gridsiege" else play_glyphraid)(fb))
    player.start()
    logs = os.path.join(tmp, "%s.log")
    watched = [(game, proc, logs % "game"), ("bare_present", bare, logs % "bare"),
               ("Xvfb", xvfb, logs % "xvfb"), ("the xdotool player", player, logs % "player")]
    watch_for(warmup, watched)
    windows = []
    for w in range(1, n_windows + 1):
        t0, cpu0, game0, bare0 = sample_all(proc, bare, xvfb, counts)
        watch_for(seconds, watched)
        t1, cpu1, game1, bare1 = sample_all(proc, bare, xvfb, counts)
        # For the game and the bare loop: frames, and ns from the last present before the window
        # to the last one in it.
        windows.append(dict(n=w, us=t1 - t0, game=cpu_between(cpu0[0], cpu1[0]),
                            bare=cpu_between(cpu0[1], cpu1[1]), xvfb=cpu_between(cpu0[2], cpu1[2]),
                            game_frames=(game1[0] - game0[0], game1[1] - game0[1]),
                            bare_frames=(bare1[0] - bare0[0], bare1[1] - bare0[1]),
                            sound=cpu1[0].sound - cpu0[0].sound))
    rss = (peak_rss_kb(proc.pid), peak_rss_kb(bare.pid))
    restarts = None
    if game == "gridsiege":
        restarts = sum("result screen" in line for line in player.lines)

    # The player ends after its current keys; then every key is let go, so that none stays held.
    player.stopping.set()
    player.join()
    stop_programs(proc, bare)
    xdotool("keyup", "Left", "Right", "Up", "Down", "space", "Control_L", "Return")
    print()
    return report(game, windows, rss, restarts, start)


def run(argv):
    global tmp
    n_windows, seconds, warmup, games, rest = parse(argv)
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = rest[0] if rest else "build"
    if not os.path.isdir(build) and not build.startswith("/"):
        build = os.path.join(repo, build)
    if not os.path.isdir(build):
        die("no build folder " + build)
    build = os.path.abspath(build)
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            die("%s is not installed (Debian: xvfb, xdotool)" % tool)
    shim = os.path.join(build, "bench", "libpresent_counter.so")
    if not os.path.isfile(shim):
        die("no %s: build the bench targets in %s first" % (shim, build))
    for game in games:
        if game not in GAMES:
            die("unknown game '%s' (gridsiege or glyphraid)" % game)
    tmp = tempfile.mkdtemp(prefix="present_cpu.",
                           dir="/dev/shm" if os.path.isdir("/dev/shm") else None)

    # The screen holds the game window above the bare loop's, so that neither hides the other.
    xvfb = start_xvfb("1024x1536")
    fb = Framebuffer(os.path.join(tmp, "Xvfb_screen0"))
    print("present_cpu: %d CPUs, Xvfb on %s, %d windows of %d s after %d s" % (
        len(os.sched_getaffinity(0)), os.environ["DISPLAY"], n_windows, seconds, warmup),
        flush=True)
    verdicts = []
    for game in games:
        out = measure(game, build, shim, xvfb, fb, n_windows, seconds, warmup)
        print("\n".join(out[:-1]), flush=True)
        verdicts.append(out[-1])
    print("\nverdicts:")
    for verdict in verdicts:
        print("  " + verdict)
    return 0 if all(v.endswith(": pass") for v in verdicts) else 2


def main():
    def stopped(signum, frame):
        sys.exit(1)
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, stopped)
    try:
        return run(sys.argv[1:])
    except Stop as e:
        print("present_cpu: %s" % e, file=sys.stderr)
        return 1
    finally:
        for p in started:
            if p.poll() is None:
                p.terminate()
        for p in started:
            p.wait()
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
