#!/usr/bin/env bash
# tests/windows/signing.sh PROGRAM.exe — the release signing (tools/windows/sign.sh) with a
# throwaway self-signed certificate: a signed copy verifies against it, a wrong password fails
# without the password in any output, and without a certificate nothing is changed.
set -euo pipefail
program="$(realpath "$1")"
sign="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/windows" && pwd)/sign.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck disable=SC2016 # a dollar sign the shell must not expand, on purpose
password='a pass $word; "quoted"'
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 \
  -subj "/CN=Throwaway Test Signer" 2>/dev/null
openssl pkcs12 -export -inkey key.pem -in cert.pem -out cert.pfx -passout fd:3 3<<<"$password"

cp "$program" game.exe
KIT_SIGN_CERT='' "$sign" game.exe >said 2>&1 || fail "signing without a certificate failed: $(cat said)"
cmp -s "$program" game.exe || fail "without a certificate the program was changed"

KIT_SIGN_CERT=cert.pfx KIT_SIGN_PASSWORD="$password" "$sign" game.exe >said 2>&1 ||
  fail "signing failed: $(cat said)"
osslsigncode verify -CAfile cert.pem -in game.exe >verified 2>&1 ||
  fail "the signed program does not verify: $(cat verified)"
grep -q "Throwaway Test Signer" verified || fail "the signer is not the test's certificate"
grep -q "Timestamp is not available" verified || fail "the signature carries a timestamp"

cp "$program" wrong.exe
if KIT_SIGN_CERT=cert.pfx KIT_SIGN_PASSWORD="not it" "$sign" wrong.exe >said 2>&1; then
  fail "a wrong password signed"
fi
grep -q "not it" said && fail "the password was printed"
cmp -s "$program" wrong.exe || fail "a failed signing changed the program"
echo "signed and verified; unsigned and wrong-password runs leave the program as it was"
