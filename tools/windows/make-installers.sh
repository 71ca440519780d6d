#!/usr/bin/env bash
# tools/windows/make-installers.sh [BUILD_DIR] — builds both games for Windows
# (tools/windows/build-windows.sh BUILD_DIR, default build-windows/) and makes, per game, in
# BUILD_DIR/installers/: the NSIS installer GAME-setup-VERSION.exe and the portable
# GAME-VERSION-portable.zip (one folder: the program, its data, LICENSE.txt). The version is the
# top entry of packaging/changelog; tools/windows/packaging.cmake says what goes in.
#   KIT_SIGN_CERT, KIT_SIGN_PASSWORD  sign the programs, installers and uninstallers with this
#                                     PKCS#12 certificate (tools/windows/sign.sh, docs/windows.md)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="${1:-$here/../../build-windows}"

"$here/build-windows.sh" "$dir"
# Signed or not, and with which certificate, is no file the build knows of: a change remakes the
# installers and zips.
signing=unsigned
if [ -n "${KIT_SIGN_CERT:-}" ]; then
  signing="$(sha256sum <"$KIT_SIGN_CERT")"
else
  echo "unsigned: no certificate in KIT_SIGN_CERT (docs/windows.md)"
fi
mkdir -p "$dir/installers"
if [ "$(cat "$dir/installers/.signing" 2>/dev/null)" != "$signing" ]; then
  rm -f "$dir"/installers/*-setup-*.exe "$dir"/installers/*-portable.zip
fi
cmake --build "$dir" --target installers -j "${JOBS:-$(nproc)}"
echo "$signing" >"$dir/installers/.signing"
for file in "$dir"/installers/*-setup-*.exe "$dir"/installers/*-portable.zip; do
  printf '%8d KiB  %s\n' "$(($(stat -c %s "$file") / 1024))" "$(realpath "$file")"
done
