#!/usr/bin/env bash
# "go searchmoves" on varox2 and varox-uci through real pipes, a table of cases: the root is
# confined to the listed legal moves, so that the bestmove and the first move of every line
# shown are among them; a word that is no legal move is told in an info string and left out;
# a list without a legal move searches every move. Where the answer is forced (one legal move
# listed, or a mate among them) both programs give it, and varox2 spends the move time, depth
# or nodes asked for on it (only a clock's forced move is answered at once).
#
# Usage: bash tests/scripts/varox2_searchmoves.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_searchmoves.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# Each case: name | FEN | the words after "searchmoves" | the answer when forced, or "-" |
# the words that are told as no legal move.
cases=(
    "one move|$START|a2a3|a2a3|"
    "two moves|$START|g1f3 b1c3|-|"
    "the best move left out: the rook takes f7 and the knight forks, but only quiet moves are listed|r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1|a2a3 h2h3 g2g3|-|"
    "an illegal move and a word in the list|$START|e2e5 d2d4 xyz|d2d4|e2e5 xyz"
    "a move that mates, among others|6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1|g1f1 h2h3 d1d8 d1d7|d1d8|"
    "a mate in two, among others|r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1|e1d1 h2h3 d5f6 g5f6|d5f6|"
    "black to move, the knight's capture of the queen left out|rnbqkb1r/pppp1ppp/5n2/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 2 3|b8c6 d7d6|-|"
    "no legal move listed: every move is searched|$START|e2e5 a1a8|-|e2e5 a1a8"
)

for program in varox-uci varox2; do
    engine=$build/$program
    [ -x "$engine" ] || {
        fail "$engine is missing"
        continue
    }
    uci_start "$engine"
    for entry in "${cases[@]}"; do
        IFS='|' read -r name fen listed forced refused <<<"$entry"
        what="$program, $name"
        uci_send ucinewgame "position fen $fen"
        uci_legal_moves || fail "$what: no legal moves shown"
        # The listed legal moves; all legal moves when none is.
        allowed=" "
        for m in $listed; do
            [[ $legal == *" $m "* ]] && allowed+="$m "
        done
        none_listed=false
        if [ "$allowed" = " " ]; then
            allowed=$legal
            none_listed=true
        fi
        if ! uci_go "go depth 8 searchmoves $listed"; then
            fail "$what: no bestmove"
            continue
        fi
        [ "$program" = varox2 ] && check_info_lines "$what"
        [[ $allowed == *" $bestmove "* ]] || fail "$what: bestmove $bestmove is not among$allowed"
        [ "$forced" = - ] || [ "$bestmove" = "$forced" ] ||
            fail "$what: bestmove $bestmove, not the forced $forced"
        for l in "${got[@]}"; do
            [[ $l =~ \ score\  ]] || continue
            pv_of "$l"
            [[ $allowed == *" ${pv[0]} "* ]] || fail "$what: a line starts with ${pv[0]}: $l"
        done
        told=$(printf '%s\n' "${got[@]}" | grep -c "^info string go: searchmoves '.*' is no legal move; ignored$")
        read -r -a words <<<"$refused"
        [ "$told" -eq ${#words[@]} ] || fail "$what: $told words told as no legal move, not ${#words[@]}"
        for word in $refused; do
            printf '%s\n' "${got[@]}" | grep -q "^info string go: searchmoves '$word' is no legal move" ||
                fail "$what: '$word' was not told as no legal move"
        done
        searching_all=false
        printf '%s\n' "${got[@]}" | grep -q '^info string go: no legal move among the searchmoves; searching all$' &&
            searching_all=true
        [ $searching_all = $none_listed ] || fail "$what: 'searching all' told: $searching_all"
        echo "$what: bestmove $bestmove"
    done
    uci_quit
done

# One move to search: the short search that a forced move gets is for clocks only; a move
# time, depth or node count that the user gave is spent as asked. Each case: name | FEN | go |
# the least milliseconds to the bestmove | the most | the depth the last line reaches.
FORCED="6k1/8/8/8/8/8/7P/r6K w - - 0 1" # the king's one move is Kg2
limits=(
    "movetime, one move listed|$START|go movetime 600 searchmoves e2e4|500|5000|"
    "movetime, a forced move|$FORCED|go movetime 600|500|5000|"
    "depth, a forced move|$FORCED|go depth 14|0|30000|14"
    "depth and a clock, a forced move|$FORCED|go depth 14 wtime 60000 btime 60000|0|30000|14"
    "a clock, a forced move|$FORCED|go wtime 60000 btime 60000|0|500|"
)
uci_start "$build/varox2"
for entry in "${limits[@]}"; do
    IFS='|' read -r name fen go least most depth <<<"$entry"
    what="varox2, $name"
    uci_send ucinewgame "position fen $fen"
    if ! uci_go "$go"; then
        fail "$what: no bestmove"
        continue
    fi
    [ "$go_ms" -ge "$least" ] && [ "$go_ms" -le "$most" ] ||
        fail "$what: bestmove after $go_ms ms, not within $least to $most"
    if [ -n "$depth" ]; then
        [[ $last_scored =~ \ depth\ $depth\  ]] || fail "$what: the last line is not of depth $depth: $last_scored"
    fi
    echo "$what: bestmove $bestmove after $go_ms ms"
done
uci_quit

[ $failures -eq 0 ] && echo "searchmoves: every answer among the listed legal moves, the forced ones given"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
