#!/usr/bin/python3
"""Both games' pages installed and offline, in headless Chromium.

    tests/web/offline_test.py [SITE]

SITE is the folder tools/web/build-web.sh fills (default build-web/site); a copy of it is served,
so that a new build can be put in its place. For each game:
  installable  once its service worker controls the page, Chromium reports no installability
               errors and reads the manifest (name, standalone, the 192 and 512 px icons);
  offline      with the server stopped, a reload shows the title frame, and a key starts the
               sound through its worklet;
  index        with the server stopped, the ended panel's "Both games" opens the site's index,
               with its style sheet (the index's own worker, which a game's page registers);
  update       a new build served (another version in its worker) replaces the game's cache,
               leaving the other game's alone, and the next reload is the new build, offline too.
Exit status: 0 passed, 1 failed, 77 skipped (no Chromium or python3-websocket).
"""

import os
import re
import shutil
import sys
import tempfile
import time

from page_checks import PAGE_SIZE, ROOT, Failed, check, wait_title
import browser_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import CheckError, Session  # noqa: E402

GAMES = ("gridsiege", "glyphraid")
CACHES_JS = "caches.keys()"
NEW_BUILD = "new-build"  # what the test's new build adds to each game's version and page


def caches(s):
    return s.evaluate(CACHES_JS)


def worker_version(site, game):
    with open(os.path.join(site, game, "sw.js")) as f:
        found = re.search(r"^const CACHE = PREFIX \+ '([^']+)';$", f.read(), re.M)
    check(found, "%s: no cache name in sw.js" % game)
    return found.group(1)


def serve_new_build(site, game):
    """What a new build changes: the worker's version, and the page (a mark the test looks for)."""
    path = os.path.join(site, game, "sw.js")
    with open(path) as f:
        text = f.read()
    version = worker_version(site, game)
    with open(path, "w") as f:
        f.write(text.replace("'%s'" % version, "'%s-%s'" % (version, NEW_BUILD)))
    path = os.path.join(site, game, "index.html")
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace("</head>", '<meta name="kit-build" content="%s">\n</head>' % NEW_BUILD))


def is_new_build(s):
    return s.evaluate("!!document.querySelector('meta[name=kit-build]')")


def title(s, game):
    """Waits for the title frame; returns the time to it (page ms)."""
    wait_title(s, game)
    summary = s.canvas_summary()
    check(summary and summary["colours"] >= 8, "no title frame: %s" % summary)
    return s.evaluate("Module.kitStats.firstFrameMs")


def installable(s, site, game, version):
    s.open(game + "/")
    title(s, game)
    s.wait_for("navigator.serviceWorker.controller !== null", timeout=30)
    check(game + "-" + version in caches(s), "no cache %s-%s: %s" % (game, version, caches(s)))
    try:  # the index's worker, registered by the game's page beside its own
        s.wait_for("(async () => (await %s).some(k => k.startsWith('site-')))()" % CACHES_JS,
                   timeout=30)
    except CheckError:
        raise Failed("no cache of the site's index: %s" % caches(s))
    errors = s.call("Page.getInstallabilityErrors")["installabilityErrors"]
    check(not errors, "installability errors: %s" % errors)
    manifest = s.call("Page.getAppManifest")
    check(not manifest.get("errors"), "the manifest's errors: %s" % manifest["errors"])
    parsed = manifest.get("manifest") or {}
    sizes = sorted(icon["sizes"] for icon in parsed.get("icons", []))
    # Each game its own app: its id (its start address unless given) is under its own folder.
    check(parsed.get("name") == game.capitalize() and
          parsed.get("display") in ("standalone", "kStandalone") and
          parsed.get("id", "").endswith("/%s/" % game) and sizes == ["192x192", "512x512"],
          "the manifest as read: %s" % parsed)
    folder = os.path.join(site, game)
    icons = sorted(f for f in os.listdir(folder) if f.startswith("icon-"))
    kb = sum(os.path.getsize(os.path.join(folder, f)) for f in icons) / 1024
    return "no installability errors, cache %s-%s, %s: %.0f KB" % (
        game, version, ", ".join(icons), kb)


def offline(s, game, new_build):
    s.open(game + "/")
    first = title(s, game)
    check(is_new_build(s) == new_build, "the %s build's page" % ("older" if new_build else "new"))
    # The sound's worklet is loaded at the first key: from the cache too.
    s.press("Enter", hold=0.1)
    s.wait_for("Module.kitStats.soundBlocks > 4", timeout=10)
    node = s.evaluate("Module.kitAudio.node.constructor.name")
    check(node == "AudioWorkletNode", "sound through a %s" % node)
    return "title at %.0f ms and sound with the server stopped" % first


def index(s, game):
    """The ended panel's "Both games" leads to the site's index, styled, with no network."""
    s.open(game + "/")
    title(s, game)
    if game == "glyphraid":  # Escape ends Gridsiege on its title, Glyphraid in play
        s.press("Enter", hold=0.1)
        time.sleep(0.3)
    s.press("Escape", hold=0.1)
    s.wait_for("Module.kitExitCode !== undefined", timeout=10)
    s.evaluate("document.querySelector('#ended a').click(), true")
    s.wait_for("location.pathname === '/' && document.readyState === 'complete'", timeout=10)
    shown = s.evaluate("[document.title, document.querySelectorAll('main li a').length, "
                       "getComputedStyle(document.body).backgroundColor, "
                       "!!navigator.serviceWorker.controller]")
    # From the index's worker, not from what the browser's own cache may have kept.
    check(shown == ["Gridsiege and Glyphraid", 2, "rgb(0, 0, 0)", True],
          "the index shows [title, games, background, controlled]: %s" % shown)
    return "the ended panel's link to the index, styled, with the server stopped"


def update(s, game, version):
    """The older build starts from its cache; its worker finds the new one and takes over."""
    s.open(game + "/")
    title(s, game)
    new = "%s-%s-%s" % (game, version, NEW_BUILD)
    try:
        s.wait_for("(async () => { const k = await %s; return k.includes('%s') && "
                   "!k.includes('%s-%s'); })()" % (CACHES_JS, new, game, version), timeout=30)
    except CheckError:
        raise Failed("after a new build was served the caches are %s" % caches(s))
    for other in GAMES:
        check(any(name.startswith(other + "-") for name in caches(s)),
              "the update left no cache of %s: %s" % (other, caches(s)))
    s.reload()
    title(s, game)
    check(is_new_build(s), "the page after the update is the older build's")
    return "the new build's page, cache " + new


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
    why = browser_check.missing_requirements()
    if why:
        print("offline test skipped: " + why, file=sys.stderr)
        return 77
    served = tempfile.mkdtemp(prefix="kit-web-offline-")
    try:
        shutil.copytree(site, served, dirs_exist_ok=True)
        versions = {game: worker_version(served, game) for game in GAMES}
        with Session(served, width=PAGE_SIZE[0],
                     height=PAGE_SIZE[1]) as s:
            return run(s, served, versions)
    finally:
        shutil.rmtree(served, ignore_errors=True)


def stage(what, step):
    """Runs step for each game; prints a line for each and returns whether all passed."""
    passed = True
    for game in GAMES:
        started = time.monotonic()
        try:
            detail = step(game)
            print("%-9s ok   %-11s %s (%.1f s)" % (game, what, detail, time.monotonic() - started))
        except (Failed, CheckError) as e:
            passed = False
            print("%-9s FAIL %-11s %s" % (game, what, e))
    return passed


def run(s, served, versions):
    def restart(running):
        s.server.stop()
        if running:
            s.server = browser_check.Server(served, port=s.server.port)

    passed = stage("installable", lambda game: installable(s, served, game, versions[game]))
    if not passed:
        return 1
    restart(False)
    passed &= stage("offline", lambda game: offline(s, game, False))
    passed &= stage("index", lambda game: index(s, game))
    for game in GAMES:
        serve_new_build(served, game)
    restart(True)
    passed &= stage("update", lambda game: update(s, game, versions[game]))
    restart(False)
    passed &= stage("offline new", lambda game: offline(s, game, True))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
