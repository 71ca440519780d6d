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
[ -n "${KIT_SIGN_CERT:-}" ] || echo "unsigned: no certificate in KIT_SIGN_CERT (docs/windows.md)"
cmake --build "$dir" --target installers -j "${JOBS:-$(nproc)}"
for file in "$dir"/installers/*-setup-*.exe "$dir"/installers/*-portable.zip; do
  printf '%8d KiB  %s\n' "$(($(stat -c %s "$file") / 1024))" "$(realpath "$file")"
done
