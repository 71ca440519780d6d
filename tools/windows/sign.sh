#!/usr/bin/env bash
# tools/windows/sign.sh FILE... — signs Windows programs (.exe) in place with Authenticode, without
# a timestamp, when a certificate is given:
#   KIT_SIGN_CERT      a PKCS#12 file (.pfx, .p12) holding the certificate and its private key
#   KIT_SIGN_PASSWORD  its password (may be empty); never printed, and handed to osslsigncode on
#                      its standard input, so it is on no command line another user could read
# Without KIT_SIGN_CERT the files are left as they are (tools/windows/make-installers.sh says
# "unsigned" once).
set -euo pipefail
[ -n "${KIT_SIGN_CERT:-}" ] || exit 0
if [ ! -r "$KIT_SIGN_CERT" ]; then
  echo "sign.sh: the certificate KIT_SIGN_CERT names ($KIT_SIGN_CERT) cannot be read" >&2
  exit 1
fi
command -v osslsigncode >/dev/null || {
  echo "sign.sh: osslsigncode is missing: run tools/install-deps.sh windows" >&2
  exit 1
}
umask 077
private="$(mktemp -d)"
trap 'rm -rf "$private"' EXIT
for file in "$@"; do
  # printf is the shell's own: the password reaches the pipe without a process of its own.
  if ! printf '%s' "${KIT_SIGN_PASSWORD:-}" |
    osslsigncode sign -pkcs12 "$KIT_SIGN_CERT" -readpass - -h sha256 \
      -in "$file" -out "$private/signed" >"$private/said" 2>&1; then
    echo "sign.sh: could not sign $file:" >&2
    cat "$private/said" >&2
    exit 1
  fi
  cat "$private/signed" >"$file"
  rm -f "$private/signed"
done
