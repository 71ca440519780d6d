#!/usr/bin/env bash
# Runs probe_beside_sound on a private X server, so that each probe connects and loads OpenGL
# (the CPU's, there) as it would on a player's display.
# Usage: probe_beside_sound.sh PROGRAM
set -u
# X, D-Bus and SDL libraries keep their allocations at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
program=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
private_display 640x480
SDL_AUDIODRIVER=dummy "$program"
