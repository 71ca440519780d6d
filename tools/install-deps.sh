#!/usr/bin/env bash
# Installs the Debian 12 packages the games, their tests and tools need, where any is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libvorbis-dev zlib1g-dev
          libgtest-dev libbenchmark-dev clang libclang-rt-14-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
