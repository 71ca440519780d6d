#!/usr/bin/env bash
# tools/sounds/measure.sh [repo root] — prints the level table of every shipped sound with sox:
# peak, DC offset (mean, as a fraction of full scale), RMS, length, and for the music the step
# from its last sample back to its first next to its ordinary sample-to-sample step.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
command -v sox >/dev/null || { echo "measure.sh needs sox (apt-get install sox)" >&2; exit 1; }

files=("$root"/gridsiege/data/wav/{0..7}.wav "$root"/glyphraid/data/s/{0..3}.ogg)

# One line of `sox stats`: the first number is the whole file (all channels together).
field() { awk -v key="$1" 'index($0, key) == 1 { print $(split(key, k, " ") + 1); exit }'; }

printf '| %-24s | %4s | %6s | %9s | %9s | %8s | %8s | %9s | %9s |\n' \
  file ch Hz 'peak dBFS' 'DC mean' 'RMS dBFS' 'length s' 'join step' 'mean step'
printf '|%s|\n' '--------------------------|------|--------|-----------|-----------|----------|----------|-----------|-----------'
total=0
for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }
  s=$(sox "$f" -n stats 2>&1)
  peak=$(field 'Pk lev dB' <<<"$s")
  dc=$(field 'DC offset' <<<"$s")
  rms=$(field 'RMS lev dB' <<<"$s")
  len=$(field 'Length s' <<<"$s")
  ch=$(soxi -c "$f")
  rate=$(soxi -r "$f")
  join='-'
  mean='-'
  if [[ "$f" == */s/0.ogg ]]; then
    # Largest channel difference between the last and the first frame, and the mean absolute
    # difference between neighbouring frames over the whole loop.
    read -r join mean < <(sox "$f" -t dat - | awk '
      /^;/ { next }
      {
        if (n == 0) for (c = 2; c <= NF; c++) first[c] = $c
        else for (c = 2; c <= NF; c++) { d = $c - prev[c]; sum += (d < 0 ? -d : d); cnt++ }
        for (c = 2; c <= NF; c++) prev[c] = $c
        n++
      }
      END {
        j = 0
        for (c in first) { d = prev[c] - first[c]; if (d < 0) d = -d; if (d > j) j = d }
        printf "%.5f %.5f\n", j, sum / cnt
      }')
  fi
  total=$((total + $(wc -c <"$f")))
  printf '| %-24s | %4s | %6s | %9s | %9s | %8s | %8s | %9s | %9s |\n' \
    "${f#"$root"/}" "$ch" "$rate" "$peak" "$dc" "$rms" "$len" "$join" "$mean"
done
echo
echo "total size: $total bytes"
