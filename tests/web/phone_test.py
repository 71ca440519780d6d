#!/usr/bin/python3
"""Both games' web pages on phones: Chromium's mobile emulation, played with touches.

    tests/web/phone_test.py [SITE] [--shots DIR]

Two phones with touch screens, 390 x 844 CSS pixels at 3 device pixels to one and 412 x 915 at
2.625, each held upright and then on its side. For each phone, game and way up the test loads the
page and checks its layout: the touch controls are shown, none of them over the picture or over
each other, each at least 44 CSS pixels a side; the quit key far from Fire; a full-screen button;
upright, the advice to turn the phone; the picture fills the room left for it (its width, or its
height above the line of keys), drawn at the whole factor just above its size and shrunk
smoothly; the line of keys is under it and names the touch controls. A tap on the title picture
starts the game; a short tap on the quit key sends no Escape and the game goes on, one held for a
second sends it (Glyphraid then ends). The full-screen button is tapped last (a browser that
refuses is no fault). The character size reached (CSS pixels a character cell) is printed.
On the first phone the test also plays with touch events (Input.dispatchTouchEvent), one or two
fingers at a time:
  Gridsiege  Start starts; a finger on the pad's right half rolls the gun right; one on its left
             half and another on Fire roll it left and fire a shot; a finger sliding off the pad
             onto the picture stops the gun, and the pad moves it again after.
  Glyphraid  Start starts; the pad's up and left move the ship; Fire held fires volleys of red
             bullets, also while another finger flies; a finger sliding off Fire stops them.
The first touch starts the sound. Each page, as the player sees it after play, is kept as
DIR/phone-WIDTH-GAME-portrait.png and DIR/phone-WIDTH-GAME-landscape.png (default DIR: shots
beside SITE).
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or python3-websocket).
"""

import argparse
import os
import sys
import time

from page_checks import GUN, RED, ROOT, SHOT, Failed, check
import browser_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import CheckError, Session  # noqa: E402

PHONES = (((390, 844), 3), ((412, 915), 2.625))  # CSS pixels upright, device pixels to one
CELL = {"gridsiege": (10, 13), "glyphraid": (8, 10)}  # a character cell, in picture pixels
ESCAPE, ENTER = 27, 13
FAR_FROM_FIRE = 100  # CSS pixels at least between the quit key and Fire
LEAST = 44  # CSS pixels, a control's least side

# The picture's and each control's box on the page, the canvas's backing size and the hint's box.
LAYOUT_JS = """(() => {
  const box = (e) => { const r = e.getBoundingClientRect();
                       return [r.left, r.top, r.right, r.bottom]; };
  const canvas = document.querySelector('canvas');
  return {touch: document.querySelector('.stage').classList.contains('touch'),
          canvas: box(canvas), view: box(document.querySelector('.view')),
          hint: box(document.querySelector('.keys')),
          hintText: document.querySelector('.keys').textContent,
          controls: Array.from(document.querySelectorAll('.pad, .control'), (e) =>
              [e.className, e.textContent, box(e)]),
          turn: Array.from(document.querySelectorAll('.turn'), (e) =>
              e.getClientRects().length ? e.textContent : null),
          backing: [canvas.width, canvas.height], picture: [Module.kitCanvas.width,
          Module.kitCanvas.height], scale: Module.kitCanvas.scale,
          rendering: getComputedStyle(canvas).imageRendering};
})()"""


class Fingers:
    """Touches on the page's screen, each finger by its id. Input.dispatchTouchEvent's touchStart
    and touchMove name the fingers down (touchMove moves them); touchEnd names the ones lifted."""

    def __init__(self, s):
        self.s = s
        self.down = {}

    def _send(self, kind, fingers):
        points = [dict(x=self.down[i][0], y=self.down[i][1], id=i, radiusX=8, radiusY=8)
                  for i in fingers]
        self.s.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def press(self, finger, at):
        self.down[finger] = at
        self._send("touchStart", self.down)

    def move(self, finger, at):
        self.down[finger] = at
        self._send("touchMove", self.down)

    def lift(self, finger):
        self._send("touchEnd", [finger])
        del self.down[finger]

    def tap(self, at, hold=0.3):
        self.press(9, at)
        time.sleep(hold)
        self.lift(9)


def centre(s, selector, where=(0.5, 0.5)):
    """A point of an element's box on the page (where: fractions of its width and height)."""
    r = s.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                   " return [r.left, r.top, r.width, r.height]; })()" % selector)
    return (r[0] + r[2] * where[0], r[1] + r[3] * where[1])


def button(s, label):
    """The middle of the touch control with this label."""
    at = s.evaluate("(() => { const b = Array.from(document.querySelectorAll('.control'))"
                    ".find((e) => e.textContent === %r); if (!b) return null;"
                    " const r = b.getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % label)
    check(at is not None, "no touch control named %s" % label)
    return tuple(at)


# Pixels of the picture inside a rectangle (in the picture's own pixels, whatever the canvas's
# enlargement) that pass a test on r, g, b: their count and mean x and y.
PICTURE_PIXELS_JS = """((x0, y0, x1, y1) => {
  const c = document.querySelector('canvas'), k = Module.kitCanvas.scale;
  const d = c.getContext('2d').getImageData(x0 * k, y0 * k, (x1 - x0) * k, (y1 - y0) * k).data;
  let n = 0, sx = 0, sy = 0;
  for (let y = 0; y < y1 - y0; y++)
    for (let x = 0; x < x1 - x0; x++) {
      const i = (y * k * (x1 - x0) * k + x * k) * 4, r = d[i], g = d[i + 1], b = d[i + 2];
      if (%s) { n++; sx += x0 + x; sy += y0 + y; }
    }
  return {count: n, x: n ? sx / n : null, y: n ? sy / n : null};
})(%d, %d, %d, %d)"""


def picture_pixels(s, rule, box):
    return s.evaluate(PICTURE_PIXELS_JS % ((rule,) + tuple(box)))


def overlaps(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


def apart(a, b):
    """The distance between two boxes (0 where they touch or overlap)."""
    return ((max(0, a[0] - b[2], b[0] - a[2]) ** 2 + max(0, a[1] - b[3], b[1] - a[3]) ** 2) **
            0.5)


def least_side(name, box):
    """The least side a control must have: a pad's arrows are each a third of it (a half of a
    pad of left and right only), buttons their own box."""
    if "pad" not in name.split():
        return (LEAST, LEAST)
    return (2 * LEAST, LEAST) if "across" in name.split() else (3 * LEAST, 3 * LEAST)


def check_layout(s, game, way, size, density):
    """The controls around the picture, the picture as large as its room holds it, the hint
    under it. Returns the picture's size on the page in CSS pixels."""
    got = s.evaluate(LAYOUT_JS)
    check(got["touch"] and len(got["controls"]) >= 6, "%s %s: no touch controls: %s" % (
        game, way, got["controls"]))
    page = (0, 0) + size
    named = {}
    for i, (name, label, box) in enumerate(got["controls"]):
        what = label or name
        named[label] = (name, box)
        check(not overlaps(box, got["canvas"]), "%s %s: the control %r (%s) covers the picture "
              "%s" % (game, way, what, box, got["canvas"]))
        check(box[0] >= -0.5 and box[1] >= -0.5 and box[2] <= page[2] + 0.5 and
              box[3] <= page[3] + 0.5, "%s %s: the control %r is off the screen: %s" % (
                  game, way, what, box))
        w, h = least_side(name, box)
        check(box[2] - box[0] >= w - 0.01 and box[3] - box[1] >= h - 0.01, "%s %s: the control "
              "%r is %.1f x %.1f CSS px" % (game, way, what, box[2] - box[0], box[3] - box[1]))
        for other, other_label, other_box in got["controls"][i + 1:]:
            check(not overlaps(box, other_box), "%s %s: the controls %r and %r overlap" % (
                game, way, what, other_label or other))
    quits = [(label, box) for name, label, box in got["controls"] if "quit" in name.split()]
    fire = named.get("Fire")
    check(len(quits) == 1 and fire, "%s %s: no one quit key and Fire: %s" % (
        game, way, got["controls"]))
    gap = apart(quits[0][1], fire[1])
    check(gap >= FAR_FROM_FIRE, "%s %s: %s is %.0f CSS px from Fire" % (
        game, way, quits[0][0], gap))
    check("Full screen" in named, "%s %s: no full-screen button" % (game, way))
    turn = [t for t in got["turn"] if t]
    check(turn == (["turn the phone for a bigger picture"] if way == "portrait" else []),
          "%s %s: the advice to turn the phone reads %s" % (game, way, turn))
    (left, top, right, bottom), view = got["canvas"], got["view"]
    w, h = right - left, bottom - top
    pw, ph = got["picture"]
    room_w, room_h = view[2] - view[0], view[3] - view[1] - (got["hint"][3] - got["hint"][1])
    fit = min(room_w / pw, room_h / ph)
    check(fit < 1 and abs(w - pw * fit) <= 1 and abs(h - ph * fit) <= 1, "%s %s: the picture is "
          "%.0fx%.0f CSS px where %.0fx%.0f fit" % (game, way, w, h, pw * fit, ph * fit))
    scale = -(-fit * density // 1)  # the whole factor just above the device pixels per pixel
    check(got["scale"] == scale and got["backing"] == [pw * scale, ph * scale] and
          got["rendering"] == "auto", "%s %s: the canvas holds %s (%sx) drawn %s for %.2f device "
          "pixels a pixel" % (game, way, got["backing"], got["scale"], got["rendering"],
                               fit * density))
    text = got["hintText"]
    check(got["hint"][1] >= bottom - 0.5 and "Fire" in text and "tap the picture" in text and
          "Ctrl" not in text and "Space" not in text,
          "%s %s: the line under the picture does not name the touch controls: %r at %s" % (
              game, way, text, got["hint"]))
    return w, h, pw, ph


def check_sound(s, game):
    s.wait_for("Module.kitStats.soundBlocks > 4", timeout=10)
    state = s.evaluate("Module.kitAudio && Module.kitAudio.context.state")
    check(state == "running", "%s: Web Audio is %s after the first touch" % (game, state))


def until(what, timeout=3.0):
    """Polls what() until it gives something true, for at most timeout seconds; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        got = what()
        if got or time.monotonic() > deadline:
            return got
        time.sleep(0.03)


def let_go(s, selector):
    """Waits until the page has let go of the key of a control (by its selector)."""
    try:
        s.wait_for("!document.querySelector(%r).classList.contains('held')" % selector, timeout=2)
    except CheckError:
        raise Failed("the page still holds %s with no finger on it" % selector) from None


# --- Gridsiege ----------------------------------------------------------------------------------
GUN_BOX = (0, 452, 640, 488)  # the floor's rows


def gun_or_none(s):
    return picture_pixels(s, GUN, GUN_BOX)["x"]


def gun_x(s):
    x = gun_or_none(s)
    check(x is not None, "gridsiege: no gun on the floor")
    return x


# The status line's LIFE, pale blue-grey on black at the top left. A hit on the shield shakes the
# whole picture for some frames, up to a cell each way: the gun's place against this label is
# where it stands on the floor, shaken or not.
LIFE = "b > 140 && b - r > 30 && b - r < 70 && g > r && g < b"


def gun_place(s):
    """The gun's x less LIFE's, both from the same frame (a shake moves them differently from
    one frame to the next)."""
    gun, life = s.evaluate("[%s, %s]" % (PICTURE_PIXELS_JS % ((GUN,) + GUN_BOX),
                                         PICTURE_PIXELS_JS % (LIFE, 0, 0, 90, 40)))
    check(gun["x"] is not None, "gridsiege: no gun on the floor")
    check(life["x"] is not None, "gridsiege: no status line")
    return gun["x"] - life["x"]


def shots_left_of(s, x):
    return picture_pixels(s, SHOT, (0, 24, min(640, int(x) + 30), 440))["count"]


def gridsiege_started(s):
    return gun_or_none(s) is not None


def gridsiege(s, way):
    f = Fingers(s)
    check_sound(s, "gridsiege")
    x0 = gun_x(s)
    f.press(1, centre(s, ".pad", (0.8, 0.5)))
    moved = until(lambda: gun_x(s) > x0 + 20)
    f.lift(1)
    check(moved, "gridsiege %s: the pad's right did not move the gun from %.0f" % (way, x0))
    let_go(s, ".pad .right")
    time.sleep(0.1)
    x1 = gun_x(s)

    # Rolling left and firing at once, with two fingers: the shot climbs from where the gun was.
    before = max(shots_left_of(s, x1) for _ in range(3))
    f.press(1, centre(s, ".pad", (0.2, 0.5)))
    f.press(2, button(s, "Fire"))
    fired = until(lambda: shots_left_of(s, x1) > before)
    moved = until(lambda: gun_x(s) < x1 - 10)
    f.lift(2)
    f.lift(1)
    check(fired and moved, "gridsiege %s: left and Fire together: the gun %s from %.0f, %s" % (
        way, "moved" if moved else "stayed", x1, "a shot" if fired else "no shot"))
    let_go(s, ".pad .left")

    # A finger sliding off the pad lets go of its key, though it is still on the screen. From
    # near the left edge, so that a gun that rolls on has far to go.
    f.press(1, centre(s, ".pad", (0.2, 0.5)))
    check(until(lambda: gun_x(s) < 120), "gridsiege %s: the pad's left did not take the gun to "
          "the left edge" % way)
    f.lift(1)
    let_go(s, ".pad .left")
    time.sleep(0.1)
    x2 = gun_x(s)
    f.press(1, centre(s, ".pad", (0.8, 0.5)))
    check(until(lambda: gun_x(s) > x2 + 5), "gridsiege %s: the pad's right did not move the gun "
          "again" % way)
    f.move(1, centre(s, "canvas"))
    let_go(s, ".pad .right")
    # The game takes the key's release at its next frame, a busy machine's page some frames
    # late, and then draws the gun standing instead of rolling, a few pixels apart: its place is
    # taken once two looks 0.1 s apart agree. A gun that rolls on agrees only at the right edge,
    # more than 400 pixels on.
    x3, settled = gun_place(s), False
    for _ in range(6):
        time.sleep(0.1)
        x = gun_place(s)
        settled, x3 = abs(x - x3) < 5, x
        if settled:
            break
    time.sleep(0.3)
    x4 = gun_place(s)
    f.lift(1)
    check(settled and abs(x4 - x3) < 5 and gun_x(s) < x2 + 250, "gridsiege %s: slid off the "
          "pad the gun went on from %.0f to %.0f past LIFE" % (way, x3, x4))
    # A gun at rest is also what a page that stopped drawing shows: the game must still answer.
    f.press(1, centre(s, ".pad", (0.8, 0.5)))
    answered = until(lambda: gun_place(s) > x4 + 20)
    f.lift(1)
    check(answered, "gridsiege %s: after the slide off the pad's right no longer moves the gun "
          "from %.0f" % (way, x4))


# --- Glyphraid ----------------------------------------------------------------------------------
SHIP = "r == g && r >= 55 && r <= 100 && b >= 150 && b > 2 * r"  # its blue lines


def ship_at(s):
    found = picture_pixels(s, SHIP, (0, 0, 1008, 710))
    check(found["count"] > 50, "glyphraid: no ship (%d pixels of it)" % found["count"])
    return found["x"], found["y"]


def red_bullets(s, box=(0, 0, 1008, 710)):
    return picture_pixels(s, RED, box)["count"]


def glyphraid_started(s):
    return picture_pixels(s, SHIP, (0, 0, 1008, 710))["count"] > 50


def glyphraid(s, way):
    f = Fingers(s)
    check_sound(s, "glyphraid")
    x0, y0 = ship_at(s)

    def went_up_left():
        x, y = ship_at(s)
        return x < x0 - 20 and y < y0 - 20

    f.press(1, centre(s, ".pad", (0.15, 0.15)))
    moved = until(went_up_left)
    f.lift(1)
    check(moved, "glyphraid %s: up-left on the pad moved the ship from (%.0f, %.0f) to (%.0f, "
          "%.0f)" % ((way, x0, y0) + ship_at(s)))
    let_go(s, ".pad .left")
    time.sleep(0.1)
    x1, _ = ship_at(s)

    check(red_bullets(s) == 0, "glyphraid %s: red bullets before Fire" % way)
    f.press(1, centre(s, ".pad", (0.85, 0.5)))  # flying right while firing
    f.press(2, button(s, "Fire"))
    fired = until(lambda: red_bullets(s) > 0)
    moved = until(lambda: ship_at(s)[0] > x1 + 20)
    f.lift(1)
    check(fired and moved, "glyphraid %s: Fire held while flying right: %s, the ship %s" % (
        way, "bullets" if fired else "no bullets", "moved" if moved else "stayed"))
    # Sliding off Fire: no more volleys leave the ship (bullets climb out of the band above it
    # within a volley's time).
    f.move(2, centre(s, "canvas"))
    let_go(s, ".control.fire")
    x, y = ship_at(s)
    band = (max(0, int(x) - 80), max(0, int(y) - 160), min(1008, int(x) + 80), int(y))
    cleared = until(lambda: red_bullets(s, band) == 0)
    above = max(red_bullets(s, band) for _ in range(10)) if cleared else None
    f.lift(2)
    check(above == 0, "glyphraid %s: a finger slid off Fire and bullets keep leaving the ship "
          "(%s pixels)" % (way, above))


# Records the keys the touch controls send the game, as [key, down].
RECORD_KEYS_JS = """(() => {
  window.kitSent = [];
  const send = Module.kitTouchKey;
  Module.kitTouchKey = (key, down) => { kitSent.push([key, down]); send(key, down); };
  return true;
})()"""


def sent(s, key):
    return [down for k, down in s.evaluate("kitSent") if k == key]


def check_quit(s, game, way):
    """A short tap on the quit key sends nothing and the game goes on; one held for a second
    sends Escape (Glyphraid ends)."""
    f = Fingers(s)
    quit_at = s.evaluate("(() => { const r = document.querySelector('.control.quit')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2,"
                         " r.top + r.height / 2]; })()")
    f.tap(tuple(quit_at), hold=0.4)
    time.sleep(0.8)  # past the second a held finger needs
    check(sent(s, ESCAPE) == [] and s.evaluate("Module.kitExitCode") is None,
          "%s %s: a short tap on the quit key sent %s" % (game, way, sent(s, ESCAPE)))
    filling = None
    f.press(9, tuple(quit_at))
    time.sleep(0.5)
    filling = s.evaluate("document.querySelector('.control.quit').classList.contains('charging')"
                         " && getComputedStyle(document.querySelector('.control.quit'),"
                         " '::before').transform")
    check(sent(s, ESCAPE) == [], "%s %s: the quit key sent Escape within half a second" % (
        game, way))
    check(until(lambda: sent(s, ESCAPE) == [True], timeout=2), "%s %s: the quit key held sent "
          "%s" % (game, way, sent(s, ESCAPE)))
    f.lift(9)
    check(until(lambda: sent(s, ESCAPE) == [True, False]), "%s %s: the quit key was not let go"
          % (game, way))
    # Half-way the fill has grown part of the way across (a scale between none and all).
    scale = float(filling.split("(")[1].split(",")[0]) if filling and "(" in filling else None
    check(scale is not None and 0.1 < scale < 0.9, "%s %s: the quit key's fill half-way: %s" % (
        game, way, filling))
    if game == "glyphraid":
        check(until(lambda: s.evaluate("Module.kitExitCode") == 0, timeout=5),
              "glyphraid %s: Quit held did not end the game" % way)


def full_screen(s):
    """Taps the full-screen button; whether the browser went full screen (it may refuse)."""
    Fingers(s).tap(button(s, "Full screen"), hold=0.1)
    return until(lambda: s.evaluate("!!document.fullscreenElement"), timeout=1)


def play(s, game, way, size, density, full, shots):
    width, height = size
    s.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    s.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
           deviceScaleFactor=density, mobile=True, screenOrientation=dict(
               type="portraitPrimary" if way == "portrait" else "landscapePrimary",
               angle=0 if way == "portrait" else 90))
    s.open(game + "/")
    s.wait_for("Module.kitStats.frames > 0 || Module.kitExitCode !== undefined", timeout=30)
    check(s.evaluate("Module.kitExitCode") is None, "%s ended at start" % game)
    w, h, pw, ph = check_layout(s, game, way, size, density)
    check(not s.evaluate("Module.kitAudio"), "%s: sound before any touch" % game)
    s.evaluate(RECORD_KEYS_JS)
    # "hold ENTER": Gridsiege's title asks for Enter down at a frame.
    Fingers(s).tap(centre(s, "canvas"))
    started = gridsiege_started if game == "gridsiege" else glyphraid_started
    check(until(lambda: started(s)) and sent(s, ENTER) == [True, False],
          "%s %s: a tap on the title picture began no game (sent %s)" % (
              game, way, sent(s, ENTER)))
    if full:
        (gridsiege if game == "gridsiege" else glyphraid)(s, way)
    s.screenshot(os.path.join(shots, "phone-%d-%s-%s.png" % (size[0] if way == "portrait" else
                                                              size[1], game, way)))
    check_quit(s, game, way)
    went = full_screen(s)
    check(not [line for line in s.console if line.startswith("exception")],
          "%s %s: the page threw: %s" % (game, way, s.console))
    cell = CELL[game]
    return "picture %.0fx%.0f CSS px, a character %.1f x %.1f CSS px; full screen %s" % (
        w, h, cell[0] * w / pw, cell[1] * h / ph, "taken" if went else "refused")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--shots", metavar="DIR", help="where the screenshots go")
    args = p.parse_args()
    shots = args.shots or os.path.join(os.path.dirname(os.path.abspath(args.site)), "shots")
    why = browser_check.missing_requirements()
    if why:
        print("phone test skipped: " + why, file=sys.stderr)
        return 77
    os.makedirs(shots, exist_ok=True)
    failed = False
    for n, (phone, density) in enumerate(PHONES):
        for game in ("gridsiege", "glyphraid"):
            for way, size in (("portrait", phone), ("landscape", phone[::-1])):
                # A browser for each page: after two fingers on one page Chromium's touch
                # emulation sends the next page no touches.
                with Session(args.site, width=size[0], height=size[1]) as s:
                    name = "%dx%d" % phone
                    try:
                        got = play(s, game, way, size, density, n == 0, shots)
                        print("%s %-9s ok   %-9s %s" % (name, game, way, got))
                    except (Failed, CheckError) as e:
                        failed = True
                        print("%s %-9s FAIL %-9s %s" % (name, game, way, e))
                        print("  console:\n    " + "\n    ".join(s.console[-15:]))
    print("screenshots in " + shots)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
