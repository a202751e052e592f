#!/usr/bin/env bash
# "varox2 datagen" writes lines "FEN | score | result" that a trainer can read: every FEN
# loads, every position has a legal move and is not in check, the scores are centipawns below
# the mate range, one game's lines share one result; an interrupted run keeps the games it
# finished, whole; bad settings are refused.
#
# Usage: bash tests/scripts/datagen.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: datagen.sh BUILD_DIR}
program=$build/varox2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# 1. Three games on two threads.
"$program" datagen games 3 nodes 800 plies 8 threads 2 seed 7 output "$work/data.txt" \
    2>"$work/progress.txt" || fail "datagen ended with status $?"
grep -q '^datagen: 3 games, ' "$work/progress.txt" || fail "no final progress line for 3 games"
lines=$(wc -l <"$work/data.txt")
[ "$lines" -ge 30 ] || fail "only $lines positions from three games"
bad=$(grep -v -E '^[pnbrqkPNBRQK1-8/]+ [wb] (-|[KQkq]+) (-|[a-h][36]) [0-9]+ [0-9]+ \| -?[0-9]+ \| (1\.0|0\.5|0\.0)$' \
    "$work/data.txt" | head -n 3)
[ -z "$bad" ] || fail "lines not in the format: $bad"
awk -F' [|] ' '$2 > 29000 || $2 < -29000 { print; exit 1 }' "$work/data.txt" >/dev/null ||
    fail "a mate score was written"
# A game's positions follow one another with one result: at most three runs of results.
runs=$(awk -F' [|] ' '$3 != last { n++; last = $3 } END { print n }' "$work/data.txt")
[ "$runs" -le 3 ] || fail "the results change $runs times in three games"

# 2. Every position loads in varox2, and none is in check or finished ("d" lists the moves).
{
    sed 's/ | .*//; s/^/position fen /; s/$/\nd/' "$work/data.txt"
    echo quit
} | "$program" >"$work/shown.txt" 2>&1
grep -q 'info string' "$work/shown.txt" && fail "a FEN was refused: $(grep -m1 'info string' "$work/shown.txt")"
loaded=$(grep -c ' legal moves:' "$work/shown.txt")
[ "$loaded" -eq "$lines" ] || fail "$loaded of $lines positions shown"
grep -q '; 0 legal moves' "$work/shown.txt" && fail "a finished game's position was written"

# 3. Interrupted: the games finished before stay, whole; the run says so in its status.
"$program" datagen nodes 500 threads 2 output "$work/cut.txt" 2>/dev/null &
pid=$!
sleep 3
kill -INT $pid
wait $pid
status=$?
[ $status -eq 130 ] || fail "an interrupted run ended with status $status, not 130"
[ -s "$work/cut.txt" ] || fail "the games finished before the interrupt were not kept"
[ -z "$(tail -c 1 "$work/cut.txt")" ] || fail "the interrupted file ends inside a line"

# 4. Refusals.
for args in "games 1" "games x output $work/x" "threads 0 output $work/x" "colour 3 output $work/x"; do
    # shellcheck disable=SC2086
    "$program" datagen $args >/dev/null 2>&1
    [ $? -eq 2 ] || fail "datagen $args was not refused with status 2"
done

[ $failures -eq 0 ] && echo "datagen: format, positions, interruption and refusals as expected"
exit $((failures > 0))
