#!/usr/bin/python3
"""Replays in both games' web pages, in headless Chromium, cross-checked with the Linux build.

    tests/web/replays_test.py [SITE] [--shots DIR]

  corpus   each replay of tests/replays/ dropped on its game's page (the first opened with "Open
           replay" instead): the page goes to its link (#replay=..., deflate-raw in base64url,
           which decodes here to the file's bytes) and plays it, with its sound, Right held to
           run it fast; the line the page prints at its end is the one `tools/replay-verify`
           gives for the file on Linux. A key then brings the page back to its own game.
  played   a short game of Glyphraid and one of Gridsiege, played with keys; at each game's end
           a real click on "Copy replay link" puts its link on the clipboard (where the
           clipboard refuses, the link is shown in a field, selected); its replay, written to a
           file, reruns as recorded on Linux, and the link opened plays it to the same line.
           Watching leaves the page's stored files (its best score, its kept replays) as they
           were, also for a replay far better than the player's, watched to its end and left
           with Escape.
  broken   links truncated, corrupted, of the other game, too large, and files dropped that are
           too large or of the other game: each gives one note on the page, and no frame of a
           replay is shown; a link made here (not by the page) of a good replay plays.
  phone    Glyphraid played and ended with touches on a phone held on its side (Chromium's
           mobile emulation): the button is on the screen, uncovered, at least 44 CSS pixels
           high, and a tap copies a link whose replay reruns on Linux.
In Firefox ESR and WebKit (each where installed; WebKit on a private X server without a display):
a short replay of each game through its link, to Linux's line, with its sound; a broken link's
note; a game's link made by that browser reruns on Linux.
The page after each game's end, with its button, is kept as DIR/replay-GAME.png and
DIR/replay-phone.png (default DIR: shots beside SITE). The verifiers come from a Linux build with
its tools (build/, or $KIT_BUILD). Prints each corpus replay's line in the page and on Linux, and
its link's length. Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or
python3-websocket, or no Linux build).
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

from page_checks import PAGE_SIZE, ROOT, Failed, check, wait_title
import bidi_check  # noqa: E402  (page_checks puts tools/web on the path)
import browser_check  # noqa: E402
import webdriver_check  # noqa: E402
from browser_check import Browser, CheckError, Server  # noqa: E402

CORPUS = os.path.join(ROOT, "tests", "replays")
VERIFY = os.path.join(ROOT, "tools", "replay-verify")
GAME_OF = {"gsreplay": "gridsiege", "grreplay": "glyphraid"}
BETTER = {"gridsiege": "gridsiege-newcomer.gsreplay",  # than a short game, for each game
          "glyphraid": "glyphraid-restart-pause-escape.grreplay"}
PHONE = (844, 390, 3)  # a phone on its side: CSS pixels, device pixels to one

# The page's stored files: what the kit keeps, mirrored into localStorage (storage_web.cpp). Their
# contents only: a page left while its own game runs saves its files again, as they are.
STORED_JS = ("JSON.stringify(Object.keys(localStorage).filter(k => k.startsWith('kit-kept:'))"
             ".sort().map(k => [k, localStorage.getItem(k)]))")
SAID_JS = "document.querySelector('.share .said').textContent"
NOTES_JS = """(() => {
  const ended = document.querySelector('#ended');
  return {ended: ended.hidden ? null : ended.querySelector('.message').textContent,
          notices: Array.from(document.querySelectorAll('.view .notice'), p => p.textContent)};
})()"""

# A file dropped on the page, as the browser hands it over from the desktop.
DROP_JS = """((name, bytes) => {
  const transfer = new DataTransfer();
  transfer.items.add(new File([new Uint8Array(bytes)], name));
  for (const type of ['dragenter', 'dragover', 'drop'])
    document.querySelector('canvas').dispatchEvent(
        new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
  return true;
})(%s, %s)"""


def deflated(data):
    """A link's DATA for a file's bytes: deflate-raw, base64url without padding."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return base64.urlsafe_b64encode(packer.compress(data) + packer.flush()).decode().rstrip("=")


def inflated(link):
    """The file a link holds (None when it holds none that decodes)."""
    fields = dict(f.split("=", 1) for f in link.split("#", 1)[1].split("&") if "=" in f)
    data = fields.get("replay", "")
    try:
        if data.startswith("raw."):
            return base64.urlsafe_b64decode(data[4:] + "=" * (-len(data[4:]) % 4))
        return zlib.decompress(base64.urlsafe_b64decode(data + "=" * (-len(data) % 4)), -15)
    except (ValueError, zlib.error):
        return None


def linux_line(path):
    """What tools/replay-verify says of a file (its line without the file's name)."""
    r = subprocess.run([VERIFY, path], capture_output=True, text=True)
    check(r.returncode in (0, 1) and r.stdout.startswith(path + ": "),
          "replay-verify %s: status %d, %r %r" % (path, r.returncode, r.stdout, r.stderr))
    return r.stdout[len(path) + 2:].strip()


def page_line(page, game, fast=True, timeout=120):
    """Waits for the watched replay's end (Right held meanwhile when fast): the line the page
    printed. The sound runs, from the first key on."""
    wait_title(page, game)
    key = "ArrowRight" if fast else "ArrowLeft"  # Left steers nothing: it only starts the sound
    page.key_down(key)
    try:
        page.wait_for("Module.kitPrinted.some(l => l.startsWith('%s ')) || "
                      "Module.kitExitCode !== undefined" % game, timeout=timeout)
    finally:
        page.key_up(key)
    check(page.evaluate("Module.kitExitCode") is None,
          "%s: the replay stopped: %s" % (game, page.evaluate(NOTES_JS)))
    sound = page.evaluate("Module.kitAudio && [Module.kitAudio.context.state, "
                          "Module.kitStats.soundBlocks]")
    check(sound and sound[0] == "running" and sound[1] > 4, "%s: the sound while watching: %s" % (
        game, sound))
    return [line for line in page.evaluate("Module.kitPrinted") if line.startswith(game + " ")][-1]


def back_to_game(page, game, key="Space"):
    """After a watched replay's end any key leaves (Escape, also before): the page is its own
    game again."""
    page.press(key, hold=0.05)
    page.wait_for("location.hash === '' && window.Module && Module.kitStats && "
                  "Module.kitStats.frames > 0", timeout=20)
    check(page.evaluate("Module.kitExitCode") is None and
          page.evaluate("document.querySelector('#ended').hidden") and
          not page.evaluate("Module.kitWatching"),
          "%s: after the replay the page is %r" % (game, page.evaluate(NOTES_JS)))


def thrown(page):
    return [line for line in page.console if line.startswith("exception")]


def corpus(page, server, report):
    """Each corpus file opened on its page, played there, its line against Linux's."""
    first = sorted(os.listdir(CORPUS))[0]
    for name in sorted(os.listdir(CORPUS)):
        path = os.path.join(CORPUS, name)
        game = GAME_OF[name.rsplit(".", 1)[1]]
        with open(path, "rb") as f:
            data = f.read()
        page.open(server.url + game + "/")
        wait_title(page, game)
        if name == first:  # through "Open replay"'s file input, as its dialog fills it
            picker = page.call("Runtime.evaluate", expression="document.querySelector("
                               "'.commands input[type=file]')")["result"]
            page.call("DOM.setFileInputFiles", files=[path], objectId=picker["objectId"])
        else:
            page.evaluate(DROP_JS % (json.dumps(name), json.dumps(list(data))))
        page.wait_for("location.hash.startsWith('#replay=') && document.readyState === 'complete'",
                      timeout=20)
        link = page.evaluate("location.href")
        check(inflated(link) == data, "%s: the page's link does not hold the file" % name)
        check(link.endswith("&name=" + name), "%s: the link names %r" % (name, link[-40:]))
        linux = linux_line(path)
        seen = page_line(page, game)
        check(seen == linux, "%s: the page says %r, Linux %r" % (name, seen, linux))
        back_to_game(page, game)
        data_chars = len(link.split("#replay=", 1)[1].split("&", 1)[0])
        report.append("%-40s %5d bytes, link %5d characters (its replay= %5d)\n"
                      "      page:  %s\n      linux: %s" % (name, len(data), len(link), data_chars,
                                                           seen, linux))
    check(not thrown(page), "the pages threw: %s" % thrown(page))
    return "%d replays rerun in the page as on Linux" % len(os.listdir(CORPUS))


# The button's box, and whether it is to be seen whole: on the screen, and nothing over any of
# its corners.
BUTTON_JS = """(() => {
  const b = document.querySelector('.share button');
  if (!b || b.textContent !== 'Copy replay link' || b.closest('[hidden]')) return null;
  const r = b.getBoundingClientRect();
  const at = (x, y) => document.elementFromPoint(x, y) === b;
  return {box: [r.left, r.top, r.right, r.bottom],
          whole: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight &&
                 at(r.left + 2, r.top + 2) && at(r.right - 2, r.top + 2) &&
                 at(r.left + 2, r.bottom - 2) && at(r.right - 2, r.bottom - 2)};
})()"""


def centre_of(page, selector):
    return page.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect(); "
                         "return [r.left + r.width / 2, r.top + r.height / 2]; })()" %
                         json.dumps(selector))


def tap(page, at, hold=0.05):
    """One finger on the screen at (x, y) for hold seconds."""
    point = [dict(x=at[0], y=at[1], id=1, radiusX=4, radiusY=4)]
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
    time.sleep(hold)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def copy_link(page, touch=False):
    """Clicks (or taps) "Copy replay link", which must be seen whole, and returns what the
    clipboard then holds."""
    button = page.evaluate(BUTTON_JS)
    check(button and button["whole"], "the \"Copy replay link\" button: %s" % button)
    left, top, right, bottom = button["box"]
    at = ((left + right) / 2, (top + bottom) / 2)
    page.evaluate("navigator.clipboard.writeText(''), true")
    if touch:
        tap(page, at)
    else:
        for kind in ("mousePressed", "mouseReleased"):
            page.call("Input.dispatchMouseEvent", type=kind, x=at[0], y=at[1], button="left",
                      clickCount=1)
    page.wait_for(SAID_JS, timeout=10)
    check(page.evaluate(SAID_JS).startswith("Copied"), "the copy: %r" % page.evaluate(SAID_JS))
    return page.evaluate("navigator.clipboard.readText()")


def play_glyphraid(page):
    """Enter starts; a little flying and firing; Escape ends the program (and its game)."""
    page.press("Enter", hold=0.1)
    time.sleep(0.4)
    page.key_down("ArrowLeft")
    page.key_down("Space")
    time.sleep(0.8)
    page.key_up("ArrowLeft")
    page.key_down("ArrowUp")
    time.sleep(0.5)
    page.key_up("ArrowUp")
    page.key_up("Space")
    page.press("Escape", hold=0.1)
    page.wait_for("Module.kitExitCode !== undefined", timeout=10)
    check(page.evaluate("Module.kitExitCode") == 0, "glyphraid: Escape ended with code %s" %
          page.evaluate("Module.kitExitCode"))


def play_gridsiege(page):
    """Held Enter starts; the gun rolls and fires; Escape pauses and Escape again ends the game,
    which goes back to the title while the program runs on."""
    page.press("Enter", hold=0.3)
    time.sleep(0.5)
    page.key_down("ArrowRight")
    for _ in range(3):
        page.press("ControlLeft", hold=0.1)
        time.sleep(0.2)
    page.key_up("ArrowRight")
    page.press("Escape", hold=0.1)
    time.sleep(0.3)
    page.press("Escape", hold=0.1)
    page.wait_for("!document.querySelector('.share').hidden", timeout=10)
    check(page.evaluate("Module.kitExitCode") is None, "gridsiege: the program ended")


def played(page, server, shots):
    """A game played in each page; its copied link verified on Linux and watched in the page."""
    page.call("Browser.grantPermissions", origin=server.url.rstrip("/"),
              permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    seen = []
    for game, play, ext in (("glyphraid", play_glyphraid, "grreplay"),
                            ("gridsiege", play_gridsiege, "gsreplay")):
        page.open(server.url + game + "/")
        wait_title(page, game)
        check(page.evaluate("document.querySelector('.share').hidden"),
              "%s: a replay link offered before any game" % game)
        play(page)
        page.screenshot(os.path.join(shots, "replay-%s.png" % game))
        link = copy_link(page)
        # A clipboard that refuses (a page not served securely has none): the link is shown in a
        # field, selected, to copy by hand.
        page.evaluate("Object.defineProperty(navigator, 'clipboard', {value: {writeText: () => "
                      "Promise.reject(new DOMException('refused', 'NotAllowedError'))}}), true")
        page.evaluate("document.querySelector('.share button').click(), true")
        shown = page.wait_for("(f => !f.hidden && [f.value, document.activeElement === f, "
                              "f.selectionEnd - f.selectionStart])(document.querySelector("
                              "'.share input'))", timeout=5)
        check(shown == [link, True, len(link)] and "did not copy" in page.evaluate(SAID_JS),
              "%s: a refused copy shows %s, %r" % (game, shown, page.evaluate(SAID_JS)))
        kept = page.evaluate("Array.from(Module.FS.readFile('/saved/%s/last.%s'))" % (game, ext))
        data = inflated(link)
        check(data == bytes(kept), "%s: the copied link does not hold the kept replay" % game)
        stored = page.evaluate(STORED_JS)
        with tempfile.NamedTemporaryFile(suffix="." + ext) as f:
            f.write(data)
            f.flush()
            linux = linux_line(f.name)
        check(linux.endswith(": reruns as recorded"), "%s: on Linux the page's game: %s" % (
            game, linux))
        check(all("kit-kept:%s/%s.%s" % (game, which, ext) in stored for which in ("last", "best")),
              "%s: the kept replays are not in the store: %s" % (game, stored[:200]))
        page.open(link)
        watched = page_line(page, game, fast=False)
        check(watched == linux, "%s: its link plays to %r, Linux %r" % (game, watched, linux))
        back_to_game(page, game)
        # A replay far better than the player's game, watched to its end, and again left with
        # Escape soon after its start, is kept as neither.
        with open(os.path.join(CORPUS, BETTER[game]), "rb") as f:
            better = server.url + game + "/#replay=" + deflated(f.read())
        page.open(better)
        page_line(page, game)
        back_to_game(page, game)
        page.open(better)
        wait_title(page, game)
        time.sleep(0.5)
        back_to_game(page, game, key="Escape")
        after = page.evaluate(STORED_JS)
        check(after == stored, "%s: watching changed the stored files: %s" % (game, [
            k for k, v in set(map(tuple, json.loads(after))) ^ set(map(tuple, json.loads(stored)))]))
        seen.append("%s %d-character link: %s" % (game, len(link), linux))
    check(not thrown(page), "the pages threw: %s" % thrown(page))
    return "; ".join(seen)


def broken(page, server):
    """Bad links and files: one note each, no replay shown; a link made here plays."""
    with open(os.path.join(CORPUS, "gridsiege-newcomer.gsreplay"), "rb") as f:
        grid = f.read()
    with open(os.path.join(CORPUS, "glyphraid-flier.grreplay"), "rb") as f:
        glyph = f.read()
    whole = deflated(grid)
    cut = len(whole) // 2 + (len(whole) // 2 % 4 == 1)  # still base64url, of too few bytes
    flipped = grid[:100] + bytes([grid[100] ^ 0x55]) + grid[101:]
    links = (  # what the link holds, and what the note says
        ("the text cut short", whole[:cut], "does not decompress"),
        ("the file cut short", deflated(grid[:len(grid) // 2]), "cut short"),
        ("a byte of the file changed", deflated(flipped), "damaged"),
        ("a letter of the text changed", whole[:30] + ("B" if whole[30] == "A" else "A") +
         whole[31:], "cannot play the replay"),
        ("not base64url", "no*such+link", "not base64url"),
        ("Glyphraid's replay", deflated(glyph), "replay of glyphraid"),
        ("3 MB once decompressed", deflated(b"\0" * (3 << 20)), "larger than any replay"),
    )
    for what, data, words in links:
        page.open(server.url + "gridsiege/#replay=" + data)
        page.wait_for("Module.kitExitCode !== undefined", timeout=20)
        notes = page.evaluate(NOTES_JS)
        check(page.evaluate("Module.kitExitCode") not in (0, None) and notes["notices"] == [] and
              words in (notes["ended"] or ""), "%s: the page says %s" % (what, notes))
        check(page.evaluate("Module.kitStats.frames") == 0, "%s: a replay was shown" % what)
    page.open(server.url + "gridsiege/#replay=" + deflated(grid))
    check(page_line(page, "gridsiege") == linux_line(
        os.path.join(CORPUS, "gridsiege-newcomer.gsreplay")), "a link made here plays otherwise")
    # Files dropped on the page at play: one too large to be a replay is refused with a notice,
    # the game going on; the other game's is watched here, and its note says whose it is.
    page.open(server.url + "gridsiege/")
    wait_title(page, "gridsiege")
    page.evaluate("((transfer) => { transfer.items.add(new File([new Uint8Array((1 << 20) + 1)],"
                  " 'huge.gsreplay')); document.querySelector('canvas').dispatchEvent(new "
                  "DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));"
                  " return true; })(new DataTransfer())")
    notes = page.wait_for("(n => n.notices.length && n)(%s)" % NOTES_JS, timeout=5)
    time.sleep(0.5)
    frames = page.evaluate("Module.kitStats.frames")
    check(len(notes["notices"]) == 1 and "larger than any replay" in notes["notices"][0] and
          notes["ended"] is None and page.evaluate("location.hash") == "",
          "a file too large dropped: the page says %s" % notes)
    time.sleep(0.3)
    check(page.evaluate("Module.kitStats.frames") > frames + 5, "the game stopped at the drop")
    page.evaluate(DROP_JS % (json.dumps("flier.grreplay"), json.dumps(list(glyph))))
    page.wait_for("location.hash.startsWith('#replay=') && Module.kitExitCode !== undefined",
                  timeout=20)
    notes = page.evaluate(NOTES_JS)
    check("replay of glyphraid" in (notes["ended"] or "") and notes["notices"] == [] and
          page.evaluate("Module.kitStats.frames") == 0, "a Glyphraid file dropped: %s" % notes)
    check(not thrown(page), "the pages threw: %s" % thrown(page))
    return "%d bad links and 2 bad files, each one note; a link made here plays" % len(links)


def phone(page, server, shots):
    """The button on a phone, after Glyphraid ends there."""
    width, height, density = PHONE
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
              deviceScaleFactor=density, mobile=True,
              screenOrientation=dict(type="landscapePrimary", angle=90))
    page.call("Browser.grantPermissions", origin=server.url.rstrip("/"),
              permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
    page.open(server.url + "glyphraid/")
    wait_title(page, "glyphraid")
    check(page.evaluate("document.querySelector('.stage').classList.contains('touch')"),
          "no touch controls on the phone")
    # A tap on the picture starts; the quit key held for a second ends the program.
    tap(page, centre_of(page, "canvas"))
    time.sleep(1.0)
    tap(page, centre_of(page, ".control.quit"), hold=1.5)
    page.wait_for("Module.kitExitCode !== undefined", timeout=10)
    page.screenshot(os.path.join(shots, "replay-phone.png"))
    left, top, right, bottom = page.evaluate(BUTTON_JS)["box"]
    check(bottom - top >= 44, "the button on the phone is %.0f CSS pixels high" % (bottom - top))
    data = inflated(copy_link(page, touch=True))
    check(data is not None, "the phone's copied link holds no replay")
    with tempfile.NamedTemporaryFile(suffix=".grreplay") as f:
        f.write(data)
        f.flush()
        linux = linux_line(f.name)
    check(linux.endswith(": reruns as recorded"), "on Linux the phone's game: %s" % linux)
    return "the button at %.0f,%.0f-%.0f,%.0f of %dx%d, seen whole; a tap copied its link: %s" % (
        left, top, right, bottom, width, height, linux)


def elsewhere(b):
    """In Firefox or WebKit (b, its session): a corpus replay of each game through its link, to
    Linux's line, with its sound; a broken link's note; Glyphraid's kept replay, its link made
    by this browser, reruns on Linux."""
    for name in ("gridsiege-two-games-pause-focus.gsreplay",
                 "glyphraid-restart-pause-escape.grreplay"):
        path = os.path.join(CORPUS, name)
        game = GAME_OF[name.rsplit(".", 1)[1]]
        with open(path, "rb") as f:
            b.open(game + "/#replay=" + deflated(f.read()))
        b.wait_for("window.Module && Module.kitStats && Module.kitStats.frames > 0", timeout=30)
        b.press("ArrowLeft")  # the sound's first key; Left steers no replay
        seen = b.wait_for("Module.kitPrinted.find(l => l.startsWith('%s ')) || "
                          "Module.kitExitCode !== undefined && String(Module.kitLastMessage)" %
                          game, timeout=60)
        linux = linux_line(path)
        check(seen == linux, "%s: the page says %r, Linux %r" % (name, seen, linux))
        sound = b.evaluate("Module.kitAudio && Module.kitAudio.context.state")
        check(sound == "running", "%s: the sound while watching: %s" % (name, sound))
    b.open("gridsiege/#replay=" + deflated(b"not a replay at all"))
    b.wait_for("window.Module && Module.kitExitCode !== undefined", timeout=30)
    notes = b.evaluate(NOTES_JS)
    check(notes["notices"] == [] and "cannot play the replay" in (notes["ended"] or "") and
          b.evaluate("Module.kitStats.frames") == 0, "a broken link: the page says %s" % notes)
    b.open("glyphraid/")
    b.wait_for("window.Module && Module.kitStats && Module.kitStats.frames > 0", timeout=30)
    b.press("Enter")
    time.sleep(0.5)
    b.press("Space", hold=0.6)
    b.press("Escape")
    b.wait_for("Module.kitExitCode !== undefined", timeout=10)
    link = b.evaluate("Module.kitReplayLink()")
    check(link and "#replay=" in link and not link.split("#replay=")[1].startswith("raw."),
          "no compressed link from the kept replay: %r" % link)
    with tempfile.NamedTemporaryFile(suffix=".grreplay") as f:
        f.write(inflated(link) or b"")
        f.flush()
        linux = linux_line(f.name)
    check(linux.endswith(": reruns as recorded"), "on Linux the page's game: %s" % linux)
    return "2 corpus links as on Linux, with sound; a broken link's note; its %d-character " \
        "link: %s" % (len(link), linux)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("site", nargs="?", default=os.path.join(ROOT, "build-web", "site"))
    p.add_argument("--shots", metavar="DIR", help="where the screenshots go")
    args = p.parse_args()
    shots = args.shots or os.path.join(os.path.dirname(os.path.abspath(args.site)), "shots")
    why = browser_check.missing_requirements()
    build = os.environ.get("KIT_BUILD", os.path.join(ROOT, "build"))
    if not why and not os.path.exists(os.path.join(build, "gridsiege", "replay_verify_gridsiege")):
        why = "no Linux build with its tools in %s (set KIT_BUILD)" % build
    if why:
        print("replays test skipped: " + why, file=sys.stderr)
        return 77
    os.environ["KIT_BUILD"] = build
    if not webdriver_check.missing_requirements() and not os.environ.get("DISPLAY") and \
            shutil.which("Xvfb"):  # WebKit shows a window: again, on a private X server
        helper = os.path.join(ROOT, "tools", "lib", "xvfb.sh")
        os.execvp("bash", ["bash", "-c", '. "$0" && private_display 1280x800 && "$@"', helper,
                           sys.executable] + sys.argv)
    os.makedirs(shots, exist_ok=True)
    failed = False
    report = []
    server = Server(args.site)
    try:
        for what, step, size in (
                ("corpus", lambda page: corpus(page, server, report), PAGE_SIZE),
                ("played", lambda page: played(page, server, shots), PAGE_SIZE),
                ("broken", lambda page: broken(page, server), PAGE_SIZE),
                ("phone", lambda page: phone(page, server, shots), PHONE[:2])):
            started = time.monotonic()
            with Browser(width=size[0], height=size[1]) as page:
                try:
                    print("replays   ok   %-7s %s (%.1f s)" % (what, step(page),
                                                              time.monotonic() - started))
                except (Failed, CheckError) as e:
                    failed = True
                    print("replays   FAIL %-7s %s" % (what, e))
                    print("  console:\n    " + "\n    ".join(page.console[-15:]))
            if what == "corpus":
                print("    " + "\n    ".join(report))
    finally:
        server.stop()
    # This machine has no sound device, and Firefox's context for it would never run: Firefox's
    # own stand-in for the sound system takes the blocks in its place.
    for browser, missing, session in (
            ("Firefox ESR", bidi_check.missing_requirements,
             lambda: bidi_check.FirefoxSession(args.site, prefs={
                 "media.cubeb.force_mock_context": True})),
            ("WebKit", lambda: webdriver_check.missing_requirements() or (
                "" if os.environ.get("DISPLAY") else "no display, and no Xvfb for one"),
             lambda: webdriver_check.WebKitSession(args.site, width=PAGE_SIZE[0],
                                                   height=PAGE_SIZE[1]))):
        if missing():
            print("replays   skip in %s: %s" % (browser, missing()))
            continue
        started = time.monotonic()
        try:
            b = session()
        except (CheckError, OSError) as e:  # a browser that does not start
            failed = True
            print("replays   FAIL in %s: it did not start: %s" % (browser, e))
            continue
        with b:
            try:
                print("replays   ok   in %s: %s (%.1f s)" % (browser, elsewhere(b),
                                                          time.monotonic() - started))
            except (Failed, CheckError) as e:
                failed = True
                print("replays   FAIL in %s: %s" % (browser, e))
                print("  console:\n    " + "\n    ".join(getattr(b, "console", [])[-15:]))
    print("screenshots in " + shots)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
