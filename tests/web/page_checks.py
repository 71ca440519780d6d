"""What the web tests share: the repository's root, the browser drivers of tools/web (run by
Debian's python3, which has python3-websocket, when the python3 first on the PATH lacks it), a
failed check, the colours that pick the games' objects out of a picture, the wait for a page's
title frame, and the way back to a page left by a link.

    from page_checks import ROOT, Failed, check  # first: it puts tools/web on the path
    from browser_check import Session
"""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import browser_check  # noqa: E402

if browser_check.websocket is None and sys.executable != "/usr/bin/python3" and os.path.exists(
        "/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

PAGE_SIZE = (1100, 760)  # both games fit at their own size, as on a laptop's screen

# Rules on a pixel's r, g, b (in JavaScript) that pick out one kind of object.
GUN = "g > 190 && b > 200"  # Gridsiege's gun: its pale cyan body on the floor (its wheels flicker)
SHOT = "r >= 170 && g >= 100 && b <= 80"  # Gridsiege: a climbing shot's yellow and orange "|"
RED = "r == 255 && g == 0 && b == 0"  # Glyphraid's bullets: pure red


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


def wait_title(page, game):
    """Waits for the game's first frame on page; the game must not have ended meanwhile."""
    page.wait_for("Module.kitStats.frames > 0", timeout=30)
    check(page.evaluate("Module.kitExitCode") is None, "%s ended at start" % game)


# Marks the page, and records in sessionStorage (which outlives a reload) that it came back from
# the browser's back/forward cache.
MARK_JS = ("sessionStorage.removeItem('kitRestored'), addEventListener('pageshow', e => { "
           "if (e.persisted) sessionStorage.setItem('kitRestored', '1'); }), "
           "window.kitBefore = true, true")
LEAVE_JS = ("(() => { const a = document.createElement('a'); a.href = '../'; "
            "document.body.append(a); a.click(); return true; })()")


def back_to(s, game, ended, cache_kept=True):
    """Leaves the game's page, running or ended, by a link and comes back with Back: the browser
    shows it from its back/forward cache, and a running game goes on (with its sound) while an
    ended one starts afresh. s: a Chromium or a Firefox session. cache_kept=False: the browser may
    also keep no page for Back (Firefox decides so now and then), and load it afresh: the game
    must then be at its title, playing. Returns what was seen."""
    s.open(game + "/")
    wait_title(s, game)
    if game == "glyphraid" or not ended:  # Escape ends Gridsiege on its title, Glyphraid in play
        s.press("Enter", hold=0.1)
        time.sleep(0.3)
    if ended:
        s.press("Escape", hold=0.1)
        s.wait_for("Module.kitExitCode !== undefined", timeout=10)
    s.evaluate(MARK_JS)
    s.evaluate(LEAVE_JS)
    s.wait_for("location.pathname === '/' && document.readyState === 'complete'", timeout=10)
    s.evaluate("history.back(), true")
    what = "%s %s" % (game, "ended" if ended else "running")
    restored = "location.pathname === '/%s/' && sessionStorage.getItem('kitRestored')" % game
    if not cache_kept:
        fresh = ("location.pathname === '/%s/' && !window.kitBefore && window.Module && "
                 "Module.kitStats && Module.kitStats.frames > 0" % game)
        s.wait_for("(%s) || (%s)" % (restored, fresh), timeout=30)
        if not s.evaluate("!!sessionStorage.getItem('kitRestored')"):
            check(s.evaluate("Module.kitExitCode") is None and
                  s.evaluate("document.querySelector('#ended').hidden"),
                  "%s: loaded afresh, the page shows %r" % (
                      what, s.evaluate("document.querySelector('#ended').innerText")))
            return "%s: loaded afresh" % what
    s.wait_for(restored, timeout=10)
    if ended:  # a fresh start of the page, its game at its title
        s.wait_for("!window.kitBefore && window.Module && Module.kitStats.frames > 0", timeout=30)
        check(s.evaluate("Module.kitExitCode") is None and
              s.evaluate("document.querySelector('#ended').hidden"),
              "%s: back from the cache, the page shows %r" % (
                  what, s.evaluate("document.querySelector('#ended').innerText")))
        return
    check(s.evaluate("window.kitBefore === true"), "%s: the page was loaded again" % what)
    f0 = s.evaluate("Module.kitStats.frames")
    time.sleep(0.5)
    made = s.evaluate("Module.kitStats.frames") - f0
    check(s.evaluate("Module.kitExitCode") is None and made > 10,
          "%s: back from the cache, %d frames in 0.5 s, ended with %s" % (
              what, made, s.evaluate("Module.kitExitCode")))
    state = s.evaluate("Module.kitAudio && Module.kitAudio.context.state")
    check(state == "running", "%s: back from the cache, the sound is %s" % (what, state))
