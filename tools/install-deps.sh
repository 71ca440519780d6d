#!/usr/bin/env bash
# tools/install-deps.sh [play|all|web|packaging|windows] — installs the Debian 12 packages that are missing:
#   play       what building and running the games needs (./play);
#   all        that, and what the tests, benchmarks, fuzzing and tools need (./run-tests, CI; default);
#   web        the web build and its browser check (tools/web/install-web-deps.sh says why each);
#   packaging  what tools/make-packages.sh needs besides building;
#   windows    the Windows build (mingw-w64, from Debian's sources: tools/windows/build-deps.sh), Wine
#              to run it, NSIS for its installers.
set -euo pipefail
play=(build-essential cmake ninja-build pkg-config libsdl2-dev libvorbis-dev zlib1g-dev)
all=("${play[@]}" libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool
  openbox imagemagick x11-utils wmctrl libxtst-dev libxext-dev libgif-dev)
web=(emscripten nodejs chromium firefox-esr webkit2gtk-driver xvfb python3 python3-websocket dpkg-dev)
packaging=(dpkg-dev lintian appstream desktop-file-utils file ninja-build shared-mime-info
  libglib2.0-bin)
windows=(mingw-w64 libz-mingw-w64-dev wine wine64 nsis osslsigncode dpkg-dev cmake ninja-build)
options=()
case "${1:-all}" in
  play) packages=("${play[@]}") ;;
  all) packages=("${all[@]}") ;;
  # Recommends would bring a desktop's worth of daemons with chromium; none is needed headless.
  web) packages=("${web[@]}") options=(--no-install-recommends) ;;
  packaging) packages=("${packaging[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  *) echo "usage: tools/install-deps.sh [play|all|web|packaging|windows]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
