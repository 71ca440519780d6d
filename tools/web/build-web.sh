#!/usr/bin/env bash
# tools/web/build-web.sh [BUILD_DIR] — builds both games as web pages into BUILD_DIR/site
# (default build-web/site): installs what is missing (tools/web/install-web-deps.sh), builds
# libogg and libvorbis with emcc into BUILD_DIR/deps (tools/web/build-vorbis.sh), then configures
# the project with emcmake and builds it. Serve the pages with
#   python3 -m http.server -d build-web/site
# and open http://localhost:8000/. JOBS sets the parallel jobs (default: the number of cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-web}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-$(nproc)}"

"$here/install-web-deps.sh" >/dev/null
# shellcheck source=env.sh
. "$here/env.sh"
"$here/build-vorbis.sh" "$build/deps"

# The pages' icons are rendered by make_icons, which has to run here: built for this machine.
# shellcheck source=tools/lib/host-tools.sh
. "$here/../lib/host-tools.sh"
JOBS="$jobs" host_make_icons "$build/host"

# shellcheck source=tools/lib/generator.sh
. "$here/../lib/generator.sh"
generator_for "$build"
options=(-DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=ON -DKIT_WEB_DEPS="$build/deps"
  -DKIT_MAKE_ICONS="$make_icons")
emcmake cmake -S "$root" -B "$build" "${generator[@]}" "${options[@]}" >/dev/null 2>&1 ||
  emcmake cmake -S "$root" -B "$build" "${generator[@]}" "${options[@]}"
cmake --build "$build" -j "$jobs"

# What a player downloads for each game (the page, script and style sheet add a few kilobytes).
for game in gridsiege glyphraid; do
  parts="" total=0
  for f in "$build/site/$game/$game".{wasm,js,data}; do
    size=$(stat -c %s "$f")
    total=$((total + size))
    parts+="${parts:+, }${f##*.} $((size / 1024)) KB"
  done
  echo "$game: $((total / 1024)) KB ($parts)"
done
echo "Pages in $build/site: python3 -m http.server -d $build/site"
