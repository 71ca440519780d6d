#!/usr/bin/python3
"""Drives Debian's Firefox ESR headless over WebDriver BiDi (its Remote Agent's WebSocket), against
pages served from a folder as browser_check.Server serves them. The few commands the browser test
needs: open a page, evaluate JavaScript, press keys, and the console's errors.

    from bidi_check import FirefoxSession
    with FirefoxSession("build-web/site") as f:
        f.open("glyphraid/")
        f.wait_for("Module.kitStats.frames > 0")
        f.press("Enter"); print(f.errors)
"""

import json
import os
import shutil
import subprocess
import tempfile
import time

from browser_check import CheckError, KEYS, Server, free_port, websocket

FIREFOX = os.environ.get("FIREFOX", "firefox-esr")

# WebDriver's code points for keys that type no character.
SPECIAL = {"Enter": "\ue007", "Escape": "\ue00c", "Space": " ", "ArrowLeft": "\ue012",
           "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
           "ControlLeft": "\ue009", "ShiftLeft": "\ue008"}


def missing_requirements():
    if websocket is None:
        return "python3-websocket is not installed"
    if not shutil.which(FIREFOX):
        return "%s is not installed" % FIREFOX
    return ""


class FirefoxSession:
    """A Server for a folder and a headless Firefox with a fresh profile, one tab."""

    def __init__(self, root, width=1100, height=760, timeout=30.0, prefs=None):
        self.server = Server(root)
        self.profile = tempfile.mkdtemp(prefix="kit-web-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in (prefs or {}).items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.console = []  # "level: text" of console calls and uncaught exceptions
        self.errors = []   # the uncaught exceptions alone
        self._id = 0
        self.ws = None
        port = free_port()
        self._log = open(os.path.join(self.profile, "firefox.log"), "wb")
        self.proc = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", str(port), "--width", str(width), "--height", str(height),
             "about:blank"],
            stdout=self._log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        try:
            deadline = time.monotonic() + timeout
            while self.ws is None:
                try:
                    self.ws = websocket.create_connection("ws://127.0.0.1:%d/session" % port,
                                                          timeout=timeout, suppress_origin=True)
                except OSError:
                    if time.monotonic() > deadline or self.proc.poll() is not None:
                        raise CheckError("firefox opened no WebDriver BiDi port")
                    time.sleep(0.2)
            self.call("session.new", capabilities={})
            self.call("session.subscribe", events=["log.entryAdded"])
            tree = self.call("browsingContext.getTree")
            self.context = tree["contexts"][0]["context"]
        except BaseException:
            self.close()
            raise

    def _event(self, msg):
        if msg.get("method") == "log.entryAdded":
            e = msg["params"]
            line = "%s: %s" % (e.get("level"), e.get("text"))
            self.console.append(line)
            if e.get("type") == "javascript":
                self.errors.append(e.get("text"))

    def call(self, method, timeout=30.0, **params):
        self._id += 1
        self.ws.send(json.dumps({"id": self._id, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise CheckError("%s: no answer in %.0f s" % (method, timeout))
            if msg.get("id") == self._id:
                if msg.get("type") == "error":
                    raise CheckError("%s: %s %s" % (method, msg.get("error"), msg.get("message")))
                return msg.get("result", {})
            self._event(msg)

    def open(self, path="", timeout=30.0):
        self.call("browsingContext.navigate", timeout=timeout, context=self.context,
                  url=self.server.url + path.lstrip("/"), wait="complete")

    def evaluate(self, expression):
        r = self.call("script.evaluate", expression=expression, awaitPromise=True,
                      target={"context": self.context}, resultOwnership="none")
        if r.get("type") == "exception":
            raise CheckError("evaluating %r: %s" % (expression[:80], r["exceptionDetails"]["text"]))
        return _value(r["result"])

    def wait_for(self, expression, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                v = self.evaluate(expression)
                if v:
                    return v
            except CheckError:
                pass
            if time.monotonic() > deadline:
                raise CheckError("timed out waiting for %s\nconsole:\n%s" % (
                    expression, "\n".join(self.console[-10:])))
            time.sleep(0.05)

    def press(self, name, hold=0.1):
        key = SPECIAL.get(name) or KEYS[name][4]
        self.call("input.performActions", context=self.context, actions=[{
            "type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": key}, {"type": "pause", "duration": int(hold * 1000)},
                {"type": "keyUp", "value": key}]}])

    def close(self):
        if self.ws is not None:
            try:
                self.call("browser.close", timeout=5)
            except Exception:  # noqa: BLE001 - closing anyway
                pass
            self.ws.close()
            self.ws = None
        if self.proc.poll() is None:
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)  # Firefox and its helpers, our group only
                self.proc.wait()
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
        self.server.stop()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _value(remote):
    """A BiDi remote value as Python (primitives, arrays and plain objects)."""
    kind, v = remote.get("type"), remote.get("value")
    if kind in ("array", "set"):
        return [_value(x) for x in v]
    if kind == "object":
        return {k if isinstance(k, str) else _value(k): _value(x) for k, x in v}
    if kind in ("undefined", "null"):
        return None
    return v
