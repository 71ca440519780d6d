#!/usr/bin/env bash
# tools/replay-rerecord.sh [--write] [BUILD]: records the replays of tests/replays/ afresh with
# the scripted players of tools/replay_corpus, in a build with the tools (build/ unless told),
# and shows for each what the new recording says beside what the kept one now says when rerun.
# A change that alters how a game plays makes the kept ones fail in ./run-tests: this shows how
# the outcomes moved, and --write puts the new recordings in their place, to be committed with
# the change that made them.
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
build="${1:-build}"
for game in gridsiege glyphraid; do
  [ -x "$build/$game/record_${game}_corpus" ] || {
    echo "replay-rerecord: no $build/$game/record_${game}_corpus: configure with -DKIT_BUILD_TOOLS=ON and build" >&2
    exit 2
  }
done
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
"$build/gridsiege/record_gridsiege_corpus" "$fresh" >/dev/null
"$build/glyphraid/record_glyphraid_corpus" "$fresh" >/dev/null

# A replay without its date (8 bytes at offset 50) and the check sum over it (its last 4).
undated() { { head -c 50 "$1"; tail -c +59 "$1" | head -c -4; } | od -An -tx1; }

changed=0
for new in "$fresh"/*; do
  name="$(basename "$new")"
  old="tests/replays/$name"
  now="$(tools/replay-verify --build "$build" "$new" | sed 's/^[^:]*: //')"
  if [ ! -f "$old" ]; then
    was="(new)"
  else
    was="$(tools/replay-verify --build "$build" "$old" | sed 's/^[^:]*: //')" || true
  fi
  if [ -f "$old" ] && [ "$(undated "$old")" = "$(undated "$new")" ]; then
    echo "same      $name"
    continue
  fi
  changed=1
  echo "changed   $name"
  echo "    kept: $was"
  echo "    new:  $now"
  [ "$write" = 0 ] || cp "$new" "$old"
done
for old in tests/replays/*; do
  [ -e "$fresh/$(basename "$old")" ] || echo "gone      $(basename "$old") (no scripted player records it any more)"
done
if [ "$changed" = 1 ] && [ "$write" = 0 ]; then
  echo "replay-rerecord: recordings differ; --write takes the new ones into tests/replays/"
fi
