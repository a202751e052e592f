#!/usr/bin/env bash
# varox-train as a user meets it:
# 1. --help and -h, alone or among other words, print the usage on the standard output and
#    exit 0;
# 2. a packed file with one position damaged (its occupancy bytes 0xff: 64 men; a result of 9)
#    is refused with the position's number and status 1, no signal, and no network is written;
# 3. a short training on the test positions writes a network of the buckets asked for.
#
# Usage: bash tests/scripts/train_program.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: train_program.sh BUILD_DIR}
train=$(cd "$build" && pwd)/varox-train
[ -x "$train" ] || { echo "FAIL: $train is missing"; exit 1; }
data=$(pwd)/tests/data/nnue_positions.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# 1. In the scratch folder, where a word taken for a file name would do no harm.
cd "$scratch" || exit 1
for words in "--help" "-h" "convert --help" "--epochs 3 -h $data" "convert $data -h"; do
    # shellcheck disable=SC2086
    "$train" $words >out 2>err
    status=$?
    [ "$status" -eq 0 ] || fail "varox-train $words: status $status"
    grep -q '^usage: varox-train' out || fail "varox-train $words: no usage on stdout"
    [ -s err ] && fail "varox-train $words wrote to stderr: $(head -n 1 err)"
done

# 2. The packed file: a 16-byte header, then 32 bytes a position (occupancy at 0, the result at
# byte 26); position 5 damaged.
"$train" convert "$data" good.bin >/dev/null || fail "convert: status $?"
damage() { # damage NAME OFFSET-IN-RECORD HEX-BYTES
    cp good.bin "$1.bin"
    printf "$3" | dd of="$1.bin" bs=1 seek=$((16 + 4 * 32 + $2)) conv=notrunc status=none
}
damage men 0 '\xff\xff\xff\xff\xff\xff\xff\xff'
damage result 26 '\x09'
for name in men result; do
    "$train" --epochs 1 --out "$name.nnue" --log "$name.log" "$name.bin" >/dev/null 2>err
    status=$?
    [ "$status" -eq 1 ] || fail "damaged ($name): status $status, not 1"
    reason="64 men, more than 32"
    [ "$name" = result ] && reason="a result of 9"
    grep -q "$name.bin: position 5: $reason" err ||
        fail "damaged ($name): not refused with its number: $(cat err)"
    [ -e "$name.nnue" ] && fail "damaged ($name): a network was written"
done

# 3.
"$train" --epochs 1 --hidden 32 --buckets 4 --batch 100 --out net.nnue --log net.log good.bin \
    >/dev/null || fail "training: status $?"
# The header's bucket field (the eleventh little-endian word) and the file's size.
buckets=$(od -An -tu4 -j40 -N4 net.nnue | tr -d ' ')
size=$(stat -c %s net.nnue)
[ "$buckets" = 4 ] || fail "a network of $buckets buckets, not 4"
[ "$size" -eq $((64 + 2 * (769 * 32 + 2 * 4 * 32) + 4 * 4)) ] || fail "a network of $size bytes"

[ "$failures" -eq 0 ] && echo "train_program: help, damaged packed files and buckets as expected"
exit $((failures > 0))
