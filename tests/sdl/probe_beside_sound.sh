#!/usr/bin/env bash
# Runs probe_beside_sound on a private X server, so that each probe connects and loads OpenGL
# (the CPU's, there) as it would on a player's display.
# Usage: probe_beside_sound.sh PROGRAM
set -u
# X, D-Bus and SDL libraries keep their allocations at exit.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
program=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(mktemp -d)
# shellcheck source=tools/lib/xvfb.sh
. "$repo/tools/lib/xvfb.sh"
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$out"' EXIT
start_xvfb "$out" 640x480 || { echo "FAIL Xvfb gave no display"; exit 1; }
SDL_AUDIODRIVER=dummy "$program"
