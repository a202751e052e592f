#!/usr/bin/env bash
# varox2's "eval" command through real pipes: a table of the hand-written evaluation's terms
# whose columns add up to its total row, the total's blend as the hand-written evaluation, and
# the network's evaluation, both from White's view, so that a position and its mirror image
# (colours and sides swapped) give the same numbers with the other sign; the tables' line;
# after a refused position the command says there is none. varox-uci has no such command and
# answers it as any unknown word.
#
# Usage: bash tests/scripts/varox2_eval.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_eval.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

# Each case: a position | its mirror image.
cases=(
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1|rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1"
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8|r1bq1rk1/pp1n1ppp/2pbpn2/3p4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 b - - 0 8"
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1|8/4p1p1/8/1r3P1K/kp5R/3P4/2P5/8 b - - 0 1"
    "8/8/2k5/8/8/1r6/8/3QK3 b - - 0 1|3qk3/8/1R6/8/8/2K5/8/8 w - - 0 1"
)

# eval_of FEN: the evaluation's table of the position into `table` (its lines) and the two
# evaluations into `own` and `network`; checks that the terms add up to the total row.
eval_of() {
    local l name mg eg sum_mg=0 sum_eg=0 total=""
    uci_send "position fen $1" eval
    uci_until '^Tablebases: ' 5000 || {
        fail "$1: no eval table"
        return
    }
    table=("${got[@]}")
    own=""
    network=""
    for l in "${table[@]}"; do
        if [[ $l =~ ^([a-z_]+)\ +(-?[0-9]+)\ +(-?[0-9]+)\ +(-?[0-9]+)$ ]]; then
            name=${BASH_REMATCH[1]}
            mg=${BASH_REMATCH[2]}
            eg=${BASH_REMATCH[3]}
            if [ "$name" = total ]; then
                total=$l
                [ "$mg" -eq "$sum_mg" ] && [ "$eg" -eq "$sum_eg" ] ||
                    fail "$1: the terms add up to $sum_mg $sum_eg: $l"
                own_blend=${BASH_REMATCH[4]}
            else
                sum_mg=$((sum_mg + mg))
                sum_eg=$((sum_eg + eg))
            fi
        elif [[ $l =~ ^Hand-written\ evaluation:\ (-?[0-9]+) ]]; then
            own=${BASH_REMATCH[1]}
        elif [[ $l =~ ^Network\ evaluation:\ (-?[0-9]+)$ ]]; then
            network=${BASH_REMATCH[1]}
        fi
    done
    [ -n "$total" ] || fail "$1: no total row"
    [ -n "$own" ] && [ -n "$network" ] || fail "$1: the evaluations are not given: ${table[*]}"
    [ "$own" = "${own_blend:-}" ] || fail "$1: hand-written evaluation $own, the total row's blend ${own_blend:-}"
    [ "$line" = "Tablebases: none loaded" ] || fail "$1: $line"
}

uci_start "$build/varox2"
for entry in "${cases[@]}"; do
    IFS='|' read -r fen mirror <<<"$entry"
    eval_of "$fen"
    terms=${#table[@]}
    first_own=$own
    first_network=$network
    eval_of "$mirror"
    [ "${#table[@]}" -eq "$terms" ] || fail "$fen: $terms lines, its mirror ${#table[@]}"
    [ $((own + first_own)) -eq 0 ] || fail "$fen: hand-written $first_own, mirrored $own"
    [ $((network + first_network)) -eq 0 ] || fail "$fen: network $first_network, mirrored $network"
    echo "$fen: hand-written $first_own, network $first_network, mirrored $own and $network"
done
uci_send "position fen 8/8/8/8/8/8/8/8 w - - 0 1" eval
uci_until '^info string no valid position' 5000 || fail "eval after a refused position: ${got[*]}"
uci_quit

uci_start "$build/varox-uci"
uci_send "position startpos" eval isready
uci_until '^readyok$' 5000
[ "${got[0]}" = "info string unknown command 'eval'" ] || fail "varox-uci answered eval: ${got[*]}"
uci_quit

[ $failures -eq 0 ] && echo "eval: the terms add up, a position and its mirror image agree; varox-uci has no eval"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
