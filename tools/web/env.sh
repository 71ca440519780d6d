# shellcheck shell=bash
# tools/web/env.sh — sourced by the web tools (and by hand: `. tools/web/env.sh`) before emcc runs.
# Debian's emscripten loads JavaScript modules (acorn) from /usr/share/nodejs, which only Debian's own
# node searches by default; for any other node on the PATH, NODE_PATH has to name that folder.
if command -v node >/dev/null 2>&1 && ! node -e 'require("acorn")' >/dev/null 2>&1 &&
  NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" node -e 'require("acorn")' >/dev/null 2>&1; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  # shellcheck disable=SC2034  # read by install-web-deps.sh
  KIT_WEB_NODE_PATH_SET=1
fi
