#!/usr/bin/env bash
# The bestmove stands on the last line shown: over many searches that end by their limits (a
# move time, a clock, a node count), mostly inside an iteration, along games varox2 plays
# against itself through a pipe, the last scored info line before each bestmove starts with
# the bestmove, and the ponder move is that line's second move (no ponder move only where
# the line has one move).
#
# Usage: bash tests/scripts/varox2_ponder.sh BUILD_DIR [SEARCHES]   (from the repository root)
# SEARCHES defaults to 90.
set -uo pipefail

build=${1:?usage: varox2_ponder.sh BUILD_DIR [SEARCHES]}
searches=${2:-90}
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

uci_start "$engine"
uci_send ucinewgame
moves=""
plies=0
games=1
without_ponder=0
cut=0
for ((i = 0; i < searches; ++i)); do
    # The limits in turn: a move time, a clock with an increment, a node count.
    case $((i % 3)) in
    0) go="go movetime 20" ;;
    1) go="go wtime 1000 btime 1000 winc 10 binc 10" ;;
    *) go="go nodes $((5000 + 997 * i))" ;;
    esac
    uci_send "position startpos${moves:+ moves$moves}"
    if ! uci_go "$go" 10000; then
        fail "search $i ($go): no bestmove"
        break
    fi
    check_info_lines "search $i"
    if [ "$bestmove" = 0000 ] || [ $plies -ge 160 ]; then
        # The game is over (or long enough): another one.
        uci_send ucinewgame
        moves=""
        plies=0
        games=$((games + 1))
        continue
    fi
    pv_of "$last_scored"
    what="search $i ($go) after$moves"
    [ "${pv[0]:-}" = "$bestmove" ] || fail "$what: bestmove $bestmove, the last line is: $last_scored"
    if [ -n "$ponder" ]; then
        [ "${pv[1]:-}" = "$ponder" ] || fail "$what: ponder $ponder, the last line is: $last_scored"
    else
        without_ponder=$((without_ponder + 1))
        [ ${#pv[@]} -eq 1 ] || fail "$what: no ponder move, the last line is: $last_scored"
    fi
    # Cut short inside an iteration: the last line is shown again (or a new best move's line)
    # at the depth of the line before it.
    depths=$(printf '%s\n' "${got[@]}" | sed -n 's/^info depth \([0-9]*\) seldepth .*/\1/p' | tail -n 2)
    [ "$(sort -u <<<"$depths" | wc -l)" -eq 1 ] && [ "$(wc -l <<<"$depths")" -eq 2 ] && cut=$((cut + 1))
    moves+=" $bestmove"
    plies=$((plies + 1))
done
uci_quit

echo "$searches searches in $games games: $cut cut short inside an iteration, $without_ponder bestmoves without a ponder move"
[ $failures -eq 0 ] && echo "ponder: every bestmove and ponder move as the last line shows them"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
