#!/usr/bin/env bash
# varox2 answers from the evaluation in force: an option that changes what evaluates (Use NNUE,
# EvalFile, a strength level's hand-written terms) drops what the table and the histories
# learnt from the other evaluation, and one that changes nothing keeps them. Through pipes, a
# table of cases, each a search of a position to depth 8, a change of the settings, and the
# same search again:
# - "fresh": the second search prints what a freshly started program with the settings then in
#   force prints (the time and speed left out);
# - "kept": the second search is not that fresh program's (its nodes differ: the table and the
#   histories of the first search steer it; how many fewer depends on the position and the
#   search, so only the difference is asked for).
# The input ends without "quit", which would end the search: the program ends after it.
# A second network for EvalFile is trained here, from tests/data, in a fraction of a second.
#
# Usage: bash tests/scripts/varox2_evaluation.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_evaluation.sh BUILD_DIR}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

net=$scratch/other.nnue
"$build/varox-train" --epochs 3 --out "$net" --log "$scratch/train.log" \
    tests/data/nnue_positions.txt >/dev/null || { echo "FAIL: no second network"; exit 1; }

fen="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
search=$'position fen '"$fen"$'\ngo depth 8'
# The search's lines and its bestmove, without the machine's figures.
lines() { grep -E '^(info depth|bestmove)' | sed -E 's/ time [0-9]+/ time T/; s/ nps [0-9]+/ nps X/'; }
# The setoption lines of settings separated by ";", each "NAME=VALUE".
options() {
    local setting
    local -a settings
    IFS=';' read -r -a settings <<<"$1"
    for setting in "${settings[@]}"; do
        printf 'setoption name %s value %s\n' "${setting%%=*}" "${setting#*=}"
    done
}

# what | settings before | the change | the settings a fresh program gets | fresh or kept
cases=(
    "the network after the hand-written terms|Use NNUE=false|Use NNUE=true||fresh"
    "the hand-written terms after the network||Use NNUE=false|Use NNUE=false|fresh"
    "another network after the built-in one||EvalFile=$net|EvalFile=$net|fresh"
    "the built-in network after another|EvalFile=$net|EvalFile=<built-in>||fresh"
    "the network after a strength level|UCI_LimitStrength=true|UCI_LimitStrength=false||fresh"
    "a strength level after the network||UCI_LimitStrength=true|UCI_LimitStrength=true|fresh"
    "Use NNUE true again||Use NNUE=true||kept"
    "the built-in network again||EvalFile=<built-in>||kept"
    "the same network file again|EvalFile=$net|EvalFile=$net|EvalFile=$net|kept"
    "another network while the hand-written terms evaluate|Use NNUE=false|EvalFile=$net|Use NNUE=false;EvalFile=$net|kept"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what before change after expect <<<"$entry"
    dialogue=$({
        options "$before"
        echo "$search"
        options "$change"
        echo "$search"
    } | timeout 60 "$engine") || fail "$what: the dialogue failed"
    second=$(sed -n '/^bestmove/,$p' <<<"$dialogue" | tail -n +2 | lines)
    fresh=$({
        options "$after"
        echo "$search"
    } | timeout 60 "$engine" | lines)
    if [ -z "$second" ] || [ -z "$fresh" ]; then
        fail "$what: a search gave no lines"
        continue
    fi
    if [ "$expect" = fresh ]; then
        diff <(echo "$second") <(echo "$fresh") >"$scratch/diff" ||
            fail "$what: the search after the change differs from a fresh program's:
$(cat "$scratch/diff")"
    else
        kept=$(grep '^info' <<<"$second" | tail -n 1 | sed -E 's/.* nodes ([0-9]+) .*/\1/')
        new=$(grep '^info' <<<"$fresh" | tail -n 1 | sed -E 's/.* nodes ([0-9]+) .*/\1/')
        [ "$kept" != "$new" ] ||
            fail "$what: the table was not kept ($kept nodes after the change, as many fresh)"
    fi
done

[ $failures -eq 0 ] && echo "varox2 evaluation: ${#cases[@]} changes of settings, each answered from the evaluation in force"
[ $failures -eq 0 ]
