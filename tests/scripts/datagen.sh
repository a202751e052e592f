#!/usr/bin/env bash
# "varox2 datagen" writes lines "FEN | score | result" that a trainer can read: every FEN
# loads, every position has a legal move and is not in check, the scores are centipawns below
# the mate range, one game's lines share one result; an interrupted run keeps the games it
# finished, whole; bad settings are refused. "varox2 datagen convert" turns lines into binary
# records and back without loss, reads a binary file cut short up to its last whole record,
# and refuses what it cannot convert.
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

# 5. Text -> binary -> text and binary -> text -> binary without loss, on a real sample; a
# binary file cut short inside a record (a run killed while it wrote) is read up to its last
# whole record, the rest dropped with a message.
sample=tests/data/datagen_sample.txt
"$program" datagen convert "$sample" "$work/sample.bin" 2>/dev/null || fail "the sample did not convert"
"$program" datagen convert "$work/sample.bin" "$work/sample.txt" 2>"$work/convert.txt" ||
    fail "the sample's records did not convert back"
grep -q dropped "$work/convert.txt" && fail "converting the sample dropped a part"
cmp -s "$sample" "$work/sample.txt" || fail "text -> binary -> text changed the sample"
"$program" datagen convert "$work/sample.txt" "$work/sample2.bin" 2>/dev/null || fail "the converted sample did not convert"
cmp -s "$work/sample.bin" "$work/sample2.bin" || fail "binary -> text -> binary changed the records"
[ "$(stat -c %s "$work/sample.bin")" -eq $((16 + 32 * $(wc -l <"$sample"))) ] ||
    fail "the binary sample is not a header and 32 bytes a position"
head -c 1000 "$work/sample.bin" >"$work/killed.bin"
"$program" datagen convert "$work/killed.bin" "$work/killed.txt" 2>"$work/convert.txt" ||
    fail "a file cut short was refused"
grep -q 'ends inside record 31 .*dropped' "$work/convert.txt" || fail "no message for the part dropped"
cmp -s "$work/killed.txt" <(head -n 30 "$sample") || fail "a file cut short did not give its 30 whole records"

# 6. The converter refuses what it cannot convert, with the line or record named, and leaves no
# half-written file; and a file that exists is not overwritten.
printf '%s\n' "$(head -n 1 "$sample")" "8/8/8/8/8/8/8/8 w - - 0 1 | 0 | 0.5" >"$work/bad.txt"
cp "$work/sample.bin" "$work/damaged.bin"
printf '\xff' | dd of="$work/damaged.bin" bs=1 seek=$((16 + 32 * 4 + 2)) conv=notrunc status=none
# IN | OUT | status | message (a part of it)
while IFS='|' read -r in out want message; do
    rm -f "$work/out.any"
    "$program" datagen convert "$in" "$out" >/dev/null 2>"$work/err.txt"
    status=$?
    [ $status -eq "$want" ] || fail "convert $in $out: status $status, not $want"
    grep -q -- "$message" "$work/err.txt" || fail "convert $in $out: no message '$message': $(head -c 200 "$work/err.txt")"
    [ "$want" -eq 0 ] || [ ! -e "$work/out.any" ] || fail "convert $in $out left a file"
done <<EOF
$work/bad.txt|$work/out.any|1|bad.txt:2: not one king
$work/damaged.bin|$work/out.any|1|damaged.bin: record 5: more than 32 men
$work/nothing.txt|$work/out.any|1|cannot read
$sample|$work/sample.bin|2|exists: not overwritten
$sample|/dev/full|1|cannot write /dev/full
$work/sample.bin|/dev/full|1|cannot write /dev/full
EOF

[ $failures -eq 0 ] && echo "datagen: format, positions, interruption, conversion and refusals as expected"
exit $((failures > 0))
