#!/usr/bin/env bash
# "varox-uci bench [DEPTH]" runs the searches of varox-bench node for node and ends with the
# line "N nodes X nps" that engine-testing frameworks read; a bad depth is refused.
#
# Usage: bash tests/scripts/uci_bench.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: uci_bench.sh BUILD_DIR}
depth=4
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

for bad in 0 -3 x; do
    "$build/varox-uci" bench $bad >/dev/null 2>&1
    [ $? -eq 2 ] || fail "bench $bad was not refused with status 2"
done
"$build/varox-uci" banana </dev/null >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown argument was not refused with status 2"

[ $failures -eq 0 ] && echo "uci bench: $last"
[ $failures -eq 0 ]
