# shellcheck shell=bash
# tools/lib/host-tools.sh — sourced by the scripts of builds for another machine (Windows, the
# browser), whose own programs cannot run while building.
# host_make_icons DIR: builds make_icons for this machine in DIR (a plain native build tree, kept
# between runs) and sets `make_icons` to its path, for -DKIT_MAKE_ICONS.
host_make_icons() {
  local dir="$1" root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  # shellcheck source=generator.sh
  . "$root/tools/lib/generator.sh"
  generator_for "$dir"
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  env -u CC -u CXX -u EMSDK cmake -S "$root" -B "$dir" "${generator[@]}" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" --target make_icons -j "${JOBS:-$(nproc)}" >/dev/null
  # shellcheck disable=SC2034  # read by the caller
  make_icons="$dir/make_icons"
}
