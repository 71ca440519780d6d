# shellcheck shell=bash
# tools/windows/wine-env.sh DIR — sourced by the scripts that run Windows programs under Wine
# (always with DIR: sourced without arguments it would take the sourcing script's own $1).
# Exports a Wine of its own under DIR/wine (DIR "" stands for build-windows/ in the repo): a private
# prefix and home, so nothing lands in the real home (Wine links the prefix's Desktop, Documents
# and so on to the home's), quiet (no debug channels, no 32-bit hint, no Mono or Gecko offer, no
# menu entries), and creates the prefix once. The X11 driver runs unmanaged: without a window
# manager a managed window takes 2 s to go (SDL_DestroyWindow waits for the manager's answer).
# Afterwards `wine PROGRAM.exe` and CTest's emulator run in it.
#   wine_start: keeps the prefix's wineserver and Wine's own background programs (services,
#              devices) running for the programs that follow, so each starts at once; started
#              here, those do not hold the output pipe of the first program run (which CTest
#              would otherwise wait on until its time-out).
#   wine_stop: ends the prefix's wineserver and its programs (use it rather than `wineserver -w`,
#              which never returns while a server started with -p is up).
wine_env_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_env_dir="${1:-$wine_env_root/build-windows}"
mkdir -p "$wine_env_dir/wine/home"
wine_env_dir="$(cd "$wine_env_dir" && pwd)/wine"

# ccache finds its cache through the home: keep the real one for the builds that follow.
if [ -z "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
  CCACHE_DIR="$(ccache --get-config cache_dir)"
  export CCACHE_DIR
fi
export HOME="$wine_env_dir/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export WINEPREFIX="$wine_env_dir/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
unset WINESERVER WINELOADER

wine_start() {
  wineserver -p
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}

if [ ! -f "$WINEPREFIX/.kit-ready" ]; then
  rm -rf "$WINEPREFIX"
  echo "Creating the Wine prefix $WINEPREFIX"
  # No display while it is made: wineboot would otherwise open windows on the caller's.
  env -u DISPLAY wineboot -i >/dev/null 2>&1
  env -u DISPLAY wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
  # The registry reaches its files when the server ends, a few seconds after its last program.
  wineserver -w
  touch "$WINEPREFIX/.kit-ready"
fi
