#!/usr/bin/env bash
# tools/windows/build-windows.sh [DIR] — builds both games for 64-bit Windows into DIR (default
# build-windows/): DIR/gridsiege/gridsiege.exe and DIR/glyphraid/glyphraid.exe, each with its data
# files beside it. Installs what is missing (tools/install-deps.sh windows), builds SDL2, libogg
# and libvorbis from Debian's sources into DIR/deps once (tools/windows/build-deps.sh, some
# minutes), and a make_icons for this machine into DIR/host (the window icons are rendered at
# build time). The programs are linked statically: they need no DLL beside them.
#   KIT_WINDOWS_TESTS_BUILD=1  also builds the test programs (run them with ctest --test-dir DIR,
#                              under Wine: tools/windows/wine-env.sh)
#   JOBS                       the parallel jobs (default: the number of cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-windows}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-$(nproc)}"
tests="${KIT_WINDOWS_TESTS_BUILD:-0}"

"$root/tools/install-deps.sh" windows
"$here/build-deps.sh" "$build/deps"
# shellcheck source=../lib/host-tools.sh
. "$root/tools/lib/host-tools.sh"
host_make_icons "$build/host"

# shellcheck source=../lib/generator.sh
. "$root/tools/lib/generator.sh"
generator_for "$build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  -DCMAKE_C_COMPILER_LAUNCHER=ccache)
test_options=(-DKIT_BUILD_TESTS=OFF)
[ "$tests" = 1 ] && test_options=(-DKIT_BUILD_TESTS=ON)
cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DKIT_WERROR=ON \
  -DKIT_WINDOWS_DEPS="$build/deps" -DKIT_MAKE_ICONS="$make_icons" "${test_options[@]}" >/dev/null
targets=(gridsiege glyphraid)
[ "$tests" = 1 ] && targets=(all)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

for game in gridsiege glyphraid; do
  exe="$build/$game/$game.exe"
  data=$(($(du -sb "$build/$game" | cut -f1) - $(stat -c %s "$exe")))
  echo "$game: $exe $(($(stat -c %s "$exe") / 1024)) KB, data beside it $((data / 1024)) KB"
done
