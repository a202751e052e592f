#!/usr/bin/env bash
# varox-uci's reader and its fresh starts: a line of up to a mebibyte is read, a longer one is
# dropped whole and the reader goes on at the next line; "Clear Hash" and "ucinewgame" make
# the next search the one a freshly started program makes, node for node.
#
# Usage: bash tests/scripts/uci_input.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: uci_input.sh BUILD_DIR}
# UCI_PROGRAM names another UCI program of the build (varox2) to drive the same way.
engine=$build/${UCI_PROGRAM:-varox-uci}
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# 1. Long lines. The reader takes lines of up to LIMIT bytes (without the line end).
limit=1048576
# padded TEXT LENGTH: TEXT with blanks inserted before its last word, LENGTH bytes in all.
padded() {
    local head=${1% *} tail=${1##* }
    printf '%s%*s%s\n' "$head" $(($2 - ${#head} - ${#tail})) '' "$tail"
}
{
    padded "position startpos moves e2e4" $limit
    echo d
    padded "position startpos moves d2d4 d7d5" $((limit + 1))
    echo d
    echo "position startpos"
    echo "go infinite"
    padded "stop now" $((3 * limit))
    echo isready
    echo stop
} >"$scratch/long.in"
"$engine" <"$scratch/long.in" >"$scratch/long.out"
grep -n -e 'to move' -e '^info string' -e '^readyok' -e '^bestmove' "$scratch/long.out" |
    sed 's/ legal moves:.*//' >"$scratch/long.seen"
cat >"$scratch/long.want" <<WANT
black to move; 20
info string a line of more than $limit bytes was dropped; nothing of it was run
black to move; 20
info string a line of more than $limit bytes was dropped; nothing of it was run
readyok
bestmove
WANT
if ! diff <(sed -E 's/^[0-9]+://; s/^bestmove .*/bestmove/' "$scratch/long.seen") "$scratch/long.want"; then
    fail "long lines: the lines above differ from what was expected"
fi

# 2. The same search after "Clear Hash" or "ucinewgame", with searches of the same position
# before it (which leave their table, ordering and root move order), prints what it prints
# in a fresh program (the time and speed left out). The input ends, rather than with "quit",
# which would end the search.
fen="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"
search="position fen $fen
go depth 6"
# last_search INPUT: the lines of the last search of INPUT with a score, and its bestmove, time
# and speed masked. The lines without a score come by the clock (a search that has written
# nothing for a second, on a slow build or a busy machine), not by the search.
last_search() {
    printf '%s\n' "$1" | "$engine" |
        sed -E 's/ time [0-9]+ / time T /; s/ nps [0-9]+/ nps X/' |
        awk '/^bestmove/ { block = block $0 "\n"; last = block; block = ""; next }
             /^info depth .* score / { block = block $0 "\n" }
             END { printf "%s", last }'
}
fresh=$(last_search "$search")
[ -n "$fresh" ] || fail "no search in a fresh program"
for reset in "setoption name Clear Hash" ucinewgame; do
    again=$(last_search "$search
$search
$reset
$search")
    if [ "$again" != "$fresh" ]; then
        fail "after '$reset' the search differs from a fresh program's"
        diff <(echo "$fresh") <(echo "$again") | head -n 10
    fi
done
echo "a search of $(grep -c '^info depth' <<<"$fresh") info lines, the same after Clear Hash and ucinewgame"

[ $failures -eq 0 ] && echo "uci input passed"
[ $failures -eq 0 ]
