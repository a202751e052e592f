#!/usr/bin/env bash
# "go mate N" on varox2 through real pipes:
# 1. every problem of tests/data/mates.epd (mates in 2 to 6 moves, lengths proven by
#    stockfish): the search ends with "score mate M", 1 <= M <= N, on its bestmove's line,
#    well within its time cap;
# 2. without a mate on the board, "go mate 3" ends by its other limit (movetime) or by "stop",
#    with a legal bestmove and no mate claimed;
# 3. every info line has its form.
#
# Usage: bash tests/scripts/varox2_mate.sh BUILD_DIR [--deep]   (from the repository root)
# --deep gives each problem 20 s instead of 5 s and, when Debian's stockfish is installed,
# checks with it that each bestmove mates within the N moves asked for; a sanitizer build gets
# three times as long.
set -uo pipefail

build=${1:?usage: varox2_mate.sh BUILD_DIR [--deep]}
deep=false
[ "${2:-}" = --deep ] && deep=true
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
problems=$(dirname "$0")/../data/mates.epd
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

cap=5000
$deep && cap=20000
# The sanitizers' build searches about a tenth as fast: the queen, bishop and knight's mate in 5
# took it 2 s alone and more than 5 s beside another test on two busy cores.
grep -qE '^VAROX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && cap=$((3 * cap))
stockfish=/usr/games/stockfish
$deep && [ -x $stockfish ] || stockfish=""

# Problems varox2 is known to get wrong, by id (none now): a case listed here that fails is told
# and not counted; one that passes fails the script, so that the mark goes when the fault does.
known_faults=(
)
is_known_fault() {
    local id
    for id in "${known_faults[@]}"; do
        [ "$id" = "$1" ] && return 0
    done
    return 1
}

# mates_with_stockfish FEN MOVE N: after MOVE, stockfish sees the other side mated within
# N - 1 moves. (Its input stays open until its bestmove: at the end of its input it stops.)
mates_with_stockfish() {
    local out=$scratch/stockfish.out
    : >"$out"
    # shellcheck disable=SC2094 # the output is polled for the bestmove while it is written
    {
        printf 'uci\nsetoption name Hash value 64\nposition fen %s moves %s\ngo depth 24\n' "$1" "$2"
        for _ in $(seq 600); do
            grep -q '^bestmove' "$out" && break
            sleep 0.1
        done
        echo quit
    } | $stockfish >"$out"
    field_after mate "$(grep ' score ' "$out" | tail -n 1)" || return 1
    [ "$field" -lt 0 ] && [ $((-field)) -le $(($3 - 1)) ]
}

# 1. The problems.
uci_start "$engine"
count=0
known=0
while IFS= read -r record; do
    [[ -z $record || $record == \#* ]] && continue
    read -r board side castling ep _ <<<"$record"
    [[ $record =~ \ dm\ ([0-9]+)\; ]] || {
        fail "no dm in: $record"
        continue
    }
    n=${BASH_REMATCH[1]}
    halfmoves=0
    fullmove=1
    [[ $record =~ \ hmvc\ ([0-9]+)\; ]] && halfmoves=${BASH_REMATCH[1]}
    [[ $record =~ \ fmvn\ ([0-9]+)\; ]] && fullmove=${BASH_REMATCH[1]}
    [[ $record =~ \ id\ \"([^\"]*)\" ]] && id=${BASH_REMATCH[1]}
    fen="$board $side $castling $ep $halfmoves $fullmove"
    count=$((count + 1))
    uci_send ucinewgame "position fen $fen"
    problem=""
    if ! uci_go "go mate $n movetime $cap" $((cap + 10000)); then
        problem="no bestmove"
    else
        check_info_lines "$id"
        pv_of "$last_scored"
        field_after mate "$last_scored"
        mate=$field
        if [ -z "$mate" ]; then
            problem="no mate found ($last_scored)"
        elif [ "$mate" -lt 1 ] || [ "$mate" -gt "$n" ]; then
            problem="score mate $mate, asked for a mate in $n"
        elif [ "${pv[0]}" != "$bestmove" ]; then
            problem="bestmove $bestmove, the last line starts with ${pv[0]}"
        elif [ -n "$stockfish" ] && ! mates_with_stockfish "$fen" "$bestmove" "$n"; then
            problem="stockfish finds no mate in $((n - 1)) after $bestmove"
        fi
    fi
    if is_known_fault "$id"; then
        if [ -n "$problem" ]; then
            known=$((known + 1))
            echo "known fault, mate in $n ($id): $problem"
        else
            fail "mate in $n ($id) now passes: take it off the known faults"
        fi
    elif [ -n "$problem" ]; then
        fail "mate in $n ($id): $problem"
    else
        echo "mate in $n ($id): score mate $mate, bestmove $bestmove, $go_ms ms"
    fi
done <"$problems"
[ "$count" -ge 10 ] || fail "only $count problems read from $problems"

# 2. No mate on the board: "go mate 3" ends by movetime, or by stop, with a legal move.
MIDDLE_GAME="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
for how in movetime stop; do
    uci_send ucinewgame "position fen $MIDDLE_GAME"
    uci_legal_moves
    if [ $how = movetime ]; then
        uci_go "go mate 3 movetime 500" 10000 || fail "go mate 3 movetime 500: no bestmove in 10 s"
    else
        uci_send "go mate 3"
        sleep 0.3
        uci_go stop 10000 || fail "go mate 3, then stop: no bestmove in 10 s"
    fi
    check_info_lines "go mate 3 without a mate, ended by $how"
    [[ $legal == *" $bestmove "* ]] || fail "go mate 3 without a mate, ended by $how: bestmove $bestmove"
    [[ $last_scored =~ \ score\ mate\  ]] &&
        fail "go mate 3 without a mate, ended by $how, claims a mate: $last_scored"
    echo "go mate 3 without a mate, ended by $how: bestmove $bestmove"
done
uci_quit

echo "$count problems, $known of them known faults"
[ $failures -eq 0 ] && echo "go mate: every mate found within the moves asked for"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
