#!/usr/bin/python3
"""How long a key takes to show on each game's canvas in headless Chromium.

    bench/web_latency.py [SITE] [-n PRESSES]

SITE is the folder tools/web/build-web.sh fills (default build-web/site). Each game is started
with Enter; then, PRESSES times (default 60) and at a random point of the frame, an arrow key goes
down through the DevTools protocol (Input.dispatchKeyEvent) and the page records when its keydown
arrives and when the key's first sign is put on the canvas: Gridsiege's dust line beside the gun,
Glyphraid's exhaust flame beside the ship (the arrow pressed is the one towards the middle). The
canvas is watched inside the page, at each frame the page puts on it, from a copy taken as the
key arrives. Printed per game: min, median, p95 and max in ms and in frames of 1/60 s, and whether
the median is within one display refresh plus one game frame (33.3 ms at 60 Hz).
Exit status: 0 within it, 1 not, 77 skipped (no Chromium or python3-websocket).
"""

import argparse
import os
import random
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import browser_check  # noqa: E402
from browser_check import Session  # noqa: E402

if browser_check.websocket is None and sys.executable != "/usr/bin/python3" and os.path.exists(
        "/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)  # Debian's has websocket

FRAME_MS = 1000 / 60
GOAL_MS = 2 * FRAME_MS  # one display refresh plus one game frame

# The page's side: a strip of the canvas read as the game draws it, the gun or ship found in it,
# and every frame put on the canvas compared with the strip as it was when the key arrived.
PROBE_JS = """(() => {
  if (window.kitProbe) return true;
  const canvas = document.querySelector('canvas');
  const context = canvas.getContext('2d');
  const probe = window.kitProbe = {strip: null, region: null, before: null, t0: null, first: null};
  const read = () => {
    const s = probe.strip;
    return context.getImageData(s.x, s.y, s.w, s.h).data;
  };
  const changed = (a, b, r) => {
    let n = 0;
    const w = probe.strip.w;
    for (let y = Math.max(r.y, 0); y < Math.min(r.y + r.h, probe.strip.h); y++)
      for (let x = Math.max(r.x, 0); x < Math.min(r.x + r.w, w); x++) {
        const i = (y * w + x) * 4;
        if (Math.abs(a[i] - b[i]) > 48 || Math.abs(a[i + 1] - b[i + 1]) > 48 ||
            Math.abs(a[i + 2] - b[i + 2]) > 48) n++;
      }
    return n;
  };
  // The widest run of columns with at least `dense` bright pixels in rows y0..y1, gaps bridged.
  const body = (d, y0, y1, dense, gap) => {
    let best = null, start = -1, last = -100;
    for (let x = 0; x < probe.strip.w; x++) {
      let lit = 0;
      for (let y = y0; y < y1; y++) {
        const i = (y * probe.strip.w + x) * 4;
        if (Math.max(d[i], d[i + 1], d[i + 2]) > 100) lit++;
      }
      if (lit < dense) continue;
      if (x - last > gap) start = x;
      last = x;
      if (!best || x - start > best.max - best.min) best = {min: start, max: x};
    }
    return best && best.max - best.min >= 59 ? best : null;
  };
  // Which arrow and where its first sign shows, from the canvas now; null when no body is seen.
  probe.plan = (game) => {
    probe.strip = game === 'gridsiege' ? {x: 0, y: 440, w: 640, h: 60}
                                       : {x: 160, y: 460, w: 680, h: 120};
    probe.t0 = probe.first = null;
    const d = read();
    if (game === 'gridsiege') {
      const b = body(d, 8, 36, 1, 20);
      if (!b) return null;
      const left = (b.min + b.max) / 2 > 320;
      probe.region = left ? {x: b.max + 3, y: 36, w: 30, h: 16} : {x: b.min - 33, y: 36, w: 30, h: 16};
      probe.still = d;
      return left ? 'ArrowLeft' : 'ArrowRight';
    }
    const b = body(d, 20, 100, 8, 12);
    if (!b) return null;
    const left = (b.min + b.max) / 2 + probe.strip.x > 504;
    probe.region = left ? {x: b.max + 3, y: 45, w: 100, h: 40} : {x: b.min - 103, y: 45, w: 100, h: 40};
    probe.still = d;
    return left ? 'ArrowLeft' : 'ArrowRight';
  };
  probe.quiet = () => changed(probe.still, read(), probe.region) < 2;
  addEventListener('keydown', (e) => {
    if (!probe.region || probe.t0 !== null || !e.code.startsWith('Arrow')) return;
    probe.t0 = performance.now();
    probe.before = read();
  }, true);
  const watch = (name) => {
    const real = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function(...args) {
      const result = real.apply(this, args);
      if (this === context && probe.t0 !== null && probe.first === null &&
          changed(probe.before, read(), probe.region) >= 2)
        probe.first = performance.now() - probe.t0;
      return result;
    };
  };
  watch('putImageData');
  watch('drawImage');
  return true;
})()"""


def quantile(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]


def measure(s, game, presses):
    s.open(game + "/")
    s.wait_for("Module.kitStats.frames > 0", timeout=60)
    s.evaluate(PROBE_JS)
    s.press("Enter", hold=0.3)
    time.sleep(1.5)
    times, missed, skipped = [], 0, 0
    for _ in range(presses):
        key = None
        for _ in range(10):
            key = s.evaluate("kitProbe.plan(%r)" % game)
            if key:
                time.sleep(0.05)
                if s.evaluate("kitProbe.quiet()"):
                    break
                key = None
            time.sleep(0.1)
        if not key:
            skipped += 1
            s.press("Enter", hold=0.3)  # no gun or ship to be seen: the game may have ended
            time.sleep(1.5)
            continue
        time.sleep(random.uniform(0, FRAME_MS / 1000))
        s.key_down(key)
        time.sleep(0.2)
        s.key_up(key)
        first = s.evaluate("kitProbe.first")
        if first is None:
            missed += 1
            s.press("Enter", hold=0.3)  # Glyphraid's ship may have crashed: a new game
            time.sleep(1.5)
        else:
            times.append(first)
        time.sleep(0.45)  # the dust and flames of this press fade
    return times, missed, skipped


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("-n", type=int, default=60, metavar="PRESSES")
    p.add_argument("--game", choices=("gridsiege", "glyphraid"), help="only this one")
    args = p.parse_args()
    why = browser_check.missing_requirements()
    if why:
        print("web latency skipped: " + why, file=sys.stderr)
        return 77
    within = True
    print("| game | presses | min ms (frames) | median | p95 | max |")
    print("|---|---|---|---|---|---|")
    with Session(args.site, width=1600, height=1100) as s:
        games = [args.game] if args.game else ["gridsiege", "glyphraid"]
        results = {game: measure(s, game, args.n) for game in games}
    for game, (times, missed, skipped) in results.items():
        if not times:
            print("| %s | 0 | | | | |" % game)
            within = False
            continue
        cells = ["%.1f (%.2f)" % (v, v / FRAME_MS) for v in
                 (quantile(times, 0), quantile(times, 0.5), quantile(times, 0.95), max(times))]
        print("| %s | %d | %s |" % (game, len(times), " | ".join(cells)))
        within = within and quantile(times, 0.5) <= GOAL_MS
        if missed or skipped:
            print("%s: %d presses showed nothing, %d found no still picture" % (game, missed, skipped))
    print("median within one refresh plus one game frame (%.1f ms): %s" %
          (GOAL_MS, "yes" if within else "no"))
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
