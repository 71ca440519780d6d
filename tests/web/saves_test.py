#!/usr/bin/python3
"""Glyphraid's best score where the browser's storage fails it, in headless Chromium.

    tests/web/saves_test.py [SITE]

  full     the origin's localStorage filled until setItem throws (as on a shared pages site): the
           score saved at the end is there after a reload, and nothing is said of a loss;
  blocked  the site's data blocked (cookies blocked, in the profile's settings): the game plays,
           and under the picture the page says once, in words, that the save was not kept;
  killed   the browser killed (SIGKILL) as soon as the page shows the end (which waits for the
           save to reach the disk), and started again on the same profile: the score is there.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or python3-websocket).
"""

import json
import os
import shutil
import struct
import sys
import tempfile
import time

from page_checks import PAGE_SIZE, ROOT, Failed, check, wait_title
import browser_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import Browser, CheckError, Server  # noqa: E402

SAVED = "/saved/glyphraid/.HS"
NOTICE_JS = "Array.from(document.querySelectorAll('.view .notice'), p => p.innerText)"

# Fills localStorage until not even one more character fits; returns the characters stored.
FILL_JS = """(() => {
  let size = 1 << 20, stored = 0, i = 0;
  while (size >= 1) {
    try { localStorage.setItem('fill-' + i++, 'x'.repeat(size)); stored += size; }
    catch (e) { size = Math.floor(size / 2); }
  }
  return stored;
})()"""


def best_bytes(value):
    return json.dumps(list(struct.pack("<i", value)))


def saved_best(page):
    """The best score in the game's file (None: no file)."""
    data = page.evaluate("(() => { try { return Array.from(Module.FS.readFile('%s')); } "
                         "catch (e) { return null; } })()" % SAVED)
    return None if data is None else struct.unpack("<i", bytes(data))[0] if len(data) == 4 else -1


def play_and_save(page, best):
    """Starts Glyphraid, puts best in its file (as a copy that saved it) and ends with Escape,
    which saves the better of that and the game's own."""
    page.evaluate("Module.FS.writeFile('%s', new Uint8Array(%s)), true" % (SAVED, best_bytes(best)))
    page.press("Enter", hold=0.1)
    time.sleep(0.3)
    page.press("Escape", hold=0.1)
    page.wait_for("Module.kitExitCode !== undefined", timeout=10)
    check(page.evaluate("Module.kitExitCode") == 0, "Escape ended with code %s" %
          page.evaluate("Module.kitExitCode"))


def open_game(page, server):
    page.open(server.url + "glyphraid/")
    wait_title(page, "glyphraid")


def full(server):
    with Browser(width=PAGE_SIZE[0], height=PAGE_SIZE[1]) as page:
        open_game(page, server)
        stored = page.evaluate(FILL_JS)
        play_and_save(page, 7531)
        check(page.evaluate(NOTICE_JS) == [], "a loss told while IndexedDB kept the save: %s"
              % page.evaluate(NOTICE_JS))
        page.reload()
        wait_title(page, "glyphraid")
        best = saved_best(page)
        check(best == 7531, "after a reload the best is %s, not 7531" % best)
        return "localStorage full at %.1f M characters: the best kept, read back after a reload" % (
            stored / 1e6)


def blocked(server):
    profile = tempfile.mkdtemp(prefix="kit-web-blocked-")
    try:
        os.makedirs(os.path.join(profile, "Default"))
        with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
            json.dump({"profile": {"default_content_setting_values": {"cookies": 2}}}, f)
        with Browser(width=PAGE_SIZE[0], height=PAGE_SIZE[1], profile=profile) as page:
            open_game(page, server)
            check(page.evaluate("(() => { try { localStorage.length; return false; } "
                                "catch (e) { return true; } })()"), "localStorage is not blocked")
            f0 = page.evaluate("Module.kitStats.frames")
            play_and_save(page, 2222)
            check(page.evaluate("Module.kitStats.frames") > f0 + 10, "the game made no frames")
            page.evaluate("Module.FS.writeFile('%s', new Uint8Array(%s)), true" % (
                SAVED, best_bytes(3333)))  # a second save that is lost: no second notice
            notices = page.evaluate(NOTICE_JS)
            check(len(notices) == 1 and "did not keep" in notices[0],
                  "the page says %s of the lost save" % notices)
            box = page.evaluate("(() => { const n = document.querySelector('.view .notice')"
                                ".getBoundingClientRect(), c = document.querySelector('canvas')"
                                ".getBoundingClientRect(); return n.height > 0 && "
                                "n.top >= c.bottom - 0.5 && n.bottom <= innerHeight; })()")
            check(box, "the notice is not to be seen under the picture")
            return "one notice under the picture: %r" % notices[0]
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def killed(server):
    profile = tempfile.mkdtemp(prefix="kit-web-killed-")
    try:
        page = Browser(width=PAGE_SIZE[0], height=PAGE_SIZE[1], profile=profile)
        try:
            open_game(page, server)
            play_and_save(page, 8642)
            waited = page.evaluate("Module.kitSaves.waitedMs")
            page.kill()  # as soon as the page shows the end
        finally:
            page.close()
        with Browser(width=PAGE_SIZE[0], height=PAGE_SIZE[1], profile=profile) as page:
            open_game(page, server)
            best = saved_best(page)
            check(best == 8642, "after the browser was killed the best is %s, not 8642" % best)
        return "the end waited %.1f ms for the disk, killed then: the best there on restart" % (
            waited)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
    why = browser_check.missing_requirements()
    if why:
        print("saves test skipped: " + why, file=sys.stderr)
        return 77
    failed = False
    server = Server(site)
    try:
        for what, step in (("full", full), ("blocked", blocked), ("killed", killed)):
            started = time.monotonic()
            try:
                print("saves     ok   %-8s %s (%.1f s)" % (what, step(server),
                                                          time.monotonic() - started))
            except (Failed, CheckError) as e:
                failed = True
                print("saves     FAIL %-8s %s" % (what, e))
    finally:
        server.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
