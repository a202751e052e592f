#!/usr/bin/env bash
# An interface that goes away during a search (it closes its end of the engine's output) must
# not leave the search running for no one: each program ends within two seconds. Output to a
# file, with input from a pipe that has ended, still gets its move.
#
# Usage: bash tests/scripts/interface_gone.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: interface_gone.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Out of the book, so that the search runs; "st" makes it last far longer than the test.
commands='xboard
st 100000
setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8
go
'

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

for program in varox varox-1.1 varox-1.0; do
    mkfifo "$scratch/in" "$scratch/out"
    # SIGPIPE ignored, as some interfaces leave it to their engines: then the thinking lines
    # written after the close fail quietly instead of ending the program, and only its own
    # look at the interface can end the search.
    (
        trap '' PIPE
        exec "$build/$program" <"$scratch/in" >"$scratch/out"
    ) &
    pid=$!
    # The input stays open throughout: the program must not end for want of input.
    exec 3>"$scratch/in" 4<"$scratch/out"
    printf '%s' "$commands" >&3
    searching=0
    while read -r -t 20 -u 4 line; do
        if [[ $line =~ [0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+\ [a-h][1-8] ]]; then
            searching=1
            break
        fi
    done
    [ $searching -eq 1 ] || fail "$program: no thinking line"
    exec 4<&-
    gone=0
    for _ in $(seq 200); do
        if ! kill -0 "$pid" 2>/dev/null; then
            gone=1
            break
        fi
        sleep 0.01
    done
    if [ $gone -eq 1 ]; then
        wait "$pid"
        status=$?
        [ $status -eq 1 ] || fail "$program: exit status $status after its output closed, expected 1"
    else
        fail "$program: still running 2 s after its output closed"
        kill "$pid"
        wait "$pid"
    fi
    exec 3>&-
    rm -f "$scratch/in" "$scratch/out"

    printf 'sd 6\ngo\n' | "$build/$program" >"$scratch/file"
    grep -q '^move [a-h][1-8][a-h][1-8]' "$scratch/file" || fail "$program: no move written to a file"
done

echo "$failures failed"
[ $failures -eq 0 ]
