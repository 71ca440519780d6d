#!/bin/bash
# The balance tool's ends of a game, on tiny wave tables: a wave that cannot be cleared in three
# minutes is reported as a stall (exit status 3), and a table of empty waves is played to its end.
# Usage: ends_test.sh BALANCE_TOOL DATA_DIR (l.txt and c.txt are taken from DATA_DIR)
set -u
tool=$1
data=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

table() {  # folder, then the lines of m.txt from line 1 on; line 0 is never a wave
    mkdir -p "$dir/$1"
    cp "$data/l.txt" "$data/c.txt" "$dir/$1/"
    local name=$1
    shift
    printf '%036d\n' 0 >"$dir/$name/m.txt"
    printf '%s\n' "$@" >>"$dir/$name/m.txt"
}

expect() {  # what, wanted exit status, its actual one, pattern, output
    if [ "$2" != "$3" ] || ! grep -q -- "$4" <<<"$5"; then
        echo "FAIL: $1 (exit status $3, wanted $2; wanted a line with \"$4\")"
        echo "$5"
        fail=1
    fi
}

# Ten monsters of 999 hit points that never fire: a thousand hits, far more than three minutes
# of ammunition brings, and nothing ever hurts the gun.
table stall 009006056002009008002999049000020196
out=$("$tool" "$dir/stall" -n 1 -j 1 -p newcomer)
expect "a wave nobody can clear" 3 $? "game 0 in wave 1 (a monster at" "$out"

# A negative count gives no monster, so every frame starts the next wave.
empty=()
for _ in $(seq 99); do empty+=(-01000000000000000000000000000000000); done
table empty "${empty[@]}"
out=$("$tool" "$dir/empty" -n 2 -j 2 -p expert)
expect "a table of empty waves" 0 $? "^expert  *99 / 99 / 99 .* none$" "$out"

exit $fail
