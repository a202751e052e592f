#!/usr/bin/env bash
# "bench [DEPTH]" in the UCI dialogue of varox-uci and varox2: the searches of the edition's
# bench program node for node, a line for each and last "N nodes X nps", whatever Hash and
# options the interface set; then the program goes on as after "ucinewgame" (start position,
# cleared table) with the interface's settings, and answers as a fresh program does. A bad
# depth is refused with an info string.
#
# Usage: bash tests/scripts/uci_bench_dialogue.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: uci_bench_dialogue.sh BUILD_DIR}
depth=4
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# The machine's figures in info lines and the bench's last line.
mask() { sed -E -e 's/ time [0-9]+/ time T/; s/ nps [0-9]+/ nps X/; s/^([0-9]+ nodes) [0-9]+ nps$/\1 X nps/'; }

for program in varox-uci varox2; do
    bench_program=$build/varox-bench
    settings="setoption name Hash value 32"
    if [ $program = varox2 ]; then
        bench_program=$build/varox-bench-2.0
        # An option of the engine's own: the bench searches one line, the next "go" two.
        settings+=$'\n'"setoption name MultiPV value 2"
    fi
    bench=$("$bench_program" $depth) || fail "$bench_program $depth failed"
    total=$(sed -n 's/^Total nodes: //p' <<<"$bench")

    # A game under way and a bad depth before the bench, a search after it.
    dialogue=$(printf '%s\nposition startpos moves e2e4 e7e5\ngo depth 3\nbench x\nbench 0\nbench %d\ngo depth 6\nquit\n' \
        "$settings" $depth | timeout 120 "$build/$program") || fail "$program: the dialogue failed"
    diff <(grep '^Position' <<<"$dialogue") <(grep '^Position' <<<"$bench") ||
        fail "$program: the dialogue's bench searches differ from $(basename "$bench_program")'s"
    last=$(grep -E '^[0-9]+ nodes [0-9]+ nps$' <<<"$dialogue")
    [ "${last%% *}" = "$total" ] || fail "$program: bench $depth ends with '$last', the total is $total"
    for bad in x 0; do
        grep -qx "info string bench takes a depth of at least 1, not '$bad'" <<<"$dialogue" ||
            fail "$program: 'bench $bad' was not refused"
    done
    [ "$(grep -c '^Position' <<<"$dialogue")" = "$(grep -c '^Position' <<<"$bench")" ] ||
        fail "$program: a refused bench searched"

    # After the bench: what a fresh program with the same settings answers, line for line.
    after=$(sed -n '/^[0-9]* nodes [0-9]* nps$/,$p' <<<"$dialogue" | tail -n +2 | mask)
    fresh=$(printf '%s\ngo depth 6\nquit\n' "$settings" | timeout 60 "$build/$program" | mask)
    diff <(echo "$after") <(echo "$fresh") ||
        fail "$program: after the bench it answers otherwise than a fresh program (above)"
done

# Options that would change varox2's count (more threads, a weaker play, the hand-written
# evaluation) leave the bench alone.
last=$(printf '%s\n' "setoption name Threads value 2" "setoption name UCI_LimitStrength value true" \
    "setoption name Use NNUE value false" "bench $depth" quit | timeout 60 "$build/varox2" | tail -n 1)
total=$("$build/varox-bench-2.0" $depth | sed -n 's/^Total nodes: //p')
[ "${last%% *}" = "$total" ] || fail "varox2 with Threads 2 and more: bench $depth ends with '$last', the total is $total"

[ $failures -eq 0 ] && echo "uci bench dialogue: depth $depth, both programs as their bench programs"
[ $failures -eq 0 ]
