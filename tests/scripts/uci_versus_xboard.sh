#!/usr/bin/env bash
# varox-uci's "go depth N" searches exactly what varox searches under "sd N": for each case the
# xboard program plays a few moves of a game from a position (each a search, the table carried
# from one to the next), then the UCI program is given the same positions move by move with
# "position ... moves" and "go depth N". Every thinking line (depth, score, bound, nodes,
# variation) and every move must be the same.
#
# Usage: bash tests/scripts/uci_versus_xboard.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: uci_versus_xboard.sh BUILD_DIR}
for program in varox varox-uci; do
    [ -x "$build/$program" ] || { echo "FAIL: $build/$program is missing"; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# name | FEN, or startpos | moves played first | depth | moves the engine then plays.
# Out of the book, so that the xboard program searches.
cases=(
    "middlegame|r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBBN2/PP3PPP/R2Q1RK1 w - - 4 11||5|4"
    "opening|startpos|a2a3 h7h6 h2h3 a7a6|4|4"
    "mate in two|2k5/8/1K6/8/8/8/8/7R w - - 0 1||5|1"
    "mated|7k/8/6K1/8/8/8/8/R7 b - - 0 1||4|1"
    "endgame|8/5k2/8/3K4/8/8/5P2/8 w - - 0 1|f2f4 f7e7|7|6"
)

# Thinking lines of both programs as "depth score bound nodes variation"; moves as "move M".
normalise_xboard() {
    awk '/^[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ / {
            s = $2; b = "-"; pv = $5
            if (pv ~ /[?!]$/) { b = substr(pv, length(pv)); pv = substr(pv, 1, length(pv) - 1) }
            if (s > 30000) sc = "mate " int((32767 - s + 1) / 2)
            else if (s < -30000) sc = "mate -" int((32767 + s + 1) / 2)
            else sc = "cp " s
            line = $1 " " sc " " b " " $4 " " pv
            for (i = 6; i <= NF; i++) line = line " " $i
            print line; next }
         /^move / { print "move " $2 }'
}
normalise_uci() {
    awk '/^info depth [0-9]+ score / {
            sc = $5 " " $6; i = 7; b = "-"
            if ($i == "upperbound") { b = "?"; i++ } else if ($i == "lowerbound") { b = "!"; i++ }
            line = $3 " " sc " " b " " $(i + 3)
            for (k = i + 7; k <= NF; k++) line = line " " $k
            print line; next }
         /^bestmove / { print "move " $2 }'
}

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name fen first depth plies <<<"$entry"
    {
        echo xboard
        echo "ping 1" # its answer takes the console prompt written before "xboard"
        echo new
        echo force
        [ "$fen" = startpos ] || echo "setboard $fen"
        for m in $first; do echo "$m"; done
        echo "sd $depth"
        echo "st 100000" # the depth alone ends the search
        echo post
        for _ in $(seq "$plies"); do echo go; done
        echo quit
    } >"$scratch/xboard.in"
    "$build/varox" <"$scratch/xboard.in" | normalise_xboard >"$scratch/xboard.out"
    if grep -q Book "$scratch/xboard.out" || ! grep -q '^move' "$scratch/xboard.out"; then
        echo "FAIL $name: the xboard program did not search"
        failures=$((failures + 1))
        continue
    fi

    base="position startpos"
    [ "$fen" = startpos ] || base="position fen $fen"
    played="$first"
    {
        echo "setoption name OwnBook value false"
        for m in $(awk '/^move/ { print $2 }' "$scratch/xboard.out"); do
            echo "$base moves $played"
            echo "go depth $depth"
            played="$played $m"
        done
    } >"$scratch/uci.in"
    "$build/varox-uci" <"$scratch/uci.in" | normalise_uci >"$scratch/uci.out"
    if ! diff -u --label "varox (sd $depth)" --label "varox-uci (go depth $depth)" \
        "$scratch/xboard.out" "$scratch/uci.out" | head -n 30; then
        echo "FAIL $name"
        failures=$((failures + 1))
    else
        echo "ok $name: $(grep -c '^move' "$scratch/uci.out") moves, $(wc -l <"$scratch/uci.out") lines"
    fi
done
[ $failures -eq 0 ]
