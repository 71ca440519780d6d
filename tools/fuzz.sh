#!/usr/bin/env bash
# tools/fuzz.sh SECONDS [TARGET...] — builds the libFuzzer targets with clang in build-fuzz and
# runs each for SECONDS from a scratch copy of its seed corpus (tests/fuzz/corpus/<name>), so
# the committed corpus never grows. Targets are named without the fuzz_ prefix (wav, ogg, ...);
# none given runs them all. Any crash, leak, timeout or sanitizer report fails the script; the
# input that caused it is kept in build-fuzz/fuzz-findings/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: tools/fuzz.sh SECONDS [TARGET...]}"
shift
all=(to_int wav ogg text_table palette wave_line art_image highscore)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DKIT_FUZZ=ON -DKIT_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

failed=()
for name in "${targets[@]}"; do
  work="build-fuzz/fuzz-work/$name"
  findings="build-fuzz/fuzz-findings/$name"
  rm -rf "$work" "$work.tmp"
  mkdir -p "$work" "$findings"
  cp -r "tests/fuzz/corpus/$name/." "$work/"
  echo "== fuzz_$name for ${seconds}s =="
  mkdir -p "$work.tmp"
  if TMPDIR="$PWD/$work.tmp" ASAN_OPTIONS=detect_leaks=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "build-fuzz/tests/fuzz/fuzz_$name" "$work" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
       >"$work.log" 2>&1; then
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$work.log" || true
  else
    tail -n 40 "$work.log"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/fuzz-findings/)"
  exit 1
fi
echo "fuzzing: no faults in ${targets[*]}"
