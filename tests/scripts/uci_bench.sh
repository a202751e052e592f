#!/usr/bin/env bash
# "varox-uci bench [DEPTH]" runs the searches of varox-bench node for node and ends with the
# line "N nodes X nps" that engine-testing frameworks read; a bad depth is refused, by varox2
# too.
#
# Usage: bash tests/scripts/uci_bench.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: uci_bench.sh BUILD_DIR}
depth=4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

uci=$("$build/varox-uci" bench $depth) || fail "varox-uci bench $depth failed"
bench=$("$build/varox-bench" $depth) || fail "varox-bench $depth failed"
# The positions, node counts and moves, line by line.
diff <(grep '^Position' <<<"$uci") <(grep '^Position' <<<"$bench") || fail "the searches differ"
total=$(sed -n 's/^Total nodes: //p' <<<"$bench")
last=$(tail -n 1 <<<"$uci")
[[ $last =~ ^([0-9]+)\ nodes\ [0-9]+\ nps$ ]] || fail "last line '$last' is not 'N nodes X nps'"
[ "${BASH_REMATCH[1]:-}" = "$total" ] || fail "total '${BASH_REMATCH[1]:-}', varox-bench says $total"

# A depth that is not a whole number of at least 1 is refused, naming the word; one beyond
# what an int holds is the deepest search (it does not wrap to a small depth: after two
# seconds it still searches). An unknown argument gets the usage line, with datagen where the
# program has it.
for program in varox-uci varox2; do
    for bad in 0 -3 x 3x 1.5 9999999999x; do
        "$build/$program" bench $bad >/dev/null 2>"$scratch/err"
        status=$?
        [ $status -eq 2 ] || fail "$program bench $bad: status $status, not refused with 2"
        grep -qx "$build/$program: bench takes a depth of at least 1, not '$bad'" "$scratch/err" ||
            fail "$program bench $bad: no message naming it"
    done
    "$build/$program" banana </dev/null >/dev/null 2>"$scratch/err"
    [ $? -eq 2 ] || fail "$program: an unknown argument was not refused with status 2"
    grep -qxF "usage: $build/$program [bench [DEPTH]]" "$scratch/err" ||
        fail "$program banana: the usage is '$(cat "$scratch/err")'"
    if [ $program = varox2 ]; then
        grep -qxF "       $build/$program datagen [SETTING VALUE]... output FILE" "$scratch/err" &&
            grep -qxF "       $build/$program datagen convert IN OUT" "$scratch/err" ||
            fail "varox2 banana: the usage does not name datagen: '$(cat "$scratch/err")'"
    fi
done
timeout 2 "$build/varox2" bench 4294967297 >"$scratch/out" 2>&1
status=$?
[ $status -eq 124 ] || fail "varox2 bench 4294967297 ended within 2 s (status $status): $(tail -n 1 "$scratch/out")"

[ $failures -eq 0 ] && echo "uci bench: $last"
[ $failures -eq 0 ]
