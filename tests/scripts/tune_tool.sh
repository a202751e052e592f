#!/usr/bin/env bash
# varox-tune as a user runs it: -h and --help print the usage and end with status 0; an output
# it cannot write is refused (status 2) before anything is loaded or fitted, and leaves no
# file behind; an output it can write gets the weights, and one that is there is left as it
# was by the check.
#
# Usage: bash tests/scripts/tune_tool.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: tune_tool.sh BUILD_DIR}
tune=$build/varox-tune
[ -x "$tune" ] || { echo "FAIL: $tune is missing"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
data=tests/data/tune_positions.txt

# 1. The usage.
for help in -h --help "--epochs 3 --help $data"; do
    # shellcheck disable=SC2086 # the words of the case are the arguments
    out=$("$tune" $help 2>"$scratch/err")
    status=$?
    [ $status -eq 0 ] || fail "varox-tune $help: status $status"
    grep -q '^usage: varox-tune ' <<<"$out" || fail "varox-tune $help: no usage on the standard output"
    [ -s "$scratch/err" ] && fail "varox-tune $help wrote to the standard error: $(cat "$scratch/err")"
done

# 2. Outputs it cannot write: a folder that is not there, a folder, a file below a file.
mkdir "$scratch/folder"
touch "$scratch/plain"
for output in "$scratch/missing/weights.cpp" "$scratch/folder" "$scratch/plain/weights.cpp"; do
    out=$("$tune" --epochs 1 --output "$output" "$data" 2>"$scratch/err")
    status=$?
    [ $status -eq 2 ] || fail "--output $output: status $status, 2 expected"
    grep -q "^varox-tune: cannot write $output" "$scratch/err" ||
        fail "--output $output: no message naming it ($(cat "$scratch/err"))"
    [ -z "$out" ] || fail "--output $output: the data was read before the refusal: $out"
done
[ -e "$scratch/missing" ] && fail "the refused output left a folder"

# 3. An output it can write: a new file gets the weights; the check leaves a file alone.
"$tune" --epochs 1 --output "$scratch/weights.cpp" "$data" >"$scratch/out" 2>&1 ||
    fail "a fit into a new file failed: $(tail -n 3 "$scratch/out")"
grep -q 'EvalWeights' "$scratch/weights.cpp" 2>/dev/null || fail "the new file holds no weights"
echo "kept" >"$scratch/kept.cpp"
"$tune" --epochs 1 --output "$scratch/kept.cpp" "$scratch/no-such-data.txt" >/dev/null 2>&1
[ "$(cat "$scratch/kept.cpp")" = kept ] || fail "a run that wrote nothing changed its output file"

[ $failures -eq 0 ] && echo "varox-tune: usage, unwritable outputs refused before the fit, outputs written"
[ $failures -eq 0 ]
