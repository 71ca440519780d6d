#!/usr/bin/python3
"""The games' pictures on screens of other densities and refresh rates, in headless Chromium.

    tests/web/display_test.py [SITE] [--seconds N]

Scale: the page's own choice of the picture's size (Module.kitPictureScale) for a table of rooms
and device pixel ratios: a whole number of device pixels a picture pixel, nearest-neighbour,
wherever one fits; where none fits, and on dense screens where the picture is larger than its
room, the whole factor just above, shrunk smoothly to whole device pixels. Then two pages as a
player meets them: Gridsiege at 125 % screen scaling, Glyphraid in a window of 1366 x 657.

Refresh rates: each page's animation frames are driven by a timer at 50, 60, 75, 120, 144 and
240 Hz (a stand-in for requestAnimationFrame, put in before the page's scripts), and for N
seconds (default 4) of play the test counts the game's frames, those shown and those replaced
unseen, and for each frame shown the refreshes it stayed on the screen. The game keeps 60 frames
a second at every rate; at 50 Hz a sixth of them cannot be shown; above, none is lost, and each
frame stays for the whole refreshes a game frame lasts (one at 60 Hz, one or two at 75, exactly
two at 120, two or three at 144, four at 240). A machine too busy to keep the game's own pace is
reported and not judged. It prints a line for each rate and game.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or python3-websocket).
"""

import argparse
import math
import os
import sys
import time

from page_checks import ROOT, Failed, check, wait_title
import browser_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import CheckError, Session  # noqa: E402

# Picture (w, h), room (w, h) in CSS pixels, device pixels to one -> device pixels a picture
# pixel (whole: crisp), the factor the canvas holds the picture enlarged by, smooth.
SCALES = [
    # what                            picture     room         ratio  device scale smooth
    ("1x, room to spare",             (640, 512), (1100, 700), 1,     1,     1, False),
    ("2x on a large window",          (640, 512), (1400, 1100), 1,    2,     1, False),
    ("125 %, a 1536 x 730 window",    (640, 512), (1536, 700), 1.25,  1,     1, False),
    ("125 %, a 2048 x 1130 window",   (640, 512), (2048, 1100), 1.25, 2,     1, False),
    ("150 %, 1.2 CSS px room",        (640, 512), (768, 614), 1.5,    1,     1, False),
    ("175 %, just under 1x",          (1008, 710), (1000, 700), 1.75, 1,     1, False),
    ("a dense laptop, 1.56x room",    (640, 512), (1000, 800), 2,     3,     1, False),
    ("0.89x in 1366 x 657",           (1008, 710), (1366, 632), 1,    0.89,  1, True),
    ("125 %, 0.7x",                   (1008, 710), (706, 497), 1.25,  0.875, 1, True),
    ("a phone upright, 3x",           (640, 512), (390, 600), 3,      1.828, 2, True),
    ("a phone on its side, 2.625x",   (1008, 710), (515, 359), 2.625, 1.327, 2, True),
    ("a dense screen, 0.45x",         (640, 512), (288, 231), 2,      0.9,   1, True),
]

# A display of RATE Hz in place of the page's requestAnimationFrame: a timer at each refresh calls
# the callbacks asked for since the one before, with the refresh's time. At each refresh it notes
# whether the page put a new frame on the canvas (kitStats.shown), and for each frame shown the
# refreshes it stayed: window.kitRefresh.runs[n] is how many stayed n. A timer late by a whole
# refresh or more (a busy machine; timers at 240 Hz are near their least delay) skips the
# refreshes it missed, counted as missed; the page never saw them, so they are not in runs.
DISPLAY_JS = """(() => {
  const period = 1000 / %(rate)s, start = performance.now();
  const seen = window.kitRefresh = {refreshes: 0, missed: 0, runs: {}, lastShown: null, shown: 0};
  let asked = [], tick = 0;
  window.requestAnimationFrame = (callback) => { asked.push(callback); return asked.length; };
  window.cancelAnimationFrame = () => {};
  function refresh() {
    // A late timer is a refresh missed, as on a display that went on without the page.
    const due = Math.floor((performance.now() - start) / period);
    if (due > tick + 1 && window.Module && Module.kitStats) seen.missed += due - tick - 1;
    tick = Math.max(tick + 1, due);
    const callbacks = asked;
    asked = [];
    for (const callback of callbacks) callback(start + tick * period);
    const stats = window.Module && Module.kitStats;
    if (stats) {
      seen.refreshes++;
      if (stats.shown !== seen.shown) {
        if (seen.lastShown !== null) {
          const n = seen.refreshes - seen.lastShown;
          seen.runs[n] = (seen.runs[n] || 0) + 1;
        }
        seen.lastShown = seen.refreshes;
        seen.shown = stats.shown;
      }
    }
    setTimeout(refresh, Math.max(0, start + (tick + 1) * period - performance.now()));
  }
  setTimeout(refresh, period);
})()"""

RATES = (50, 60, 75, 120, 144, 240)

WATCH_JS = """(() => {
  const {frames, shown, dropped} = Module.kitStats;
  return {frames, shown, dropped, now: performance.now(), refreshes: kitRefresh.refreshes,
          missed: kitRefresh.missed, runs: Object.assign({}, kitRefresh.runs)};
})()"""

PAGE_LAYOUT_JS = """(() => {
  const canvas = document.querySelector('canvas'), box = canvas.getBoundingClientRect();
  return {css: [box.width, box.height], picture: [Module.kitCanvas.width, Module.kitCanvas.height],
          rendering: getComputedStyle(canvas).imageRendering, ratio: devicePixelRatio};
})()"""


def check_scales(s):
    """The table of rooms and ratios through the page's own function."""
    for what, (w, h), (rw, rh), ratio, device, scale, smooth in SCALES:
        got = s.evaluate("Module.kitPictureScale(%d, %d, %r, %r, %r)" % (w, h, rw, rh, ratio))
        shown = (got["width"] * ratio, got["height"] * ratio)  # in device pixels
        ok = (abs(got["device"] - device) < 0.001 and got["scale"] == scale and
              got["smooth"] == smooth and
              # never larger than the room, and in whole device pixels
              got["width"] <= rw + 1e-6 and got["height"] <= rh + 1e-6 and
              all(abs(n - round(n)) < 1e-6 for n in shown) and
              # crisp: the picture's pixels each exactly `device` device pixels
              (smooth or shown == (w * device, h * device)))
        check(ok, "%s: %dx%d in %sx%s at %s gives %s, not %s device pixels a pixel, %dx%s" % (
            what, w, h, rw, rh, ratio, got, device, scale, " smoothly" if smooth else ""))
    return len(SCALES)


def check_page_scale(site, game, size, ratio, device, smooth):
    """The page itself laid out on such a screen: CSS pixels times the ratio per picture pixel."""
    with Session(site, width=size[0], height=size[1]) as s:
        s.call("Emulation.setDeviceMetricsOverride", width=size[0], height=size[1],
               deviceScaleFactor=ratio, mobile=False)
        s.open(game + "/")
        wait_title(s, game)
        got = s.evaluate(PAGE_LAYOUT_JS)
        per = got["css"][0] * ratio / got["picture"][0]
        # A smooth picture is as large as the room left by the lines under it: under 1x here, by
        # as much as those lines take (the keys, the page's buttons).
        near = 0.8 < per < 1 if smooth else abs(per - device) < 0.01
        check(near and (got["rendering"] == "pixelated") != smooth,
              "%s in %dx%d at %s: %.3f device pixels a pixel, drawn %s" % (
                  game, size[0], size[1], ratio, per, got["rendering"]))
        return "%s in %dx%d at %g: %.3f device pixels a pixel, %s" % (
            game, size[0], size[1], ratio, per, "smooth" if smooth else "crisp")


def expected_runs(rate):
    """The refreshes a shown frame may stay: the whole refreshes a game frame (1/60 s) lasts."""
    per = rate / 60
    return {max(1, math.floor(per + 1e-9)), max(1, math.ceil(per - 1e-9))}


def watch(site, game, rate, seconds):
    with Session(site) as s:
        s.call("Page.addScriptToEvaluateOnNewDocument", source=DISPLAY_JS % {"rate": rate})
        s.open(game + "/")
        wait_title(s, game)
        s.press("Enter", hold=0.1)  # Glyphraid's title is one still frame; a game presents 60
        time.sleep(1)
        a = s.evaluate(WATCH_JS)
        time.sleep(seconds)
        b = s.evaluate(WATCH_JS)
        check(s.evaluate("Module.kitExitCode") is None, "%s ended at %d Hz" % (game, rate))
    d = {k: b[k] - a[k] for k in ("frames", "shown", "dropped", "refreshes", "missed")}
    runs = {int(n): b["runs"][n] - a["runs"].get(n, 0) for n in b["runs"]}
    runs = {n: c for n, c in sorted(runs.items()) if c}
    span = (b["now"] - a["now"]) / 1000
    per_second = d["frames"] / span
    kept_pace = per_second >= 0.97 * 60
    # Every present reaches the screen or is replaced there: none lost on the way.
    check(abs(d["shown"] + d["dropped"] - d["frames"]) <= 3, "%s at %d Hz: frames lost on the way:"
          " %s" % (game, rate, d))
    other = sum(c for n, c in runs.items() if n not in expected_runs(rate))
    # A frame stays at least min(expected_runs) refreshes: a display slower than the game, or
    # refreshes the timer missed, leave room for fewer frames than come; the surplus is
    # dropped, no more.
    room = d["refreshes"] / min(expected_runs(rate))
    lost = d["dropped"] - max(0, d["frames"] - math.floor(room))
    allowed = max(2, d["frames"] // 100)
    line = "%3d Hz %-9s %5.1f game frames/s, %5.1f shown/s, %d dropped, %d refreshes (%d missed " \
        "by the timer); refreshes a frame stayed: %s" % (
            rate, game, per_second, d["shown"] / span, d["dropped"], d["refreshes"], d["missed"],
            runs)
    check(29 <= per_second <= 62, "%s at %d Hz: %.1f game frames a second" % (
        game, rate, per_second))
    if kept_pace:
        check(lost <= allowed and other <= allowed, "%s at %d Hz: %d frames lost beyond what the "
              "rate forces and %d frames stayed other than %s refreshes: %s" % (
                  game, rate, lost, other, sorted(expected_runs(rate)), line))
    else:
        line += " (machine too busy: not judged)"
    return line


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--seconds", type=float, default=4.0, help="play watched at each rate")
    args = p.parse_args()
    why = browser_check.missing_requirements()
    if why:
        print("display test skipped: " + why, file=sys.stderr)
        return 77
    failed = False

    def run(what, step):
        nonlocal failed
        try:
            print("ok   " + step())
        except (Failed, CheckError) as e:
            failed = True
            print("FAIL %s: %s" % (what, e))

    def table():
        with Session(args.site) as s:
            s.open("gridsiege/")
            wait_title(s, "gridsiege")
            return "the picture's scale for %d screens" % check_scales(s)

    run("scale table", table)
    run("gridsiege at 125 %", lambda: check_page_scale(
        args.site, "gridsiege", (1536, 730), 1.25, 1, False))
    run("glyphraid in 1366 x 657", lambda: check_page_scale(
        args.site, "glyphraid", (1366, 657), 1, 0.89, True))
    for rate in RATES:
        for game in ("gridsiege", "glyphraid"):
            run("%s at %d Hz" % (game, rate), lambda: watch(args.site, game, rate, args.seconds))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
