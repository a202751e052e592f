#!/usr/bin/env bash
# An interface that goes away during a search (it closes its end of the engine's output) must
# not leave the search running for no one: each program ends within two seconds, with status
# 1. varox-uci reads its input during a search, so it is also tried while "go infinite" waits
# for a "stop" that will never come. Output to a file, with input from a pipe that has ended,
# still gets its move.
#
# Usage: bash tests/scripts/interface_gone.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: interface_gone.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Out of the book, so that the search runs; "st" makes it last far longer than the test.
fen='r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8'
xboard_commands="xboard
st 100000
setboard $fen
go
"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# gone CASE PROGRAM COMMANDS REGEX: starts PROGRAM on COMMANDS, waits for a line matching
# REGEX (the search is under way), closes the program's output and waits for its end.
gone() {
    local name=$1 program=$2 commands=$3 regex=$4
    mkfifo "$scratch/in" "$scratch/out"
    # SIGPIPE ignored, as some interfaces leave it to their engines: then the lines written
    # after the close fail quietly instead of ending the program, and only its own look at
    # the interface can end the search.
    (
        trap '' PIPE
        exec "$build/$program" <"$scratch/in" >"$scratch/out"
    ) &
    local pid=$!
    # The input stays open throughout: the program must not end for want of input.
    exec 3>"$scratch/in" 4<"$scratch/out"
    printf '%s' "$commands" >&3
    local searching=0 line
    while read -r -t 20 -u 4 line; do
        if [[ $line =~ $regex ]]; then
            searching=1
            break
        fi
    done
    [ $searching -eq 1 ] || fail "$name: no sign of a search"
    exec 4<&-
    local gone=0
    for _ in $(seq 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            gone=1
            break
        fi
        sleep 0.01
    done
    if [ $gone -eq 1 ]; then
        wait "$pid"
        local status=$?
        [ $status -eq 1 ] || fail "$name: exit status $status after its output closed, expected 1"
    else
        fail "$name: still running 2 s after its output closed"
        kill "$pid"
        wait "$pid"
    fi
    exec 3>&-
    rm -f "$scratch/in" "$scratch/out"
}

for program in varox varox-1.1 varox-1.0; do
    gone "$program" "$program" "$xboard_commands" '[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [a-h][1-8]'
    printf 'sd 6\ngo\n' | "$build/$program" >"$scratch/file"
    grep -q '^move [a-h][1-8][a-h][1-8]' "$scratch/file" || fail "$program: no move written to a file"
done

gone "varox-uci searching" varox-uci "position fen $fen
go infinite
" '^info depth [0-9]+ score'
gone "varox2 searching" varox2 "position fen $fen
go infinite
" '^info depth [0-9]+ (seldepth [0-9]+ )?(multipv [0-9]+ )?score'
# Mated: nothing to search, and the bestmove waits for the "stop".
gone "varox-uci waiting for stop" varox-uci "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1
go infinite
" '^info depth 0 score mate 0$'
printf 'go depth 6\n' | "$build/varox-uci" >"$scratch/file"
grep -q '^bestmove [a-h][1-8][a-h][1-8]' "$scratch/file" || fail "varox-uci: no bestmove written to a file"

echo "$failures failed"
[ $failures -eq 0 ]
