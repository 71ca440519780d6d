#!/usr/bin/python3
"""Both games' web pages in Firefox ESR, headless, driven over WebDriver BiDi.

    tests/web/firefox_test.py [SITE]

For each game: the title frame comes, the first key starts the sound (its context running, fed
through the audio worklet), and Escape ends the program (Glyphraid after Enter leaves its title)
with exit code 0 and no uncaught exception, the end's own included; Glyphraid's end leaves its
best score in the store. Both pages, running and ended, left by a link and come back to with Back
(page_checks.back_to). Exit status: 0 passed, 1 failed, 77 skipped (no firefox-esr
or python3-websocket).
"""

import os
import sys
import time

from page_checks import ROOT, Failed, back_to
import bidi_check  # noqa: E402  (page_checks puts it on the path)
from browser_check import CheckError  # noqa: E402


def play(f, game):
    f.open(game + "/")
    f.wait_for("Module.kitStats.frames > 0 || Module.kitExitCode !== undefined")
    if f.evaluate("Module.kitExitCode") is not None:
        raise CheckError("ended at start: " + str(f.evaluate("Module.kitLastMessage")))
    f.press("Enter" if game == "glyphraid" else "ArrowLeft")  # Escape ends Gridsiege's title
    f.wait_for("Module.kitStats.soundBlocks > 4", timeout=10)
    sound = f.evaluate("[Module.kitAudio.context.state, Module.kitAudio.node.constructor.name]")
    if sound != ["running", "AudioWorkletNode"]:
        raise CheckError("the sound after the first key: %s" % sound)
    time.sleep(0.5)
    f.press("Escape")
    code = f.wait_for("Module.kitExitCode !== undefined && [Module.kitExitCode]", timeout=10)[0]
    time.sleep(0.5)  # an exception thrown by the end comes after it
    f.evaluate("1")  # collects the log's entries meanwhile
    if code != 0:
        raise CheckError("Escape ended with code %s" % code)
    if f.errors:
        raise CheckError("uncaught: %s" % f.errors)
    if game == "glyphraid" and f.evaluate("localStorage.getItem('kit-kept:glyphraid/.HS')") is None:
        raise CheckError("nothing stored at the end")


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
    why = bidi_check.missing_requirements()
    if why:
        print("firefox test skipped: " + why, file=sys.stderr)
        return 77
    failed = False
    # This machine has no sound device, and Firefox's context for it would never run: Firefox's
    # own stand-in for the sound system takes the blocks in its place.
    with bidi_check.FirefoxSession(site, prefs={"media.cubeb.force_mock_context": True}) as f:
        for game in ("gridsiege", "glyphraid"):
            try:
                play(f, game)
                print("%-9s ok   in Firefox ESR: the title, sound after a key, then Escape ends "
                      "cleanly" % game)
            except CheckError as e:
                failed = True
                print("%-9s FAIL in Firefox ESR: %s" % (game, e))
                print("  console:\n    " + "\n    ".join(f.console[-10:]))
        try:
            seen = []
            for game in ("gridsiege", "glyphraid"):
                for ended in (False, True):
                    seen.append(back_to(f, game, ended, cache_kept=False) or
                                "%s %s: from the cache" % (game, "ended" if ended else "running"))
            print("back      ok   in Firefox ESR: both games on Back (%s)" % "; ".join(seen))
        except (Failed, CheckError) as e:
            failed = True
            print("back      FAIL in Firefox ESR: %s" % e)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
