#!/usr/bin/env bash
# What varox2 writes while it searches, through real pipes, as an analysis board reads it:
# 1. every scored info line carries depth, seldepth, multipv, score, time, nodes, nps,
#    hashfull, tbhits and pv, in that order; the other info lines have their own forms;
# 2. MultiPV 3: lines 1, 2, 3 at every depth, in that order, from three different moves,
#    scores not rising; MultiPV 500 is told it is set to 256, and the 20 moves of the start
#    position give 20 lines at every depth; with two moves listed, two lines;
# 3. "go infinite": no currmove line in the first second, then currmove lines (a legal move,
#    its number among the moves), at most four a second; after "stop" the search ends with
#    its best line again, with the final nodes, then the bestmove of that line.
#
# Usage: bash tests/scripts/varox2_info.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_info.sh BUILD_DIR}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

MIDDLE_GAME="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
ENDING="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"

# check_lines WHAT COUNT DEPTH: the scored lines of the search in `got` come COUNT to a depth,
# numbered 1..COUNT in order, different first moves, scores not rising, for every depth from 1
# to DEPTH; the bestmove is the first line's move at the last depth.
check_lines() {
    local l depth expect_depth=1 number=0 previous firsts=" " first_of_last=""
    for l in "${got[@]}"; do
        [[ $l =~ \ score\  ]] || continue
        # A failed window is shown with a bound; the lines of a finished iteration have none.
        [[ $l =~ (lower|upper)bound ]] && continue
        field_after depth "$l"
        depth=$field
        if [ "$number" -eq "$2" ] || [ "$number" -eq 0 ]; then
            [ "$number" -eq "$2" ] && expect_depth=$((expect_depth + 1))
            number=0
            firsts=" "
        fi
        [ "$depth" -eq "$expect_depth" ] || {
            fail "$1: depth $depth after $number lines of depth $expect_depth: $l"
            return
        }
        number=$((number + 1))
        field_after multipv "$l"
        [ "$field" -eq "$number" ] || fail "$1: line $field where $number comes: $l"
        pv_of "$l"
        [[ $firsts == *" ${pv[0]} "* ]] && fail "$1: ${pv[0]} stands on two lines of depth $depth"
        firsts+="${pv[0]} "
        [[ $legal == *" ${pv[0]} "* ]] || fail "$1: ${pv[0]} is not legal"
        score_value "$l"
        [ "$number" -gt 1 ] && [ "$score" -gt "$previous" ] && fail "$1: the score rises at line $number: $l"
        previous=$score
        [ "$number" -eq 1 ] && first_of_last=${pv[0]}
    done
    if [ "$expect_depth" -ne "$3" ] || [ "$number" -ne "$2" ]; then
        fail "$1: the lines end at depth $expect_depth with $number of $2"
    fi
    [ "$bestmove" = "$first_of_last" ] || fail "$1: bestmove $bestmove, line 1 stands on $first_of_last"
}

uci_start "$engine"

# 1 and 2. MultiPV 3, then 500, then two moves listed.
uci_send "setoption name MultiPV value 3"
for fen in "$MIDDLE_GAME" "$KIWIPETE" "$ENDING"; do
    uci_send ucinewgame "position fen $fen"
    uci_legal_moves
    uci_go "go depth 10" || fail "MultiPV 3: no bestmove"
    check_info_lines "MultiPV 3, $fen"
    check_lines "MultiPV 3, $fen" 3 10
done
uci_send "setoption name MultiPV value 500"
uci_until '^info string' 5000
[ "$line" = "info string MultiPV takes 1 to 256: set to 256" ] || fail "MultiPV 500 was told: $line"
uci_send ucinewgame "position startpos"
uci_legal_moves
uci_go "go depth 5" || fail "MultiPV 500: no bestmove"
check_info_lines "MultiPV 500"
check_lines "MultiPV 500, the start position" 20 5
uci_send "setoption name MultiPV value 3" ucinewgame "position fen $MIDDLE_GAME"
uci_legal_moves
uci_go "go depth 8 searchmoves h2h3 a2a3" || fail "MultiPV 3, two moves listed: no bestmove"
check_lines "MultiPV 3, two moves listed" 2 8
uci_send "setoption name MultiPV value 1"
echo "MultiPV: 3 lines, 20 lines of 256 asked for, 2 lines of 2 moves listed, at every depth"

# 3. go infinite: currmove lines after the first second, the last line after the stop.
uci_send ucinewgame "position fen $MIDDLE_GAME"
uci_legal_moves
legal_count=$(wc -w <<<"$legal")
clock_now
go_sent=$now
uci_send "go infinite"
lines=()
times=()
uci_until ' currmove ' 15000 || fail "no currmove line within 15 s of go infinite"
lines+=("${got[@]}")
times+=("${arrived[@]}")
first_currmove=$((seen - go_sent))
# Two seconds more, then the stop.
uci_until '^bestmove' 2000
lines+=("${got[@]}")
times+=("${arrived[@]}")
uci_send stop
uci_until '^bestmove' 10000 || fail "no bestmove after stop"
lines+=("${got[@]}")
times+=("${arrived[@]}")
total=$((seen - go_sent))
got=("${lines[@]}")
check_info_lines "go infinite"
bestmove=${line#bestmove }
bestmove=${bestmove%% *}
currmoves=0
largest_nodes=0
for ((i = 0; i < ${#lines[@]}; ++i)); do
    l=${lines[i]}
    if [[ $l =~ \ currmove\ ([^ ]+)\ currmovenumber\ ([0-9]+)$ ]]; then
        currmoves=$((currmoves + 1))
        # This side's clock started before the program's: a line seen before 1000 ms here
        # came before 1000 ms there.
        [ $((times[i] - go_sent)) -ge 1000 ] ||
            fail "a currmove line $((times[i] - go_sent)) ms after go: $l"
        [[ $legal == *" ${BASH_REMATCH[1]} "* ]] || fail "currmove of a move not legal: $l"
        [ "${BASH_REMATCH[2]}" -le "$legal_count" ] || fail "currmovenumber above $legal_count: $l"
    fi
    if field_after nodes "$l" && [ "$i" -lt $((${#lines[@]} - 2)) ]; then
        [ "$field" -gt "$largest_nodes" ] && largest_nodes=$field
    fi
done
# At most four a second after the first second, by the program's clock, which started after
# this one.
most=$(((total - 1000) / 250 + 1))
echo "go infinite for $total ms: $currmoves currmove lines (at most $most), the first at $first_currmove ms"
[ "$currmoves" -le "$most" ] || fail "$currmoves currmove lines in $total ms"
final=${lines[${#lines[@]} - 2]}
[[ $final =~ $SCORED_LINE ]] || fail "the search did not end with a scored line: $final"
pv_of "$final"
[ "${pv[0]}" = "$bestmove" ] || fail "the last line stands on ${pv[0]}, the bestmove is $bestmove"
field_after nodes "$final"
[ "$field" -ge "$largest_nodes" ] || fail "the last line shows $field nodes, an earlier one $largest_nodes"
uci_quit

[ $failures -eq 0 ] && echo "varox2 info lines: every field, the lines of MultiPV, currmove, the last line"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
