# shellcheck shell=bash
# tools/lib/generator.sh — sourced by the scripts that configure a CMake build tree.
# generator_for DIR: sets the array `generator` to the -G arguments for configuring DIR: Ninja
# where it is installed, else CMake's default. A tree configured before gets none, since CMake
# refuses to configure it again with another generator than the one it was made with.
# shellcheck disable=SC2034  # read by the caller
generator_for() {
  generator=()
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
}
