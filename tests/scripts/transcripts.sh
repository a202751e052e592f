#!/usr/bin/env bash
# Runs the programs on the recorded sessions in tests/transcripts and compares their output
# byte for byte.
#
# Usage: bash tests/scripts/transcripts.sh BUILD_DIR [NAME...]   (from the repository root)
#
# For each NAME.in (or only the NAMEs given), and each program P of varox, varox-1.1 and
# varox-1.0, the expected standard output is NAME.P.out, or else NAME.out, in which every
# @ENGINE@ stands for the program's name and version as its banner writes it. A program with
# neither file is not run on that session. varox-uci and varox2 speak another protocol: each
# runs only the sessions written for it, NAME.varox-uci.out and NAME.varox2.out. NAME.args
# holds the command-line arguments (one line, split on blanks), NAME.status the exit status
# (default 0). The time field of thinking lines ("depth score time nodes moves") is compared
# as T, and the time and speed of UCI info lines as T and X: they are the machine's.
set -uo pipefail

build=${1:?usage: transcripts.sh BUILD_DIR [NAME...]}
shift
here=$(cd "$(dirname "$0")/../transcripts" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

declare -A engine_name=([varox]="varox v1.2" [varox-1.1]="varox v1.1" [varox-1.0]="varox v1.0")

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    for input in "$here"/*.in; do names+=("$(basename "$input" .in)"); done
fi

runs=0
failures=0
for name in "${names[@]}"; do
    args=()
    [ -f "$here/$name.args" ] && read -r -a args <"$here/$name.args"
    want_status=0
    [ -f "$here/$name.status" ] && want_status=$(tr -d '[:space:]' <"$here/$name.status")
    for program in varox varox-1.1 varox-1.0 varox-uci varox2; do
        if [ -f "$here/$name.$program.out" ]; then
            cp "$here/$name.$program.out" "$scratch/want"
        elif [ -f "$here/$name.out" ] && [ -n "${engine_name[$program]:-}" ]; then
            sed "s/@ENGINE@/${engine_name[$program]}/g" "$here/$name.out" >"$scratch/want"
        else
            continue
        fi
        if [ ! -x "$build/$program" ]; then
            echo "FAIL $name ($program): $build/$program is missing"
            failures=$((failures + 1))
            continue
        fi
        runs=$((runs + 1))
        timeout 300 "$build/$program" "${args[@]}" <"$here/$name.in" >"$scratch/got" 2>"$scratch/err"
        status=$?
        for file in want got; do
            sed -E -e 's/([0-9]+ -?[0-9]+ )[0-9]+( [0-9]+ [a-h][1-8][a-h][1-8])/\1T\2/' \
                -e 's/^(info .* time )[0-9]+( nodes [0-9]+ nps )[0-9]+/\1T\2X/' \
                "$scratch/$file" >"$scratch/$file.masked"
            mv "$scratch/$file.masked" "$scratch/$file"
        done
        problem=""
        if ! cmp -s "$scratch/want" "$scratch/got"; then
            problem="output differs"
        elif [ "$status" != "$want_status" ]; then
            problem="exit status $status, expected $want_status"
        fi
        if [ -n "$problem" ]; then
            failures=$((failures + 1))
            echo "FAIL $name ($program): $problem"
            diff -u --text --label expected --label actual "$scratch/want" "$scratch/got" | head -n 40
            [ -s "$scratch/err" ] && head -n 10 "$scratch/err"
        fi
    done
done

echo "$runs runs, $failures failed"
[ "$runs" -gt 0 ] && [ "$failures" -eq 0 ]
