#!/usr/bin/env bash
# tools/soak.sh [FRAMES] — builds the soak programs in build/ (Release, as ./run-tests) and plays
# each game for FRAMES frames, by default 216000: an hour of play at 60 frames a second. Prints
# frames played, peak resident memory and the largest list sizes; fails on a crash, on lists that
# grow past their bounds or on a heap that keeps growing after the first minute.
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-216000}"
# shellcheck source=tools/lib/generator.sh
. tools/lib/generator.sh
generator_for build
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKIT_BUILD_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)" --target gridsiege_soak glyphraid_soak
status=0
for program in gridsiege_soak glyphraid_soak; do
  echo "== $program, $frames frames =="
  SOAK_FRAMES="$frames" "build/tests/$program" --gtest_brief=1 | grep -v '^Running main' ||
    status=1
done
exit $status
