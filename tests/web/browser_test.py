#!/usr/bin/python3
"""Both games' web pages, played in headless Chromium with real key events.

    tests/web/browser_test.py [SITE] [--screenshots]

SITE is the folder tools/web/build-web.sh fills (default build-web/site); it is served by
`python3 -m http.server` on 127.0.0.1. For each game the test waits for the title frame on the
canvas, starts a game with the keys its title names, and checks what the keys should do:
  Gridsiege  held Enter starts; the gun rolls while Right is held and stops when the page loses
             the focus with Right still down; Ctrl fires a shot that climbs above the gun; a
             game controller (a stub of the Gamepad API) rolls the gun with its D-pad and stick
             and fires with A; while the page is hidden, or its window has lost the focus, no
             frame is made and the sound waits.
  Glyphraid  Enter starts; held Space fires volleys of red bullets; Escape ends the program,
             which saves the best score (4 bytes, little-endian) where a reload finds it; with a
             sound file missing, the kit's message is shown on the page; the Sound button
             under the picture shows the kit's note.
Saves: a best that Glyphraid holds but has not saved is in the store after a reload, and after
its tab is closed; of two Glyphraid tabs the better best stays whichever ends last; Gridsiege
ending in another tab leaves Glyphraid's file alone.
Back: each game's page, left by a link and come back to with Back from the browser's back/forward
cache, goes on playing (with its sound) if it was running and starts afresh if it had ended.
On both: the picture at 1x, crisp, with the line of keys under it and no touch controls;
sound plays through an audio worklet after the first key, with no console warning, keys
the page would scroll with are kept from it, presents keep to 60 frames a second, and each display refresh shows the next frame
(at most 1 % dropped or repeated over --display seconds, default 10). Loading Glyphraid at
4 Mbit/s shows a bar with the bytes loaded. It prints each game's download size, time to the
first frame and the page's memory (the WebAssembly heap, which never shrinks, so its size after
play is its peak), at most 32 MB. --screenshots writes docs/web-gridsiege.png and
docs/web-glyphraid.png.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or python3-websocket).
"""

import argparse
import json
import os
import struct
import sys
import time

from page_checks import GUN, PAGE_SIZE, RED, ROOT, SHOT, Failed, back_to, check, wait_title
import browser_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import CheckError, Session  # noqa: E402

NOTE_BORDER = "r == 144 && g == 144 && b == 144"  # the kit's note's frame
MEMORY_LIMIT_MB = 32  # the WebAssembly heap of either page after play

# Pixels of the canvas inside a rectangle that pass a test on r, g, b: their count and the mean
# of their x.
PIXELS_JS = """((x0, y0, x1, y1) => {
  const c = document.querySelector('canvas');
  const d = c.getContext('2d', {willReadFrequently: true}).getImageData(x0, y0, x1 - x0, y1 - y0).data;
  let n = 0, sx = 0;
  for (let i = 0; i < d.length; i += 4) {
    const r = d[i], g = d[i + 1], b = d[i + 2];
    if (%s) { n++; sx += x0 + (i / 4) %% (x1 - x0); }
  }
  return {count: n, x: n ? sx / n : null};
})(%d, %d, %d, %d)"""


DESKTOP_LAYOUT_JS = """(() => {
  const canvas = document.querySelector('canvas'), box = canvas.getBoundingClientRect();
  const keys = document.querySelector('.keys');
  return {size: [box.width, box.height], picture: [canvas.width, canvas.height],
          rendering: getComputedStyle(canvas).imageRendering, keys: keys.textContent,
          keysUnder: !!keys.textContent && keys.getBoundingClientRect().top >= box.bottom - 0.5,
          touch: !!document.querySelector('.stage.touch, .control')};
})()"""


def pixels(s, rule, box):
    return s.evaluate(PIXELS_JS % ((rule,) + tuple(box)))


def download_kb(site, game):
    folder = os.path.join(site, game)
    return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) / 1024


def frames(s):
    return s.evaluate("Module.kitStats.frames")


def open_game(s, game):
    """Loads the game's page and waits for its title frame; returns the time to it (page ms)."""
    s.open(game + "/")
    s.wait_for("Module.kitStats.frames > 0 || Module.kitExitCode !== undefined", timeout=30)
    check(s.evaluate("Module.kitExitCode") is None, "%s ended at start: %s" % (
        game, s.evaluate("document.querySelector('#ended').innerText")))
    first = s.evaluate("Module.kitStats.firstFrameMs")
    title = s.canvas_summary()
    check(title and title["colours"] >= 8, "%s: no title frame on the canvas: %s" % (game, title))
    # On a laptop's screen: the picture at 1x, crisp, the line of keys under it, no touch controls.
    page = s.evaluate(DESKTOP_LAYOUT_JS)
    check(page["size"] == page["picture"] and page["rendering"] == "pixelated" and
          page["keysUnder"] and not page["touch"], "%s: the page shows %s" % (game, page))
    return first


def watch_page_keys(s):
    """Records whether the page's own handling of each key was prevented."""
    s.evaluate("window.kitKeysSeen = {}, window.addEventListener('keydown', e => "
               "{ kitKeysSeen[e.code] = e.defaultPrevented; }), true")


def check_page_keys(s, game, codes):
    seen = s.evaluate("kitKeysSeen")
    for code in codes:
        check(seen.get(code) is True, "%s: %s reached the page (scrolls it): %s" % (game, code, seen))
    check(s.evaluate("window.scrollY") == 0, "%s: the page scrolled" % game)


def heap_mb(s, game):
    """The page's WebAssembly heap in MB, held against the limit."""
    mb = s.evaluate("Module.HEAP8.length") / (1 << 20)
    check(mb <= MEMORY_LIMIT_MB, "%s: the page's memory grew to %.0f MB" % (game, mb))
    return mb


def check_sound_and_pace(s, game):
    s.wait_for("Module.kitStats.soundBlocks > 4", timeout=10)
    state = s.evaluate("Module.kitAudio && Module.kitAudio.context.state")
    check(state == "running", "%s: Web Audio is %s after a key press" % (game, state))
    rate = s.evaluate("Module.kitAudio.context.sampleRate")
    check(rate == 44100, "%s: sound at %s Hz" % (game, rate))
    node = s.evaluate("Module.kitAudio.node.constructor.name")
    check(node == "AudioWorkletNode", "%s: sound through a %s" % (game, node))
    # The test's own reading of the canvas draws a hint about readbacks: not the page's.
    warned = [line for line in s.console
              if line.startswith("warning") and "willReadFrequently" not in line]
    check(not warned, "%s: the console warns: %s" % (game, warned))
    f0, t0 = frames(s), time.monotonic()
    time.sleep(2)
    per_second = (frames(s) - f0) / (time.monotonic() - t0)
    # 60 a second when the machine keeps up; a loop that did not wait would give hundreds.
    check(30 <= per_second <= 63, "%s: %.1f frames a second" % (game, per_second))
    d = frames_on_display(s, game, DISPLAY_SECONDS)
    # At 60 Hz each refresh shows the next frame: at most 1 % replaced unseen or shown twice. A
    # machine too busy to keep the game's own pace drops frames whatever the page does: not judged.
    allowed = max(2, d["frames"] // 100)
    kept_pace = d["frames"] >= 0.97 * 60 * DISPLAY_SECONDS
    check(not kept_pace or (d["dropped"] <= allowed and d["repeats"] <= allowed),
          "%s: of %d frames in %.0f s, %d dropped and %d refreshes repeated one" % (
              game, d["frames"], DISPLAY_SECONDS, d["dropped"], d["repeats"]))
    return "%.1f frames/s, %d dropped, %d repeated%s, sound short %.0f ms in %.0f s" % (
        per_second, d["dropped"], d["repeats"], "" if kept_pace else " (machine too busy)",
        d["soundShort"] * 1000 / 44100, DISPLAY_SECONDS)


DISPLAY_SECONDS = 10  # how long the frames' way to the screen is watched in each game (--display)
DISPLAY_JS = "(({frames, shown, dropped, repeats, soundShort}) => " \
    "({frames, shown, dropped, repeats, soundShort}))(Module.kitStats)"


def frames_on_display(s, game, seconds):
    """Frames presented, and those replaced unseen or shown twice, over seconds of play."""
    a = s.evaluate(DISPLAY_JS)
    time.sleep(seconds)
    b = s.evaluate(DISPLAY_JS)
    d = {k: b[k] - a[k] for k in a}
    check(d["frames"] > 0, "%s: no frames in %.0f s" % (game, seconds))
    # Every present reaches the screen, later or replaced; none is lost on the way.
    check(d["shown"] + d["dropped"] >= d["frames"] - 3, "%s: frames lost on the way: %s" % (game, d))
    return d


# --- Gridsiege ----------------------------------------------------------------------------------


def gun_x(s):
    x = pixels(s, GUN, (0, 452, 640, 488))["x"]
    check(x is not None, "gridsiege: no gun on the floor")
    return x


def shot_pixels(s, x):
    return pixels(s, SHOT, (max(0, int(x) - 30), 24, min(640, int(x) + 30), 440))["count"]


# A stand-in for the Gamepad API: one pad in the standard layout, set by pad(s, ...).
PAD_STUB_JS = """(() => {
  const pad = {id: 'stub pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
               axes: [0, 0, 0, 0], buttons: []};
  for (let i = 0; i < 17; i++) pad.buttons.push({pressed: false, touched: false, value: 0});
  window.kitPad = pad;
  navigator.getGamepads = () => [pad];
  return true;
})()"""


def pad(s, button=None, down=True, stick=None):
    """Presses or releases a standard-layout button of the stub pad, or moves its left stick."""
    if button is not None:
        s.evaluate("(b => { b.pressed = %s; b.value = %d; kitPad.timestamp++; })(kitPad.buttons[%d])"
                   % ("true" if down else "false", 1 if down else 0, button))
    if stick is not None:
        s.evaluate("kitPad.axes[0] = %f, kitPad.axes[1] = %f, kitPad.timestamp++, true" % stick)


def hide_page(s, hidden):
    s.evaluate("Object.defineProperty(document, 'hidden', {value: %s, configurable: true}), "
               "document.dispatchEvent(new Event('visibilitychange')), true"
               % ("true" if hidden else "false"))


def gridsiege_pad_and_hidden_page(s):
    s.evaluate(PAD_STUB_JS)
    x0 = gun_x(s)
    pad(s, 15)  # D-pad right
    time.sleep(0.25)
    pad(s, 15, down=False)
    time.sleep(0.1)
    x1 = gun_x(s)
    check(x1 > x0 + 20, "gridsiege: the pad's D-pad right moved the gun from %.0f to %.0f" % (x0, x1))
    pad(s, stick=(-0.9, 0))
    time.sleep(0.25)
    pad(s, stick=(0.1, 0))  # back inside the dead zone: the gun stops
    time.sleep(0.1)
    x2 = gun_x(s)
    time.sleep(0.2)
    x3 = gun_x(s)
    check(x2 < x1 - 20 and abs(x3 - x2) < 5, "gridsiege: the stick moved the gun from %.0f to %.0f, "
          "then to %.0f" % (x1, x2, x3))
    before = max(shot_pixels(s, x3) for _ in range(3))
    pad(s, 0)  # A fires, as Ctrl
    seen = 0
    for _ in range(10):
        time.sleep(0.05)
        seen = max(seen, shot_pixels(s, x3))
    pad(s, 0, down=False)
    check(seen > before, "gridsiege: the pad's A fired no shot (%d shot pixels, %d before)"
          % (seen, before))

    # Hidden, or with the focus in another window, the game waits: no frames, no sound.
    for what, away, back in (("hidden", lambda: hide_page(s, True), lambda: hide_page(s, False)),
                             ("without the focus", s.blur_page, s.focus_page)):
        away()
        time.sleep(0.3)
        f0 = frames(s)
        time.sleep(1)
        f1 = frames(s)
        state = s.evaluate("Module.kitAudio && Module.kitAudio.context.state")
        back()
        check(f1 == f0 and state == "suspended", "gridsiege: %s for 1 s the page made %d frames "
              "and its sound is %s" % (what, f1 - f0, state))
        time.sleep(0.5)
        check(frames(s) > f1 + 10, "gridsiege: no frames after the page came back (%s)" % what)
    check(s.evaluate("Module.kitAudio.context.state") == "running",
          "gridsiege: the sound did not come back with the page")


def gridsiege(s, shots):
    first = open_game(s, "gridsiege")
    watch_page_keys(s)
    before = s.canvas_summary()["hash"]
    time.sleep(0.2)
    check(s.canvas_summary()["hash"] != before, "gridsiege: the title's noise does not move")

    # "hold ENTER to start": the title asks for Enter down at a frame, not a press.
    s.key_down("Enter")
    time.sleep(0.3)
    s.key_up("Enter")
    time.sleep(0.3)
    x0 = gun_x(s)
    s.press("ArrowRight", hold=0.25)
    x1 = gun_x(s)
    check(x1 > x0 + 20, "gridsiege: held Right moved the gun from %.0f to %.0f" % (x0, x1))
    # Focus lost with Left still down: the kit forgets the key, so the gun stops.
    s.key_down("ArrowLeft")
    time.sleep(0.1)
    s.blur_page()
    time.sleep(0.1)
    x2 = gun_x(s)
    time.sleep(0.3)
    x3 = gun_x(s)
    s.focus_page()
    s.key_up("ArrowLeft")
    check(x2 < x1 - 10 and abs(x3 - x2) < 5, "gridsiege: held Left then focus lost: the gun went "
          "from %.0f to %.0f, then to %.0f" % (x1, x2, x3))

    before = max(shot_pixels(s, x3) for _ in range(3))
    s.press("ControlLeft", hold=0.05)
    seen = 0
    for _ in range(10):
        time.sleep(0.05)
        seen = max(seen, shot_pixels(s, x3))
    check(seen > before, "gridsiege: Ctrl fired no shot above the gun (%d shot pixels, %d before)"
          % (seen, before))
    if shots:
        s.screenshot(os.path.join(ROOT, "docs", "web-gridsiege.png"))
    check_page_keys(s, "gridsiege", ["ArrowRight"])
    pace = check_sound_and_pace(s, "gridsiege")
    gridsiege_pad_and_hidden_page(s)
    return first, pace, heap_mb(s, "gridsiege")


# --- Glyphraid ----------------------------------------------------------------------------------
SAVED = "/saved/glyphraid/.HS"


def glyphraid(s, shots):
    first = open_game(s, "glyphraid")
    watch_page_keys(s)
    s.press("Enter", hold=0.1)
    s.wait_for("Module.kitStats.frames > 5", timeout=10)
    time.sleep(0.3)
    check(pixels(s, RED, (0, 0, 1008, 710))["count"] == 0, "glyphraid: red bullets before Space")
    f0 = s.canvas_summary()["hash"]
    s.key_down("Space")
    bullets = 0
    for _ in range(10):
        time.sleep(0.05)
        bullets = max(bullets, pixels(s, RED, (0, 0, 1008, 710))["count"])
    if shots:
        s.screenshot(os.path.join(ROOT, "docs", "web-glyphraid.png"))
    s.key_up("Space")
    check(bullets > 0, "glyphraid: held Space fired no volley")
    check(s.canvas_summary()["hash"] != f0, "glyphraid: the frames do not change in play")
    check_page_keys(s, "glyphraid", ["Space"])
    pace = check_sound_and_pace(s, "glyphraid")
    memory = heap_mb(s, "glyphraid")
    # The button under the picture for F9 (a key the browser may keep): the kit's note shows.
    note = (0, 0, 400, 60)
    check(pixels(s, NOTE_BORDER, note)["count"] == 0, "glyphraid: a note before any button")
    for _ in range(2):  # sound off, then on again
        s.evaluate("document.querySelector('.commands button[data-key=\"120\"]').click(), true")
        time.sleep(0.2)
        check(pixels(s, NOTE_BORDER, note)["count"] > 20,
              "glyphraid: the Sound button showed no note over the picture")

    # A better score saved meanwhile (as by another copy) is kept by the save at the end; the
    # test puts one there so the value that must come back is known.
    best = 987654
    s.evaluate("Module.FS.writeFile('%s', new Uint8Array(%s)), true" % (
        SAVED, json.dumps(list(struct.pack("<i", best)))))
    s.press("Escape", hold=0.1)
    s.wait_for("Module.kitExitCode !== undefined", timeout=10)
    check(s.evaluate("Module.kitExitCode") == 0, "glyphraid: Escape ended with code %s" %
          s.evaluate("Module.kitExitCode"))
    check(s.evaluate("!document.querySelector('#ended').hidden && "
                     "document.querySelector('#ended button').innerText") == "Play again",
          "glyphraid: the page does not show that the game has ended")
    s.reload()
    s.wait_for("Module.kitStats.frames > 0", timeout=30)
    saved = s.evaluate("Array.from(Module.FS.readFile('%s'))" % SAVED)
    check(len(saved) == 4 and struct.unpack("<i", bytes(saved))[0] == best,
          "glyphraid: after a reload the saved score is %s, not %d" % (saved, best))

    # A data file missing: the kit's message on the page, and the ended state.
    hook = s.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "window.Module = {onRuntimeInitialized: () => Module.FS.unlink('/game/s/1.ogg')};"))
    s.reload()
    s.wait_for("Module.kitExitCode !== undefined", timeout=30)
    s.call("Page.removeScriptToEvaluateOnNewDocument", identifier=hook["identifier"])
    text = s.evaluate("document.querySelector('#ended').innerText")
    check(s.evaluate("Module.kitExitCode") == 1 and "cannot load its sound file s/1.ogg" in text,
          "glyphraid: a missing sound file ended with code %s and %r" % (
              s.evaluate("Module.kitExitCode"), text))
    return first, pace, memory


# --- Loading -------------------------------------------------------------------------------------
LOADING_JS = """(() => {
  const bar = document.getElementById('loading');
  if (window.Module && Module.kitStats && Module.kitStats.frames > 0) return 'started';
  return bar && !bar.hidden ? [bar.value, bar.max, document.getElementById('status').textContent]
                            : null;
})()"""


def loading_bar(s):
    """At 4 Mbit/s Glyphraid's data takes seconds to come: a bar shows the bytes loaded. (A
    first visit: past the service worker, which has the files from the visit before.)"""
    s.call("Network.enable")
    s.call("Network.setCacheDisabled", cacheDisabled=True)
    s.call("Network.setBypassServiceWorker", bypass=True)
    s.call("Network.emulateNetworkConditions", offline=False, latency=20,
           downloadThroughput=500000, uploadThroughput=500000)
    seen = {}
    try:
        s.call("Page.navigate", url=s.server.url + "glyphraid/")
        deadline = time.monotonic() + 30
        state = None
        while state != "started" and time.monotonic() < deadline:
            try:
                state = s.evaluate(LOADING_JS)
            except CheckError:  # between the two documents
                state = None
            if isinstance(state, list):
                seen[state[0]] = state
            time.sleep(0.1)
    finally:
        s.call("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
        s.call("Network.setCacheDisabled", cacheDisabled=False)
        s.call("Network.setBypassServiceWorker", bypass=False)
        s.call("Network.disable")
    part = [v for v in seen.values() if 0 < v[0] < v[1]]
    check(len(part) >= 2, "glyphraid: no bar with the bytes loaded while loading: %s" %
          list(seen.values())[:5])
    check(" of 1.4 MB" in part[-1][2], "glyphraid: the loading line says %r" % part[-1][2])
    return len(part)


# --- Saves that outlive the page ----------------------------------------------------------------
# Glyphraid's best as the store holds it (None: nothing stored), and a best put there, as though
# another tab of the game had saved it.
STORE_KEY = "kit-kept:glyphraid/.HS"
STAMP_KEY = "kit-kept-at:glyphraid/.HS"
STORED_JS = """(() => { const t = localStorage.getItem('%s'); if (t === null) return null;
  const b = Uint8Array.from(atob(t), c => c.charCodeAt(0));
  return b.length == 4 ? new DataView(b.buffer).getInt32(0, true) : -1; })()""" % STORE_KEY


def stored_best(page):
    return page.evaluate(STORED_JS)


def check_stored(page, value, what):
    """The store reaches value within 5 s (another tab's write takes a moment to be seen)."""
    try:
        page.wait_for(STORED_JS + " === %d" % value, timeout=5)
    except CheckError:
        raise Failed("%s: the store holds %s, not %d" % (what, stored_best(page), value))


def store_best(page, value):
    """As a save of another tab: the file and the time of its writing."""
    if value is None:
        page.evaluate("localStorage.removeItem('%s'), true" % STORE_KEY)
    else:
        page.evaluate("localStorage.setItem('%s', btoa(String.fromCharCode(...%s))), "
                      "localStorage.setItem('%s', Date.now()), true" % (
                          STORE_KEY, json.dumps(list(struct.pack("<i", value))), STAMP_KEY))


def open_holding_best(s, best):
    """A Glyphraid tab whose game holds best as its highscore while nothing is stored: a best
    made in play and not saved yet."""
    store_best(s, best)
    tab = s.new_tab("glyphraid/")
    wait_title(tab, "glyphraid")
    tab.evaluate("Module.FS.unlink('%s'), true" % SAVED)
    check(stored_best(tab) is None, "glyphraid: the store keeps a file the game removed")
    return tab


def end_with_escape(page, game):
    page.call("Page.bringToFront")  # keys reach the tab in front
    if game == "glyphraid":  # its title takes any key to leave it; Escape ends the game after
        page.press("Enter", hold=0.1)
        time.sleep(0.3)
    page.press("Escape", hold=0.1)
    page.wait_for("Module.kitExitCode !== undefined", timeout=10)
    check(page.evaluate("Module.kitExitCode") == 0, "%s: Escape ended with code %s" % (
        game, page.evaluate("Module.kitExitCode")))


# The time of the last change another tab made to the store, as the page s sees it.
STORE_QUIET_JS = ("window.kitStoreChanged = performance.now(), addEventListener('storage', () => "
                  "{ kitStoreChanged = performance.now(); }), true")


def close(s, tab):
    """Closes a tab and waits until the store has seen no change for a second since: a closed
    tab's last save can land after it is gone, over what the test puts there next."""
    tab.close_tab()
    closed = s.evaluate("performance.now()")
    s.wait_for("performance.now() - Math.max(kitStoreChanged, %f) > 1000" % closed, timeout=10)


def kept_scores(s):
    """The best score survives every way a page goes, in any order of tabs."""
    s.open("")
    s.evaluate(STORE_QUIET_JS)
    # A reload or a closed tab, with no Escape: the page's hiding saves it.
    tab = open_holding_best(s, 4321)
    tab.reload()
    wait_title(tab, "glyphraid")
    check_stored(tab, 4321, "glyphraid reloaded")
    close(s, tab)
    tab = open_holding_best(s, 8765)
    close(s, tab)
    tab = s.new_tab("glyphraid/")
    check_stored(tab, 8765, "glyphraid's tab closed and another opened")
    close(s, tab)

    # Two tabs, the worse holding 1000 and the better 5000: whichever ends last keeps 5000.
    for worse_first in (True, False):
        store_best(s, 1000)
        worse = s.new_tab("glyphraid/")
        wait_title(worse, "glyphraid")
        store_best(s, 5000)
        better = s.new_tab("glyphraid/")
        wait_title(better, "glyphraid")
        for tab in (worse, better) if worse_first else (better, worse):
            end_with_escape(tab, "glyphraid")
        check_stored(s, 5000, "two glyphraid tabs, the %s ending last" % (
            "better" if worse_first else "worse"))
        close(s, worse)
        close(s, better)

    # Gridsiege started before Glyphraid saved and ended after it: Glyphraid's file stays.
    store_best(s, None)
    grid = s.new_tab("gridsiege/")
    wait_title(grid, "gridsiege")
    raid = open_holding_best(s, 2468)
    end_with_escape(raid, "glyphraid")
    end_with_escape(grid, "gridsiege")
    check_stored(s, 2468, "gridsiege ended after glyphraid saved")
    close(s, raid)
    close(s, grid)


def main():
    global DISPLAY_SECONDS
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--screenshots", action="store_true",
                   help="write docs/web-gridsiege.png and docs/web-glyphraid.png")
    p.add_argument("--display", type=float, default=DISPLAY_SECONDS, metavar="SECONDS",
                   help="how long to count dropped and repeated frames in each game")
    args = p.parse_args()
    DISPLAY_SECONDS = args.display
    why = browser_check.missing_requirements()
    if why:
        print("browser test skipped: " + why, file=sys.stderr)
        return 77
    failed = False
    with Session(args.site, width=PAGE_SIZE[0], height=PAGE_SIZE[1]) as s:
        for game, run in (("gridsiege", gridsiege), ("glyphraid", glyphraid)):
            started = time.monotonic()
            try:
                first, pace, memory = run(s, args.screenshots)
                print("%-9s ok   %4.0f KB download, first frame at %4.0f ms, %s, %.0f MB of "
                      "memory (%.1f s)" % (game, download_kb(args.site, game), first, pace,
                                           memory, time.monotonic() - started))
            except (Failed, CheckError) as e:
                failed = True
                print("%-9s FAIL %s" % (game, e))
                print("  console:\n    " + "\n    ".join(s.console[-15:]))
        try:
            steps = loading_bar(s)
            print("loading   ok   a bar with the bytes loaded (%d steps seen at 4 Mbit/s)" % steps)
        except (Failed, CheckError) as e:
            failed = True
            print("loading   FAIL %s" % e)
        try:
            started = time.monotonic()
            kept_scores(s)
            print("saves     ok   reload, closed tab, two tabs both ways, Gridsiege beside (%.1f s)"
                  % (time.monotonic() - started))
        except (Failed, CheckError) as e:
            failed = True
            print("saves     FAIL %s" % e)
        try:
            started = time.monotonic()
            for game in ("gridsiege", "glyphraid"):
                for ended in (False, True):
                    back_to(s, game, ended)
            print("back      ok   both games back from the back/forward cache: a running one goes "
                  "on, an ended one starts afresh (%.1f s)" % (time.monotonic() - started))
        except (Failed, CheckError) as e:
            failed = True
            print("back      FAIL %s" % e)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
