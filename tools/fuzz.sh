#!/usr/bin/env bash
# tools/fuzz.sh [-j JOBS] SECONDS [TARGET...] — builds the libFuzzer targets with clang in
# build-fuzz (or $FUZZ_BUILD) and runs each for SECONDS from a scratch copy of its seed corpus
# (tests/fuzz/corpus/<name>), so the committed corpus never grows. Targets are named without the
# fuzz_ prefix (wav, ogg, ...); none given runs them all. JOBS targets run at once, one a core by
# default. Any crash, leak, timeout or sanitizer report fails the script; the input that caused
# it is kept in build-fuzz/fuzz-findings/<name>/. Each target ends with a line of its figures:
# executions, executions a second and peak memory.
#
# Every target reads its input from memory and runs well over 1,000 inputs a second. A long run,
# `tools/fuzz.sh 600` (50 minutes on two cores), gives each target over a million inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: tools/fuzz.sh [-j JOBS] SECONDS [TARGET...]"
parallel=$(nproc)
if [ "${1:-}" = "-j" ]; then
  parallel="${2:?$usage}"
  shift 2
fi
[[ "$parallel" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
seconds="${1:?$usage}"
shift
all=(to_int wav ogg draw text_table palette wave_line art_image highscore replay)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
build="${FUZZ_BUILD:-build-fuzz}"

# shellcheck source=tools/lib/generator.sh
. tools/lib/generator.sh
generator_for "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DKIT_FUZZ=ON -DKIT_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Options of single targets. The text table's seed is the shipped l.txt (12 KB): its inputs are
# cut to 4 KB, room for all 256 lines, which runs them at twice the rate.
target_options() {
  case "$1" in
    text_table) echo "-max_len=4096" ;;
  esac
}

# Runs one target; its output goes to $work.log and its exit status to $work.status. ASan's
# quarantine of freed memory is 16 MB, still far more than one input frees: the default 256 MB
# kept each process at 300 MB and made every allocation touch fresh pages.
fuzz_one() {
  local name="$1" work="$build/fuzz-work/$1" findings="$build/fuzz-findings/$1" status=0
  local options
  read -ra options <<<"$(target_options "$name")"
  rm -rf "$work" "$work.tmp"
  mkdir -p "$work" "$work.tmp" "$findings"
  cp -r "tests/fuzz/corpus/$name/." "$work/"
  TMPDIR="$(realpath "$work.tmp")" ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/tests/fuzz/fuzz_$name" "$work" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" \
    >"$work.log" 2>&1 || status=$?
  echo "$status" >"$work.status"
}

# The figures of a finished run, from libFuzzer's final statistics.
figures() {
  awk '/^stat::number_of_executed_units:/ { runs = $2 }
       /^stat::average_exec_per_sec:/ { rate = $2 }
       /^stat::peak_rss_mb:/ { rss = $2 }
       END { printf "%d executions, %d a second, peak RSS %d MB\n", runs, rate, rss }' "$1"
}

trap 'kill $(jobs -p) 2>/dev/null || true' INT TERM
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== fuzz_$name for ${seconds}s =="
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  work="$build/fuzz-work/$name"
  if [ "$(cat "$work.status")" = 0 ]; then
    echo "fuzz_$name: $(figures "$work.log")"
  else
    echo "== fuzz_$name FAILED =="
    tail -n 40 "$work.log"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz-findings/)"
  exit 1
fi
echo "fuzzing: no faults in ${targets[*]}"
