#!/usr/bin/python3
"""Drives Debian's Chromium headless over the DevTools protocol, against pages served from a folder
by `python3 -m http.server` on 127.0.0.1.

As a module (run by Debian's /usr/bin/python3, which has python3-websocket):

    from browser_check import Session
    with Session("build-web") as s:                # serves build-web/, starts Chromium
        s.open("gridsiege/index.html")             # navigates and waits for the load event
        s.wait_for("window.kitFrames > 0", timeout=20)
        before = s.canvas_summary()                # {'width','height','hash','colours',...}
        s.press("Enter"); s.press("ArrowLeft", hold=0.2); s.key_down("ControlRight"); s.key_up("ControlRight")
        s.canvas_png("title.png"); s.screenshot("page.png")
        s.reload()
        print(s.console)                           # console messages and uncaught exceptions

On the command line it loads one page, optionally waits for a condition, presses keys, and prints a
JSON summary of the canvas (see --help). Exits 0 on success, 1 when a step fails, 2 on bad usage,
77 when Chromium or python3-websocket is missing (tools/web/install-web-deps.sh installs them).
"""

import argparse
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

try:
    import websocket  # python3-websocket
except ImportError:  # another python3 first on the PATH: Debian's has the package
    if __name__ == "__main__" and os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    websocket = None

CHROMIUM = os.environ.get("CHROMIUM", "chromium")
SKIP = 77

# name: (key, code, windowsVirtualKeyCode, location, text). Location 1/2 tells left from right, which
# the page sees as KeyboardEvent.location (and code ...Left/...Right).
KEYS = {
    "Enter": ("Enter", "Enter", 13, 0, "\r"),
    "Space": (" ", "Space", 32, 0, " "),
    "Escape": ("Escape", "Escape", 27, 0, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, 0, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, 0, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, 0, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, 0, ""),
    "ShiftLeft": ("Shift", "ShiftLeft", 16, 1, ""),
    "ShiftRight": ("Shift", "ShiftRight", 16, 2, ""),
    "ControlLeft": ("Control", "ControlLeft", 17, 1, ""),
    "ControlRight": ("Control", "ControlRight", 17, 2, ""),
}
KEYS["Ctrl"] = KEYS["ControlLeft"]
KEYS["Shift"] = KEYS["ShiftLeft"]
for _c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
    KEYS[_c] = (_c.lower(), "Key" + _c, ord(_c), 0, _c.lower())
for _d in "0123456789":
    KEYS[_d] = (_d, "Digit" + _d, ord(_d), 0, _d)
MODIFIER_BITS = {"Shift": 8, "Control": 2}

# Canvas summary computed in the page: size, FNV-1a hash of the RGBA bytes, number of distinct colours
# (counted up to 65536) and the colour of the pixel at the centre.
CANVAS_SUMMARY_JS = """
(() => {
  const c = document.querySelector(%s);
  if (!c || !c.width || !c.height) return null;
  let d;
  try {
    d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  } catch (e) {  // a WebGL canvas: copy it through a 2D one
    const t = document.createElement('canvas'); t.width = c.width; t.height = c.height;
    const x = t.getContext('2d'); x.drawImage(c, 0, 0); d = x.getImageData(0, 0, c.width, c.height).data;
  }
  let h = 0x811c9dc5 >>> 0;
  const colours = new Set();
  const u32 = new Uint32Array(d.buffer, d.byteOffset, d.length >> 2);
  for (let i = 0; i < d.length; i++) h = Math.imul(h ^ d[i], 16777619) >>> 0;
  for (let i = 0; i < u32.length && colours.size < 65536; i++) colours.add(u32[i]);
  const mid = ((c.height >> 1) * c.width + (c.width >> 1)) * 4;
  return {width: c.width, height: c.height, hash: h.toString(16).padStart(8, '0'),
          colours: colours.size, centre: [d[mid], d[mid + 1], d[mid + 2], d[mid + 3]]};
})()
"""


class CheckError(Exception):
    """A step of the check failed (time-out, page error, protocol error)."""


def missing_requirements():
    """What this machine lacks to run a check, or '' when nothing."""
    if websocket is None:
        return "python3-websocket is not installed (run by %s)" % sys.executable
    if not shutil.which(CHROMIUM):
        return "%s is not installed" % CHROMIUM
    return ""


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """`python3 -m http.server` for one folder, on 127.0.0.1 and a free port (or the given one:
    a server started again at the same address, for the same origin)."""

    def __init__(self, root, timeout=10.0, port=None):
        self.root = os.path.abspath(root)
        if not os.path.isdir(self.root):
            raise CheckError("no folder %s" % self.root)
        last = ""
        for _ in range(5):  # the port may be taken between choosing and binding it
            self.port = port or free_port()
            self.log = tempfile.TemporaryFile()
            self.proc = subprocess.Popen(
                [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", self.root,
                 str(self.port)],
                stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and self.proc.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                    self.url = "http://127.0.0.1:%d/" % self.port
                    return
                except OSError:
                    time.sleep(0.05)
            self.log.seek(0)
            last = self.log.read().decode(errors="replace")[-500:]
            self.stop()
        raise CheckError("http.server did not start: " + last)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


class Page:
    """One page (tab) of the browser, driven over its own DevTools WebSocket."""

    def _start_state(self, target_id=None):
        self.console = []  # "level: text" of console calls, log entries and uncaught exceptions
        self.events = []   # other protocol events, (method, params), the latest 1000
        self._id = 0
        self._modifiers = 0
        self.crashed = False
        self.target_id = target_id
        self.ws = None

    def __init__(self, ws_url, timeout=30.0, target_id=None):
        self._start_state(target_id)
        self.ws = websocket.create_connection(ws_url, timeout=timeout, suppress_origin=True,
                                              enable_multithread=False)
        for domain in ("Page", "Runtime", "Log", "Inspector"):
            self.call(domain + ".enable")
        # Headless windows are never focused by themselves: without this, focus and blur events and
        # document.hasFocus() do not behave as in a window the player looks at.
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    # --- protocol ---------------------------------------------------------------------------------
    def _event(self, msg):
        method, params = msg.get("method"), msg.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append("%s: %s" % (params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            self.console.append("exception: %s" % d.get("exception", {}).get("description", d.get("text")))
        elif method == "Inspector.targetCrashed":
            self.crashed = True
            self.console.append("crash: the page's renderer crashed")
        elif method == "Log.entryAdded":
            e = params.get("entry", {})
            self.console.append("%s: %s %s" % (e.get("level"), e.get("text"), e.get("url", "")))
        else:
            self.events.append((method, params))
            del self.events[:-1000]

    def call(self, method, timeout=30.0, **params):
        """Sends one command and returns its result; events that arrive meanwhile are recorded."""
        self._id += 1
        mid = self._id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckError("%s: no answer in %.0f s" % (method, timeout))
            self.ws.settimeout(left)
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if msg.get("id") == mid:
                if "error" in msg:
                    raise CheckError("%s: %s" % (method, msg["error"].get("message")))
                return msg.get("result", {})
            if "method" in msg:
                self._event(msg)

    def wait_event(self, method, timeout=30.0):
        """Waits for a protocol event (recorded since the last call to this) and returns its params."""
        deadline = time.monotonic() + timeout
        while True:
            for i, (m, p) in enumerate(self.events):
                if m == method:
                    del self.events[: i + 1]
                    return p
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckError("no %s in %.0f s" % (method, timeout))
            self.ws.settimeout(min(left, 0.5))
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if "method" in msg:
                self._event(msg)

    # --- page -------------------------------------------------------------------------------------
    def evaluate(self, expression, timeout=30.0):
        """The value of a JavaScript expression in the page (promises are awaited)."""
        r = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                      awaitPromise=True, userGesture=False)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CheckError("evaluating %r: %s" % (expression[:80], d.get("exception", {}).get(
                "description", d.get("text"))))
        return r.get("result", {}).get("value")

    def wait_for(self, expression, timeout=30.0, interval=0.05):
        """Polls a JavaScript expression until it is truthy and returns its value."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            if self.crashed:
                raise CheckError("the page crashed while waiting for %s" % expression)
            try:
                v = self.evaluate(expression, timeout=max(1.0, deadline - time.monotonic()))
                if v:
                    return v
            except CheckError as e:  # the page may be between two documents
                last_error = e
            if time.monotonic() >= deadline:
                raise CheckError("timed out after %.1f s waiting for %s%s\nconsole:\n%s" % (
                    timeout, expression, " (%s)" % last_error if last_error else "",
                    "\n".join(self.console[-20:])))
            time.sleep(interval)

    def open(self, url, timeout=30.0):
        self.events.clear()
        r = self.call("Page.navigate", url=url)
        if r.get("errorText"):
            raise CheckError("navigating to %s: %s" % (url, r["errorText"]))
        self.wait_event("Page.loadEventFired", timeout)

    def reload(self, timeout=30.0):
        self.events.clear()
        self.call("Page.reload", ignoreCache=False)
        self.wait_event("Page.loadEventFired", timeout)

    # --- keyboard ---------------------------------------------------------------------------------
    def _key(self, name, down):
        if name not in KEYS:
            raise CheckError("unknown key %r (known: %s)" % (name, ", ".join(sorted(KEYS))))
        key, code, vk, location, text = KEYS[name]
        bit = MODIFIER_BITS.get(key, 0)
        if down:
            self._modifiers |= bit
        params = dict(type=("keyDown" if text else "rawKeyDown") if down else "keyUp", key=key, code=code,
                      windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, location=location,
                      modifiers=self._modifiers)
        if down and text and not (self._modifiers & MODIFIER_BITS["Control"]):
            params.update(text=text, unmodifiedText=text)
        if not down:
            self._modifiers &= ~bit
        self.call("Input.dispatchKeyEvent", **params)

    def key_down(self, name):
        self._key(name, True)

    def key_up(self, name):
        self._key(name, False)

    def press(self, name, hold=0.0):
        """Key down, `hold` seconds, key up (a real key press: the page's keydown and keyup)."""
        self.key_down(name)
        if hold > 0:
            time.sleep(hold)
        self.key_up(name)

    def blur_page(self):
        """The page's window loses the focus (a blur event, as when the player switches windows)."""
        self.evaluate("window.dispatchEvent(new FocusEvent('blur')), document.dispatchEvent("
                      "new Event('visibilitychange')), true")

    def focus_page(self):
        self.evaluate("window.dispatchEvent(new FocusEvent('focus')), true")

    # --- pictures ---------------------------------------------------------------------------------
    def canvas_summary(self, selector="canvas"):
        """{'width', 'height', 'hash', 'colours', 'centre'} of a canvas's pixels, or None when absent."""
        return self.evaluate(CANVAS_SUMMARY_JS % json.dumps(selector))

    def canvas_png(self, path, selector="canvas"):
        """Writes a canvas's own pixels (its backing size, not its size on the page) as PNG."""
        url = self.evaluate("document.querySelector(%s).toDataURL('image/png')" % json.dumps(selector))
        if not url or not url.startswith("data:image/png;base64,"):
            raise CheckError("no PNG from the canvas")
        with open(path, "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))

    def screenshot(self, path, selector=None):
        """Writes the page (or just one element's box, as shown) as PNG, as a person would see it."""
        params = {"format": "png"}
        if selector:
            box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                                " return [r.x, r.y, r.width, r.height]; })()" % json.dumps(selector))
            params["clip"] = dict(x=box[0], y=box[1], width=box[2], height=box[3], scale=1)
        data = self.call("Page.captureScreenshot", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close_tab(self):
        """Closes this page as the player closes a tab: it is hidden, then unloaded. Returns when
        it is gone (its connection closes), or after 10 s."""
        self.call("Page.close")
        deadline = time.monotonic() + 10
        try:
            while time.monotonic() < deadline:
                self.ws.settimeout(0.5)
                try:
                    self.ws.recv()
                except websocket.WebSocketTimeoutException:
                    continue
        except Exception:  # noqa: BLE001 - the connection closed with the page
            pass
        try:
            self.ws.close()
        except Exception:  # noqa: BLE001 - closing anyway
            pass
        self.ws = None


class Browser(Page):
    """Chromium headless with a fresh profile, or the given one (kept at the end); one page, driven
    over its DevTools WebSocket."""

    def __init__(self, width=1280, height=800, timeout=30.0, autoplay_needs_gesture=True, extra_flags=(),
                 profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="kit-web-chromium-")
        self.width, self.height = width, height
        self._start_state()
        flags = [
            "--headless=new", "--no-sandbox",  # root has no sandbox
            "--remote-debugging-port=0",  # Chromium picks a port and names it in DevToolsActivePort
            "--remote-allow-origins=*",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
            "--disable-gpu", "--disable-quic", "--no-first-run", "--no-default-browser-check",
            # No network but loopback here: keep Chromium from reaching out at all.
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--metrics-recording-only",
            "--disable-features=Translate,MediaRouter,OptimizationHints",
            # Timers and frames of a page nobody looks at are not to be slowed down.
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--password-store=basic", "--use-mock-keychain",
        ]
        if not autoplay_needs_gesture:
            flags.append("--autoplay-policy=no-user-gesture-required")
        flags += list(extra_flags)
        try:  # a profile used before names the port of its last run
            os.remove(os.path.join(self.profile, "DevToolsActivePort"))
        except OSError:
            pass
        self.log_path = os.path.join(self.profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([CHROMIUM] + flags + ["about:blank"], stdout=self._log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     start_new_session=True)
        try:
            self._connect(timeout)
        except BaseException:
            self.close()
            raise

    def _connect(self, timeout):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        port = None
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise CheckError("chromium exited (%d): %s" % (self.proc.returncode, self.log_tail()))
            try:
                with open(port_file) as f:
                    port = int(f.readline().strip())
                break
            except (OSError, ValueError):
                time.sleep(0.05)
        if port is None:
            raise CheckError("chromium opened no DevTools port: " + self.log_tail())
        self.devtools = "http://127.0.0.1:%d" % port
        page = None
        while time.monotonic() < deadline and page is None:
            with urllib.request.urlopen(self.devtools + "/json/list", timeout=5) as r:
                targets = json.load(r)
            page = next((t for t in targets if t.get("type") == "page"), None)
            if page is None:
                time.sleep(0.05)
        if page is None:
            raise CheckError("chromium has no page target")
        Page.__init__(self, page["webSocketDebuggerUrl"], timeout, page["id"])
        # --window-size leaves the page less than the window (the headless window keeps room for its
        # frame); the page's own size is set here so that screenshots are exactly width x height.
        self.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                  deviceScaleFactor=1, mobile=False)

    def new_tab(self, url, timeout=30.0):
        """Opens url in a new tab of this browser, which shares its profile (and storage), and
        waits for its load event; returns the tab's Page."""
        req = urllib.request.Request(self.devtools + "/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(req, timeout=5) as r:
            target = json.load(r)
        tab = Page(target["webSocketDebuggerUrl"], timeout, target["id"])
        tab.call("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height,
                 deviceScaleFactor=1, mobile=False)
        tab.open(url, timeout)
        return tab

    def log_tail(self, n=2000):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode(errors="replace")[-n:]
        except OSError:
            return ""

    def close(self):
        if self.ws is not None:
            try:
                self.ws.settimeout(2)
                self.ws.send(json.dumps({"id": self._id + 1, "method": "Browser.close", "params": {}}))
            except Exception:  # noqa: BLE001 - closing anyway
                pass
            try:
                self.ws.close()
            except Exception:  # noqa: BLE001
                pass
            self.ws = None
        if self.proc is not None:
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)  # Chromium and its helpers, our group only
                self.proc.wait()
            self.proc = None
        self._log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def kill(self):
        """Ends Chromium and its helpers at once (SIGKILL), as a crash or a power cut would."""
        if self.proc is not None:
            os.killpg(self.proc.pid, signal.SIGKILL)  # our group only
            self.proc.wait()
            self.proc = None
        self.ws = None
        self.close()


class Session(Browser):
    """A Server for a folder and a Browser, closed together; open() takes paths relative to the folder."""

    def __init__(self, root, **browser_options):
        self.server = Server(root)
        try:
            super().__init__(**browser_options)
        except BaseException:
            self.server.stop()
            raise

    def open(self, path="", timeout=30.0):
        super().open(self.server.url + path.lstrip("/"), timeout)

    def new_tab(self, path="", timeout=30.0):
        return super().new_tab(self.server.url + path.lstrip("/"), timeout)

    def close(self):
        try:
            super().close()
        finally:
            self.server.stop()


def main(argv=None):
    p = argparse.ArgumentParser(description="Load a page from a folder in headless Chromium and report "
                                "on its canvas.")
    p.add_argument("root", help="folder to serve")
    p.add_argument("page", nargs="?", default="index.html", help="page, relative to the folder")
    p.add_argument("--wait", default="document.querySelector('canvas') && "
                   "document.querySelector('canvas').width > 0",
                   help="JavaScript condition to wait for after loading (default: a canvas with a size)")
    p.add_argument("--timeout", type=float, default=30.0, help="seconds for each wait")
    p.add_argument("--key", action="append", default=[],
                   help="key to press after the wait (repeatable): " + ", ".join(
                       k for k in KEYS if len(k) > 1) + ", A-Z, 0-9; NAME:SECONDS holds it")
    p.add_argument("--then", default="", help="JavaScript condition to wait for after the keys")
    p.add_argument("--screenshot", help="write a PNG of the page")
    p.add_argument("--canvas-png", help="write a PNG of the canvas's own pixels")
    p.add_argument("--size", default="1280x800", help="window size, WxH")
    args = p.parse_args(argv)
    why = missing_requirements()
    if why:
        print("browser_check: skipped: " + why, file=sys.stderr)
        return SKIP
    w, h = (int(v) for v in args.size.lower().split("x"))
    t0 = time.monotonic()
    try:
        with Session(args.root, width=w, height=h, timeout=args.timeout) as s:
            s.open(args.page, args.timeout)
            s.wait_for(args.wait, args.timeout)
            out = {"ready_s": round(time.monotonic() - t0, 3), "canvas": s.canvas_summary()}
            for k in args.key:
                name, _, hold = k.partition(":")
                s.press(name, float(hold or 0))
            if args.then:
                s.wait_for(args.then, args.timeout)
            if args.key or args.then:
                out["canvas_after"] = s.canvas_summary()
            if args.screenshot:
                s.screenshot(args.screenshot)
            if args.canvas_png:
                s.canvas_png(args.canvas_png)
            out["console"] = s.console[-20:]
            print(json.dumps(out, indent=1))
    except CheckError as e:
        print("browser_check: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
