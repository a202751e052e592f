#!/usr/bin/env bash
# varox2's "go perft" against Debian's stockfish's, move by move, on Chess960 positions: a few
# starting positions and every position of tests/data/chess960_perft.txt that has a castling
# move at hand (to depth 3), each with UCI_Chess960 on in both programs. Skipped where
# stockfish is not installed (tools/setup.sh installs it).
#
# Usage: bash tests/scripts/chess960_perft.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: chess960_perft.sh BUILD_DIR}
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
if [ ! -x "$stockfish" ]; then
    echo "SKIP: stockfish is not installed"
    exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DEPTH=3

# The positions: the first eight starting positions and the played ones (depth 4 in the file).
{
    grep -v '^#' tests/data/chess960_perft.txt | grep ' | 5 | ' | head -8
    grep -v '^#' tests/data/chess960_perft.txt | grep ' | 4 | '
} | sed 's/ | .*//' >"$scratch/fens"
count=$(wc -l <"$scratch/fens")
[ "$count" -ge 40 ] || {
    echo "FAIL: only $count positions read"
    exit 1
}

# One dialogue each: every position, then "go perft".
{
    echo uci
    echo "setoption name UCI_Chess960 value true"
    while IFS= read -r fen; do
        echo "position fen $fen"
        echo "go perft $DEPTH"
    done <"$scratch/fens"
    echo quit
} >"$scratch/input"

# The move lines of each perft as "POSITION MOVE: COUNT", then "POSITION total N", sorted.
lines() {
    awk '/^[a-h][1-8][a-h][1-8][nbrq]?: [0-9]+$/ { print n, $0; next }
         /^Nodes searched: / { print n, "total", $3; ++n }' | sort -k1,1n -k2,2
}
timeout 600 "$build/varox2" <"$scratch/input" 2>&1 | lines >"$scratch/varox"
timeout 600 "$stockfish" <"$scratch/input" 2>&1 | lines >"$scratch/stockfish"

answered=$(grep -c ' total ' "$scratch/varox")
if [ "$answered" -ne "$count" ]; then
    echo "FAIL: varox2 answered $answered of $count perft commands"
    exit 1
fi
if ! diff -q "$scratch/varox" "$scratch/stockfish" >/dev/null; then
    echo "FAIL: varox2's perft differs from stockfish's (< varox2, > stockfish):"
    first=$(diff "$scratch/varox" "$scratch/stockfish" | grep -m1 '^[<>]' | awk '{ print $2 }')
    sed -n "$((first + 1))p" "$scratch/fens"
    diff "$scratch/varox" "$scratch/stockfish" | head -20
    exit 1
fi
echo "Chess960 perft: $count positions to depth $DEPTH, every move's count as stockfish's"
