#!/usr/bin/env bash
# King, bishop and knight mate a bare king within the fifty-move rule: varox2 plays both sides
# of the ending through pipes, each move a search of "go nodes 100000" (NODES) in one game, the
# strong side to move first in positions far from the mate (White's and Black's bishop, on
# light and dark squares). The game must end in checkmate within 50 moves of the strong side:
# its last search says "score mate 1" and the bare king then has no move. Without the tables
# the search alone does not see the way to the right corner; the evaluation has to show it.
#
# Usage: bash tests/scripts/varox2_kbnk.sh BUILD_DIR   (from the repository root)
set -uo pipefail
NODES=${NODES:-100000}

build=${1:?usage: varox2_kbnk.sh BUILD_DIR}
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

# Start positions: a mate 25 to 33 moves away with best play on both sides (Syzygy's distance).
positions=(
    "8/3B4/8/2k5/7K/8/1N6/8 w - - 0 1"
    "8/8/8/5k2/8/8/1K6/1NB5 w - - 0 1"
    "4N2B/8/5K2/8/8/3k4/8/8 w - - 0 1"
    "8/1n6/8/7k/2K5/8/3b4/8 b - - 0 1"
)

uci_start "$engine"
for fen in "${positions[@]}"; do
    moves=()
    outcome=""
    strong_mates=""
    for ((ply = 0; ply <= 100; ply++)); do
        if [ ${#moves[@]} -eq 0 ]; then
            uci_send ucinewgame "position fen $fen"
        else
            uci_send "position fen $fen moves ${moves[*]}"
        fi
        if ! uci_go "go nodes $NODES" 30000; then
            outcome="no bestmove at ply $ply"
            break
        fi
        if [ "$bestmove" = "(none)" ] || [ "$bestmove" = "0000" ]; then
            if ((ply % 2 == 1)) && [ "$strong_mates" = 1 ]; then
                outcome=mate
            else
                outcome="no move at ply $ply without a mate by the strong side"
            fi
            break
        fi
        if ((ply % 2 == 0)); then
            field_after mate "$last_scored"
            strong_mates=$field
        fi
        moves+=("$bestmove")
    done
    [ -z "$outcome" ] && outcome="no mate within 50 moves"
    if [ "$outcome" = mate ]; then
        echo "mate in $(((${#moves[@]} + 1) / 2)) moves from $fen"
    else
        fail "$fen: $outcome (moves ${moves[*]})"
    fi
done
uci_quit

[ $failures -eq 0 ] && echo "kbnk: every game mated within the fifty-move rule"
[ $failures -eq 0 ]
