#!/usr/bin/env bash
# tools/make-packages.sh [OUT_DIR [BUILD_DIR]] — builds the Debian packages of both games and
# checks them.
#
# A fresh Release build in BUILD_DIR (default build-package/) with Debian's hardening flags,
# CPack's DEB generator (one package per game), then lintian, appstreamcli and
# desktop-file-validate on what the packages hold, and the replay files' types in a MIME database
# made from the packages alone; any error or warning fails the run. The .deb files end up in
# OUT_DIR (default: BUILD_DIR/debs). Installs the Debian packages it needs where any is missing.
#   JOBS  the parallel jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${2:-build-package}")"
out="$(realpath -m "${1:-$build/debs}")"

# What building needs, then what packaging and checking need.
tools/install-deps.sh play
tools/install-deps.sh packaging

# Debian's flags with all hardening on (no debug information: the programs are stripped).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

echo "== configure and build in $build =="
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  >/dev/null
cmake --build "$build" --target package_files -j "${JOBS:-$(nproc)}"

echo "== packages =="
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
mkdir -p "$out"
debs=()
for deb in "$build"/cpack/*.deb; do
  cp "$deb" "$out/"
  debs+=("$out/$(basename "$deb")")
done
[ ${#debs[@]} -gt 0 ] || { echo "cpack made no package" >&2; exit 1; }

failed=0
echo "== lintian =="
# --fail-on: errors and warnings; info and pedantic notes are shown. The packages' own lintian
# overrides (packaging/lintian/) say why each overridden tag does not apply.
lintian --fail-on error,warning --display-info --pedantic --display-experimental \
  "${debs[@]}" || failed=1

echo "== appstreamcli validate and desktop-file-validate =="
check="$(mktemp -d)"
trap 'rm -rf "$check"' EXIT
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$check"
done
for f in "$check"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net --pedantic "$f" || failed=1
done
for f in "$check"/usr/share/applications/*.desktop; do
  desktop-file-validate "$f" || failed=1
done

echo "== replay files in the MIME database =="
# The database of the packages' own types, as shared-mime-info's trigger makes it on install;
# GLib's lookup (what file managers use) finds each corpus replay's type by its name, and by its
# header alone when the name says nothing.
XDG_DATA_DIRS="$check/usr/share" update-mime-database "$check/usr/share/mime"
mkdir "$check/home"
content_type() {
  XDG_DATA_DIRS="$check/usr/share" XDG_DATA_HOME="$check/home" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for replay in tests/replays/*.gsreplay tests/replays/*.grreplay; do
  case $replay in
    *.gsreplay) want=application/x-gridsiege-replay ;;
    *) want=application/x-glyphraid-replay ;;
  esac
  cp "$replay" "$check/home/unnamed"
  by_name=$(content_type "$replay") by_header=$(content_type "$check/home/unnamed")
  echo "$(basename "$replay"): $by_name by its name, $by_header by its header"
  [ "$by_name" = "$want" ] && [ "$by_header" = "$want" ] || failed=1
done

echo "== result =="
for deb in "${debs[@]}"; do
  printf '%s  %s bytes, %s files\n' "$deb" "$(stat -c %s "$deb")" \
    "$(dpkg-deb -c "$deb" | grep -vc '^d')"
done
if [ "$failed" -ne 0 ]; then
  echo "The packages were made, but a check above failed." >&2
  exit 1
fi
