#!/usr/bin/env bash
# tools/web/install-web-deps.sh — installs the Debian 12 packages that the web build and its browser
# check need, when any is missing:
#   emscripten (emcc, with binaryen, clang-14, lld-14, node-acorn), nodejs, chromium and firefox-esr (headless browsers),
#   webkit2gtk-driver (WebKitWebDriver and WebKitGTK's MiniBrowser: Safari's engine) with xvfb (its window's display),
#   python3-websocket (DevTools client of tools/web/browser_check.py, run by Debian's /usr/bin/python3),
#   dpkg-dev (apt-get source, used by tools/web/build-vorbis.sh).
# A nodejs package that is already installed is kept, whatever its origin.
#
# It then checks that the node on the PATH finds emscripten's JavaScript modules; when it does only with
# NODE_PATH=/usr/share/nodejs (a node that is not Debian's), it says so. tools/web/env.sh sets that.
# Exit status: 0 when everything is there and works, 1 otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/../install-deps.sh" web

# shellcheck source=env.sh
. "$here/env.sh"

status=0
node_ver="$(node --version 2>/dev/null || true)"
if [ -z "$node_ver" ]; then
  echo "node: not found on the PATH" >&2
  status=1
elif [ -n "${KIT_WEB_NODE_PATH_SET:-}" ]; then
  echo "node $node_ver ($(command -v node)) is not Debian's: emscripten needs NODE_PATH=/usr/share/nodejs" \
    "(tools/web/env.sh sets it)"
fi
if ! node -e 'require("acorn")' 2>/dev/null; then
  echo "node cannot load acorn, even with NODE_PATH=${NODE_PATH:-}" >&2
  status=1
fi
emcc_ver="$(emcc --version 2>/dev/null | sed -n 1p || true)"
if [ -z "$emcc_ver" ]; then
  echo "emcc does not run" >&2
  status=1
fi
chromium_ver="$(chromium --version 2>/dev/null || true)"
[ -n "$chromium_ver" ] || { echo "chromium does not run" >&2; status=1; }
command -v firefox-esr >/dev/null || { echo "firefox-esr not found" >&2; status=1; }
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver not found" >&2; status=1; }
/usr/bin/python3 -c 'import websocket' 2>/dev/null || { echo "python3-websocket missing" >&2; status=1; }
if [ "$status" -eq 0 ]; then
  echo "emcc: $emcc_ver"
  echo "node: $node_ver"
  echo "chromium: $chromium_ver"
fi
exit "$status"
