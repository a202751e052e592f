#!/usr/bin/env bash
# "bench [DEPTH]" in the UCI dialogue of varox-uci and varox2: the searches of the edition's
# bench program node for node, a line for each and last "N nodes X nps", whatever Hash and
# options the interface set; then the program goes on as after "ucinewgame" (start position,
# cleared table) with the interface's settings, and answers as a fresh program does (with the
# network EvalFile loaded, whatever became of its file). A bad depth is refused with an info
# string.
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

# A network loaded with EvalFile is varox2's after the bench, as the user set it: also where
# its file has gone since, or a later EvalFile was refused. Through pipes, each case's bench
# waits for the setting to be taken (readyok); the search after the bench prints what a fresh
# program with that network prints (the time and speed left out).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"
net=$scratch/other.nnue
"$build/varox-train" --epochs 3 --out "$net" --log "$scratch/train.log" \
    tests/data/nnue_positions.txt >/dev/null || fail "varox-train made no network"
search="go depth 6"
masked() { grep -E '^(info depth|bestmove)' | mask; }
fresh=$(printf 'setoption name EvalFile value %s\n%s\n' "$net" "$search" | timeout 60 "$build/varox2" | masked)
# what | what happens after the network is loaded: a command of the shell, or a line sent
cases=(
    "the network's file stays|:"
    "the network's file has gone|rm -f $net.used"
    "a later EvalFile was refused|send setoption name EvalFile value $scratch/missing.nnue"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what after <<<"$entry"
    cp "$net" "$net.used"
    uci_start "$build/varox2"
    uci_send "setoption name EvalFile value $net.used"
    uci_ready || fail "$what: no readyok after EvalFile"
    if [[ $after == send\ * ]]; then uci_send "${after#send }"; else $after; fi
    uci_send "bench 2"
    uci_until '^[0-9]+ nodes [0-9]+ nps$' 60000 || fail "$what: the bench did not end"
    uci_go "$search" || fail "$what: no bestmove after the bench"
    diff <(printf '%s\n' "${got[@]}" | masked) <(echo "$fresh") ||
        fail "varox2, $what: after the bench it searches otherwise than with the network set (above)"
    uci_quit
done

[ $failures -eq 0 ] && echo "uci bench dialogue: depth $depth, both programs as their bench programs"
[ $failures -eq 0 ]
