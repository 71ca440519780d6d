#!/usr/bin/python3
"""Drives Debian's WebKitGTK (its MiniBrowser, the engine of Safari) over classic HTTP WebDriver
(WebKitWebDriver, package webkit2gtk-driver), against pages served from a folder as
browser_check.Server serves them. It shows a window: it needs a display. The few commands the
WebKit test needs: open and reload a page, evaluate JavaScript, press keys, a screenshot.

    from webdriver_check import WebKitSession
    with WebKitSession("build-web/site") as w:
        w.open("glyphraid/")
        w.wait_for("Module.kitStats.frames > 0")
        w.press("Enter")
"""

import base64
import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from bidi_check import SPECIAL
from browser_check import CheckError, Server, free_port

DRIVER = os.environ.get("WEBKIT_WEBDRIVER", "WebKitWebDriver")


def mini_browser():
    found = glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser")
    return os.environ.get("WEBKIT_BROWSER") or (sorted(found)[-1] if found else "")


def missing_requirements():
    if not shutil.which(DRIVER):
        return "%s is not installed (webkit2gtk-driver)" % DRIVER
    if not mini_browser() or not os.access(mini_browser(), os.X_OK):
        return "no WebKitGTK MiniBrowser"
    return ""


class WebKitSession:
    """A Server for a folder, WebKitWebDriver and one MiniBrowser window of width x height."""

    def __init__(self, root, width=1100, height=760, timeout=30.0):
        self.server = Server(root)
        self.folder = tempfile.mkdtemp(prefix="kit-web-webkit-")
        self.session = None
        self.port = free_port()
        self._log = open(os.path.join(self.folder, "webdriver.log"), "wb")
        self.proc = subprocess.Popen([DRIVER, "--port=%d" % self.port], stdout=self._log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     start_new_session=True)
        try:
            deadline = time.monotonic() + timeout
            while True:
                try:
                    self._call("GET", "/status", timeout=2)
                    break
                except (OSError, CheckError):
                    if self.proc.poll() is not None or time.monotonic() > deadline:
                        raise CheckError("WebKitWebDriver did not start: " + self.log_tail())
                    time.sleep(0.1)
            options = {"binary": mini_browser(), "args": ["--automation"]}
            value = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": options}}}, timeout=timeout)
            self.session = "/session/" + value["sessionId"]
            self.version = value["capabilities"].get("browserVersion", "?")
            self._call("POST", self.session + "/window/rect", {"width": width, "height": height})
        except BaseException:
            self.close()
            raise

    def _call(self, method, path, body=None, timeout=60.0):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as r:
                return json.load(r).get("value")
        except urllib.error.HTTPError as e:
            try:
                value = json.load(e).get("value", {})
            except ValueError:
                value = {}
            raise CheckError("%s %s: %s: %s" % (method, path, value.get("error", e.code),
                                                value.get("message", "")))

    def open(self, path=""):
        self._call("POST", self.session + "/url", {"url": self.server.url + path.lstrip("/")})

    def reload(self):
        self._call("POST", self.session + "/refresh", {})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (a promise is awaited)."""
        return self._call("POST", self.session + "/execute/sync",
                          {"script": "return (%s);" % expression, "args": []})

    def wait_for(self, expression, timeout=30.0, interval=0.05):
        deadline = time.monotonic() + timeout
        last = None
        while True:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except CheckError as e:  # between two documents
                last = e
            if time.monotonic() >= deadline:
                raise CheckError("timed out after %.1f s waiting for %s%s" % (
                    timeout, expression, " (%s)" % last if last else ""))
            time.sleep(interval)

    def _keys(self, steps):
        self._call("POST", self.session + "/actions",
                   {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})

    def key_down(self, name):
        self._keys([{"type": "keyDown", "value": SPECIAL.get(name, name)}])

    def key_up(self, name):
        self._keys([{"type": "keyUp", "value": SPECIAL.get(name, name)}])

    def press(self, name, hold=0.05):
        key = SPECIAL.get(name, name)
        self._keys([{"type": "keyDown", "value": key},
                    {"type": "pause", "duration": int(hold * 1000)},
                    {"type": "keyUp", "value": key}])

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._call("GET", self.session + "/screenshot")))

    def log_tail(self, n=2000):
        try:
            with open(os.path.join(self.folder, "webdriver.log"), "rb") as f:
                return f.read().decode(errors="replace")[-n:]
        except OSError:
            return ""

    def close(self):
        if self.session is not None:
            try:
                self._call("DELETE", self.session, timeout=10)
            except (OSError, CheckError):
                pass
            self.session = None
        if self.proc is not None:
            os.killpg(self.proc.pid, signal.SIGTERM)  # the driver and its browser, our group only
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
            self.proc = None
        self._log.close()
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
