#!/usr/bin/env bash
# Chess960 with varox2 through real pipes, as an interface plays it: the option UCI_Chess960,
# positions with Shredder-FEN and X-FEN castling rights, castling sent and received as the king
# taking its own rook (and as today's e1g1 with the option off), "go perft" in its form, a
# castling the search plays, and a refused castling field.
#
# Usage: bash tests/scripts/varox2_chess960.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_chess960.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

SP="bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR"
# Both sides may castle both ways at once; the rooks stand inside the corners.
OPEN="1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1"
# White's king castles long without moving, Black's short likewise.
STILL="6kr/pppppppp/8/8/8/8/PPPPPPPP/R1K4R w HAh - 0 1"
ITALIAN="startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"

# perft_lines GO: sends "go perft N" and reads up to its total: the move lines into `moves`
# (as "move: count"), the total into `total`.
perft_lines() {
    uci_send "$1"
    total=""
    if ! uci_until '^Nodes searched: ' 60000; then
        fail "$1: no 'Nodes searched'"
        return 1
    fi
    total=${line#Nodes searched: }
    moves=()
    local l
    for l in "${got[@]}"; do
        [[ $l =~ ^[a-h][1-8][a-h][1-8][nbrq]?:\ [0-9]+$ ]] && moves+=("$l")
        [[ $l =~ ^[a-h][1-8][a-h][1-8] ]] || [[ $l =~ ^Nodes\ searched || -z $l ]] ||
            fail "$1: a line of no known form: $l"
    done
}

uci_start "$build/varox2"
printf '%s\n' "${got[@]}" | grep -qx 'option name UCI_Chess960 type check default false' ||
    fail "no 'option name UCI_Chess960 type check default false'"

# 1. The option off: castling as the king's move to its destination.
uci_send "position $ITALIAN"
uci_legal_moves || fail "no legal moves shown"
[[ $legal == *" e1g1 "* && $legal != *" e1h1 "* ]] || fail "option off: castling is not e1g1:$legal"
uci_go "go depth 3 searchmoves e1g1" || fail "option off: no bestmove"
[ "$bestmove" = e1g1 ] || fail "option off: bestmove $bestmove, not e1g1"

# 2. The option on: the same castling as the king taking its rook, in both directions.
uci_send "setoption name UCI_Chess960 value true" "position $ITALIAN"
uci_legal_moves || fail "no legal moves shown"
[[ $legal == *" e1h1 "* && $legal != *" e1g1 "* ]] || fail "option on: castling is not e1h1:$legal"
uci_go "go depth 3 searchmoves e1h1" || fail "option on: no bestmove"
[ "$bestmove" = e1h1 ] || fail "option on: bestmove $bestmove, not e1h1"
check_info_lines "option on, the standard game"
uci_send "position $ITALIAN e1h1"
perft_lines "go perft 1" && [ "$total" = 29 ] || fail "after e1h1: $total moves, not 29"

# 3. go perft: each move with its count, an empty line, the total; the counts stockfish gives.
for entry in "$SP w HFhf - 0 1|3|9006" "$SP w KQkq - 0 1|3|9006" "$OPEN moves e1g1 e8b8|2|528" \
    "$STILL|1|25"; do
    IFS='|' read -r position depth expected <<<"$entry"
    uci_send "position fen $position"
    perft_lines "go perft $depth" || continue
    [ "$total" = "$expected" ] || fail "$position: perft $depth gives $total, not $expected"
    sum=0
    for l in "${moves[@]}"; do
        sum=$((sum + ${l#*: }))
    done
    [ "$sum" = "$total" ] || fail "$position: the moves' counts add up to $sum, not $total"
    [ "${got[${#got[@]} - 2]}" = "" ] || fail "$position: no empty line before the total"
done
[[ " ${moves[*]} " == *" c1a1: 1 "* && " ${moves[*]} " == *" c1h1: 1 "* ]] ||
    fail "the king on c1 does not castle both ways: ${moves[*]}"

# 4. Castling played from the list, both sides: the board shows king and rook on their squares.
uci_send "position fen $OPEN moves e1g1 e8b8" d
uci_until ' legal moves' 10000 || fail "no board shown"
board=$(printf '%s\n' "${got[@]}")
grep -qF '8 |   |   |<k>|<r>|   |   |<r>|   |' <<<"$board" || fail "black's long castling: $board"
grep -qF '1 |   |[R]|   |   |   |[R]|[K]|   |' <<<"$board" || fail "white's short castling: $board"

# 5. The search plays castling where the king does not move, and a whole game goes on.
uci_send "position fen $STILL"
uci_go "go depth 4 searchmoves c1a1" || fail "no bestmove"
[ "$bestmove" = c1a1 ] || fail "bestmove $bestmove, not c1a1"
uci_send ucinewgame "position fen $STILL"
position="position fen $STILL moves"
for ply in 1 2 3 4 5 6; do
    uci_go "go nodes 3000" || {
        fail "ply $ply: no bestmove"
        break
    }
    check_info_lines "ply $ply"
    position+=" $bestmove"
    uci_send "$position"
    uci_legal_moves || fail "ply $ply: no legal moves after $bestmove"
done

# 6. A castling field that names no rook is refused, and "go perft" takes a depth.
uci_send "position fen $SP w HAha - 0 1"
uci_until '^info string ' 10000 || fail "no info string for a refused FEN"
[[ $line == *"bad castling rights in fen"* ]] || fail "refused FEN: $line"
uci_send "position fen $SP w HFhf - 0 1" "go perft 0"
uci_until '^info string ' 10000 || fail "no info string for go perft 0"
[[ $line == "info string go perft takes a depth from 1 to "* ]] || fail "go perft 0: $line"
uci_ready || fail "no readyok"
uci_quit

[ $failures -eq 0 ] && echo "Chess960 dialogue: the option, castling text both ways, perft, play"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
