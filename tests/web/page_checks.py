"""What the web tests share: the repository's root, the browser drivers of tools/web (run by
Debian's python3, which has python3-websocket, when the python3 first on the PATH lacks it), a
failed check, the colours that pick the games' objects out of a picture, and the wait for a
page's title frame.

    from page_checks import ROOT, Failed, check  # first: it puts tools/web on the path
    from browser_check import Session
"""

import os
import sys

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
