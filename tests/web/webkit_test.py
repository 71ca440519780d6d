#!/usr/bin/python3
"""Both games' web pages in WebKit (WebKitGTK's MiniBrowser, the engine of Safari), driven over
classic WebDriver by WebKitWebDriver, in a window on a private X server when there is no display.

    tests/web/webkit_test.py [SITE] [--screenshots DIR]

For each game: the page's title and its title frame; a key starts a game (Gridsiege's gun on the
floor after held Enter, Glyphraid's red bullets from held Space after Enter), and the sound's
context runs after that first key, through its audio worklet. Glyphraid's best score, saved by
Escape's end, is there after a reload, and in IndexedDB too (Gridsiege keeps no file).
--screenshots writes DIR/webkit-GAME.png of each game in play.
Exit status: 0 passed, 1 failed, 77 skipped (no webkit2gtk-driver, or no Xvfb for a display).
"""

import argparse
import json
import os
import shutil
import struct
import sys
import time

from page_checks import GUN, PAGE_SIZE, RED, ROOT, Failed, check
import webdriver_check  # noqa: E402  (page_checks puts tools/web on the path)
from browser_check import CheckError  # noqa: E402

SAVED = "/saved/glyphraid/.HS"
# Pixels of the canvas inside a rectangle that pass a rule on r, g, b.
COUNT_JS = """((x0, y0, x1, y1) => {
  const d = document.querySelector('canvas').getContext('2d')
      .getImageData(x0, y0, x1 - x0, y1 - y0).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) { const r = d[i], g = d[i + 1], b = d[i + 2]; if (%s) n++; }
  return n;
})(%d, %d, %d, %d)"""
COLOURS_JS = """(() => {
  const c = document.querySelector('canvas');
  if (!c.width) return 0;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, seen = new Set();
  for (let i = 0; i < d.length; i += 16) seen.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);
  return seen.size;
})()"""
DURABLE_JS = """new Promise(done => {
  const r = indexedDB.open('kit-kept', 1);
  r.onsuccess = () => {
    const get = r.result.transaction('files').objectStore('files').get('glyphraid/.HS');
    get.onsuccess = () => { r.result.close(); done(get.result ? get.result.text : null); };
  };
  r.onerror = () => done(null);
})"""


def count(w, rule, box):
    return w.evaluate(COUNT_JS % ((rule,) + tuple(box)))


def title(w, game):
    w.open(game + "/")
    w.wait_for("window.Module && Module.kitStats && (Module.kitStats.frames > 0 || "
               "Module.kitExitCode !== undefined)", timeout=30)
    check(w.evaluate("Module.kitExitCode") is None, "%s ended at start: %s" % (
        game, w.evaluate("document.querySelector('#ended').innerText")))
    name = w.evaluate("document.title")
    check(name == game.capitalize(), "%s: the page's title is %r" % (game, name))
    try:  # the first frame reaches the canvas at the next refresh
        w.wait_for(COLOURS_JS + " >= 8", timeout=5)
    except CheckError:
        raise Failed("%s: no title frame (%d colours)" % (game, w.evaluate(COLOURS_JS)))


def sound(w, game):
    w.wait_for("Module.kitStats.soundBlocks > 4", timeout=10)
    state = w.evaluate("[Module.kitAudio.context.state, Module.kitAudio.node.constructor.name]")
    check(state == ["running", "AudioWorkletNode"], "%s: the sound after a key: %s" % (game, state))


def shoot(w, shots, game):
    if shots:
        w.screenshot(os.path.join(shots, "webkit-%s.png" % game))


def gridsiege(w, shots):
    title(w, "gridsiege")
    w.press("Enter", hold=0.3)  # "hold ENTER to start"
    time.sleep(0.3)
    gun = count(w, GUN, (0, 452, 640, 488))
    check(gun > 20, "gridsiege: no gun on the floor after held Enter (%d pixels)" % gun)
    shoot(w, shots, "gridsiege")
    sound(w, "gridsiege")
    return "title, held Enter starts, sound running"


def glyphraid(w, shots):
    title(w, "glyphraid")
    w.press("Enter", hold=0.1)
    time.sleep(0.3)
    w.key_down("Space")
    bullets = 0
    for _ in range(10):
        time.sleep(0.05)
        bullets = max(bullets, count(w, RED, (0, 0, 1008, 710)))
    shoot(w, shots, "glyphraid")
    w.key_up("Space")
    check(bullets > 0, "glyphraid: held Space fired no volley after Enter")
    sound(w, "glyphraid")
    best = 97531
    w.evaluate("(Module.FS.writeFile('%s', new Uint8Array(%s)), true)" % (
        SAVED, json.dumps(list(struct.pack("<i", best)))))
    w.press("Escape", hold=0.1)
    w.wait_for("Module.kitExitCode !== undefined", timeout=10)
    check(w.evaluate("Module.kitExitCode") == 0, "glyphraid: Escape ended with code %s" %
          w.evaluate("Module.kitExitCode"))
    check(w.wait_for(DURABLE_JS, timeout=5), "glyphraid: nothing in IndexedDB after the end")
    w.reload()
    w.wait_for("window.Module && Module.kitStats && Module.kitStats.frames > 0", timeout=30)
    saved = w.evaluate("Array.from(Module.FS.readFile('%s'))" % SAVED)
    check(len(saved) == 4 and struct.unpack("<i", bytes(saved))[0] == best,
          "glyphraid: after a reload the saved score is %s, not %d" % (saved, best))
    return "title, Enter then Space fires, sound running, the best kept across a reload"


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--screenshots", metavar="DIR", help="write DIR/webkit-GAME.png")
    args = p.parse_args()
    why = webdriver_check.missing_requirements()
    if not why and not os.environ.get("DISPLAY"):
        if not shutil.which("Xvfb"):
            why = "no display, and no Xvfb for one"
        else:  # again, on a private X server that ends with it
            helper = os.path.join(ROOT, "tools", "lib", "xvfb.sh")
            os.execvp("bash", ["bash", "-c", '. "$0" && private_display 1280x800 && "$@"', helper,
                               sys.executable] + sys.argv)
    if why:
        print("webkit test skipped: " + why, file=sys.stderr)
        return 77
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    failed = False
    with webdriver_check.WebKitSession(args.site, width=PAGE_SIZE[0], height=PAGE_SIZE[1]) as w:
        for game, run in (("gridsiege", gridsiege), ("glyphraid", glyphraid)):
            started = time.monotonic()
            try:
                print("%-9s ok   in WebKit %s: %s (%.1f s)" % (game, w.version, run(w, args.screenshots),
                                                             time.monotonic() - started))
            except (Failed, CheckError) as e:
                failed = True
                print("%-9s FAIL in WebKit %s: %s" % (game, w.version, e))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
