#!/usr/bin/env bash
# "varox2 datagen" writes positions that a trainer can read, as binary records (the default)
# or as lines "FEN | score | result": every FEN loads, every position has a legal move and is
# not in check, the scores are centipawns below the mate range, one game's lines share one
# result; the same settings give the same file on any number of threads; the two formats
# convert into each other without loss; a run stopped by a signal keeps the games it finished,
# whole, and a file cut short inside a record reads up to its last whole one; a write that
# fails ends the run with an error and the games before it whole; bad settings and settings
# the machine cannot give are refused with status 2 and a message on the standard error.
#
# Usage: bash tests/scripts/datagen.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: datagen.sh BUILD_DIR}
program=$build/varox2
sample=tests/data/datagen_sample.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The sanitizers reserve far more address space than a memory limit allows.
sanitized=0
grep -q -E '^VAROX_(SANITIZE|TSAN):BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && sanitized=1

# Whether a binary file holds whole records only: the header and records of 32 bytes.
whole_records() {
    local size
    size=$(stat -c %s "$1")
    [ "$(head -c 4 "$1")" = VXDG ] && [ $(((size - 16) % 32)) -eq 0 ]
}
# Converts a binary file to text; fails when the converter fails or drops anything.
to_text() {
    "$program" datagen convert "$1" "$2" 2>"$work/convert.txt" &&
        ! grep -q dropped "$work/convert.txt"
}
# Each game's lines follow one another with one result: at most as many runs as games.
result_runs() {
    awk -F' [|] ' '$3 != last { n++; last = $3 } END { print n + 0 }' "$1"
}

# 1. Three games on two threads, as text.
"$program" datagen games 3 nodes 800 plies 8 threads 2 seed 7 format text \
    output "$work/data.txt" 2>"$work/progress.txt" || fail "datagen ended with status $?"
grep -q '^datagen: 3 games, ' "$work/progress.txt" || fail "no final progress line for 3 games"
lines=$(wc -l <"$work/data.txt")
[ "$lines" -ge 30 ] || fail "only $lines positions from three games"
bad=$(grep -v -E '^[pnbrqkPNBRQK1-8/]+ [wb] (-|[KQkq]+) (-|[a-h][36]) [0-9]+ [0-9]+ \| -?[0-9]+ \| (1\.0|0\.5|0\.0)$' \
    "$work/data.txt" | head -n 3)
[ -z "$bad" ] || fail "lines not in the format: $bad"
awk -F' [|] ' '$2 > 29000 || $2 < -29000 { print; exit 1 }' "$work/data.txt" >/dev/null ||
    fail "a mate score was written"
runs=$(result_runs "$work/data.txt")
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

# 3. Binary by default, the same games as the text; the same file on one, two and three
# threads, whichever finishes first.
"$program" datagen games 3 nodes 800 plies 8 threads 2 seed 7 output "$work/data.bin" 2>/dev/null ||
    fail "binary datagen ended with status $?"
whole_records "$work/data.bin" || fail "the default output is no binary file of whole records"
to_text "$work/data.bin" "$work/data.bin.txt" || fail "the binary file did not convert whole"
cmp -s "$work/data.txt" "$work/data.bin.txt" || fail "binary and text runs of one seed differ"
for threads in 1 2 3; do
    "$program" datagen games 5 nodes 300 threads $threads seed 11 output "$work/t$threads.bin" \
        2>/dev/null || fail "datagen threads $threads ended with status $?"
done
cmp -s "$work/t1.bin" "$work/t2.bin" || fail "one seed gave other games on 2 threads than on 1"
cmp -s "$work/t1.bin" "$work/t3.bin" || fail "one seed gave other games on 3 threads than on 1"
# The network evaluates by default: the games of network 1, not those of network 0.
for network in 0 1; do
    "$program" datagen games 1 nodes 300 seed 11 network $network output "$work/n$network.bin" \
        2>/dev/null || fail "datagen network $network ended with status $?"
done
cmp -s -n "$(stat -c %s "$work/n1.bin")" "$work/t1.bin" "$work/n1.bin" ||
    fail "the default games are not those of network 1"
cmp -s -n "$(stat -c %s "$work/n0.bin")" "$work/t1.bin" "$work/n0.bin" &&
    fail "the default games are those of network 0"

# 4. Stopped by a signal, after a pause (SIGSTOP, SIGCONT): the games finished before stay,
# whole, in both formats; the run says so in its status.
for signal_format in "INT binary" "TERM text"; do
    read -r signal format <<<"$signal_format"
    out=$work/cut.$format
    "$program" datagen nodes 300 threads 2 format "$format" output "$out" 2>/dev/null &
    pid=$!
    sleep 1.5
    kill -STOP $pid
    sleep 0.5
    kill -CONT $pid
    sleep 1.5
    kill -"$signal" $pid
    wait $pid
    status=$?
    [ $status -eq 130 ] || fail "SIG$signal: the run ended with status $status, not 130"
    [ -s "$out" ] || fail "SIG$signal: the games finished before were not kept"
    if [ "$format" = binary ]; then
        whole_records "$out" || fail "SIG$signal: the binary file ends inside a record"
        to_text "$out" "$out.txt" || fail "SIG$signal: the binary file did not convert whole"
    else
        [ -z "$(tail -c 1 "$out")" ] || fail "SIG$signal: the text file ends inside a line"
    fi
done

# 5. A file cut short inside a record (a run killed while it wrote): read up to its last whole
# record, the rest dropped with a message; a run that adds to it first drops the part.
head -c 1000 "$work/data.bin" >"$work/killed.bin"
"$program" datagen convert "$work/killed.bin" "$work/killed.txt" 2>"$work/convert.txt" ||
    fail "a file cut short was refused"
grep -q 'ends inside record 31 .*dropped' "$work/convert.txt" || fail "no message for the part dropped"
[ "$(wc -l <"$work/killed.txt")" -eq 30 ] || fail "a file cut short did not give its 30 whole records"
cmp -s "$work/killed.txt" <(head -n 30 "$work/data.txt") || fail "the whole records of a cut file changed"
head -c 1000 "$work/data.txt" >"$work/killed.txt"
for file in killed.bin killed.txt; do
    "$program" datagen games 1 nodes 300 output "$work/$file" 2>"$work/progress.txt" ||
        fail "adding to $file ended with status $?"
    grep -q 'ends inside a .*dropped' "$work/progress.txt" || fail "adding to $file: no message for the part dropped"
done
if ! whole_records "$work/killed.bin" || ! to_text "$work/killed.bin" "$work/killed.bin.txt"; then
    fail "adding to a binary file cut short left it broken"
fi
if [ -n "$(tail -c 1 "$work/killed.txt")" ] ||
    grep -q -v -E ' \| -?[0-9]+ \| (1\.0|0\.5|0\.0)$' "$work/killed.txt"; then
    fail "adding to a text file cut short left a broken line"
fi

# 6. Text -> binary -> text and binary -> text -> binary without loss, on a real sample.
"$program" datagen convert "$sample" "$work/sample.bin" 2>/dev/null || fail "the sample did not convert"
to_text "$work/sample.bin" "$work/sample.txt" || fail "the sample's records did not convert back"
cmp -s "$sample" "$work/sample.txt" || fail "text -> binary -> text changed the sample"
"$program" datagen convert "$work/sample.txt" "$work/sample2.bin" 2>/dev/null || fail "the converted sample did not convert"
cmp -s "$work/sample.bin" "$work/sample2.bin" || fail "binary -> text -> binary changed the records"
[ "$(stat -c %s "$work/sample.bin")" -eq $((16 + 32 * $(wc -l <"$sample"))) ] ||
    fail "the binary sample is not a header and 32 bytes a position"

# 7. The converter refuses what it cannot convert, with the line or record named, and leaves no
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

# 8. A write that fails ends the run with status 1 and a message; the games written before it
# stay whole (a file size limit stops the writes partway).
for format in binary text; do
    timeout 30 "$program" datagen games 2 nodes 300 format $format output /dev/full 2>"$work/err.txt"
    status=$?
    [ $status -eq 1 ] || fail "output /dev/full ($format): status $status, not 1"
    grep -q 'cannot write /dev/full' "$work/err.txt" || fail "output /dev/full ($format): no message"
    out=$work/limit.$format
    (
        ulimit -f 20
        "$program" datagen games 40 nodes 300 threads 2 format $format output "$out" 2>"$work/err.txt"
    )
    status=$?
    [ $status -eq 1 ] || fail "a file past its size limit ($format): status $status, not 1"
    grep -q 'cannot write .*the [1-9][0-9]* games before are kept' "$work/err.txt" ||
        fail "a file past its size limit ($format): no message"
    if [ $format = binary ]; then
        if ! whole_records "$out" || ! to_text "$out" "$out.txt"; then
            fail "a failed write left a record cut short"
        fi
    else
        [ -z "$(tail -c 1 "$out")" ] || fail "a failed write left a line cut short"
    fi
done

# 9. Refusals, each naming its fault on the standard error and writing nothing on the standard
# output (a run that takes such settings for good ones is stopped after 30 s).
# SETTINGS | message (a part of it)
while IFS='|' read -r args message; do
    # shellcheck disable=SC2086
    timeout 30 "$program" datagen $args >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    [ $status -eq 2 ] || fail "datagen $args: status $status, not 2"
    grep -q -- "$message" "$work/err.txt" || fail "datagen $args: no message '$message': $(head -n 1 "$work/err.txt")"
    [ -s "$work/out.txt" ] && fail "datagen $args wrote on the standard output: $(head -n 1 "$work/out.txt")"
done <<EOF
games 1|the output file is missing
games x output $work/x|games takes a number, not 'x'
games -1 output $work/x|games -1 is out of range
colour white output $work/x|no setting 'colour'
colour 3 output $work/x|no setting 'colour'
threads 0 output $work/x|threads 0 is out of range: 1 to 1024
threads 1025 output $work/x|threads 1025 is out of range: 1 to 1024
plies 101 output $work/x|plies 101 is out of range: 0 to 100
hash 0 output $work/x|hash 0 is out of range: 1 to 65536
hash 65537 output $work/x|hash 65537 is out of range: 1 to 65536
nodes 0 output $work/x|nodes 0 is out of range
network 2 output $work/x|network 2 is out of range: 0 to 1
format csv output $work/x|format is binary or text, not 'csv'
output|output needs a value
convert $sample|convert takes a file to read and a file to write
format binary games 1 output $work/data.txt|holds text: not added to as binary records
format text games 1 output $work/data.bin|holds binary records: not added to as text
EOF
[ -e "$work/x" ] && fail "a refused run left its output file"
# The program's own usage names datagen.
"$program" foo >/dev/null 2>"$work/err.txt"
status=$?
[ $status -eq 2 ] || fail "varox2 foo: status $status, not 2"
grep -q 'datagen convert IN OUT' "$work/err.txt" || fail "varox2 foo: the usage omits datagen"

# 10. Where the memory is not there: an error and status 2, no file, nothing on the standard
# output (the table of a large hash included).
if [ $sanitized -eq 0 ]; then
    while IFS='|' read -r args message; do
        (
            ulimit -v 1000000
            # shellcheck disable=SC2086
            timeout 30 "$program" datagen $args games 1 output "$work/big.bin" >"$work/out.txt" 2>"$work/err.txt"
        )
        status=$?
        [ $status -eq 2 ] || fail "datagen $args under 1 GB: status $status, not 2"
        grep -q -- "$message" "$work/err.txt" || fail "datagen $args under 1 GB: no message '$message': $(head -n 1 "$work/err.txt")"
        [ -s "$work/out.txt" ] && fail "datagen $args wrote on the standard output: $(head -n 1 "$work/out.txt")"
        [ -e "$work/big.bin" ] && fail "datagen $args under 1 GB left a file"
    done <<EOF
threads 1024|not enough memory: thread [0-9]* of 1024
threads 200 hash 1|cannot start 200 threads
hash 2000|not enough memory: thread 1 of 1 found no room for its search and a table of 2000 MB
EOF
fi

[ $failures -eq 0 ] && echo "datagen: formats, conversion, reproducibility, signals, write errors and refusals as expected"
exit $((failures > 0))
