#!/usr/bin/env bash
# varox2 keeps its table and histories from position to position, as an analysis board wants:
# "position" never clears them, "ucinewgame" and "Clear Hash" do, before "readyok". Through
# real pipes:
# 1. position A, B, then A again, each to depth 12: the third search takes at most three
#    quarters of the nodes of the first (with the table cleared it would take as many);
# 2. after "ucinewgame" (and after "Clear Hash") the search of A counts the nodes of the first,
#    that of a freshly started program;
# 3. with a table of MB megabytes (default 64): a fresh program's search of A, then B, then
#    "ucinewgame" + "isready": readyok comes (its time is told) and the search right after it
#    counts the fresh program's nodes;
# 4. "ucinewgame" sent during a search waits for its end (an "isready" behind it is answered
#    at once): the search after the bestmove counts the fresh program's nodes.
#
# Usage: bash tests/scripts/varox2_table.sh BUILD_DIR [MB]   (from the repository root)
# e.g. MB 2048 for the largest tables an analysis board asks for.
set -uo pipefail

build=${1:?usage: varox2_table.sh BUILD_DIR [MB]}
megabytes=${2:-64}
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

A="r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
B="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"

# search FEN WHAT: a search of FEN to depth 12; its nodes (those of its last line) into `nodes`.
search() {
    nodes=0
    uci_send "position fen $1"
    if ! uci_go "go depth 12"; then
        fail "$2: no bestmove"
        return 1
    fi
    check_info_lines "$2"
    field_after nodes "$last_scored"
    nodes=$field
}

# 1 and 2.
uci_start "$engine"
search "$A" "A, first" && first=$nodes
search "$B" "B"
search "$A" "A, again" && again=$nodes
echo "position A to depth 12: $first nodes; after B, again: $again nodes"
[ $((4 * again)) -le $((3 * first)) ] ||
    fail "the table was not kept: A took $again nodes again, $first the first time"
uci_send ucinewgame
uci_ready || fail "no readyok after ucinewgame"
search "$A" "A after ucinewgame"
[ "$nodes" = "$first" ] || fail "after ucinewgame A took $nodes nodes, a fresh program $first"
search "$B" "B"
uci_send "setoption name Clear Hash"
uci_ready || fail "no readyok after Clear Hash"
search "$A" "A after Clear Hash"
[ "$nodes" = "$first" ] || fail "after Clear Hash A took $nodes nodes, a fresh program $first"
uci_quit

# 3. A large table: cleared before readyok.
uci_start "$engine"
clock_now
sent=$now
uci_send "setoption name Hash value $megabytes"
uci_ready || fail "no readyok after Hash $megabytes"
sized_ms=$((seen - sent))
search "$A" "A, fresh with $megabytes MB" && fresh=$nodes
search "$B" "B with $megabytes MB"
clock_now
sent=$now
uci_send ucinewgame
uci_ready || fail "no readyok after ucinewgame with $megabytes MB"
cleared_ms=$((seen - sent))
search "$A" "A after ucinewgame with $megabytes MB"
echo "Hash $megabytes: readyok $sized_ms ms after setoption, $cleared_ms ms after ucinewgame;" \
    "A then $nodes nodes, fresh $fresh"
[ "$nodes" = "$fresh" ] ||
    fail "with $megabytes MB, A after ucinewgame took $nodes nodes, a fresh program $fresh"
uci_quit

# 4. "ucinewgame" sent during a search waits for its bestmove, as other commands do, while an
# "isready" behind it is answered at once; the clear comes after the bestmove, and the search
# after it is a fresh program's.
uci_start "$engine"
search "$A" "A, first" && first=$nodes
uci_send "position fen $B" "go infinite" ucinewgame isready
uci_until '^(readyok|bestmove)' 10000 || fail "no readyok during the search"
[ "$line" = readyok ] || fail "during the search: '$line' before readyok"
uci_go stop || fail "no bestmove after stop"
uci_ready || fail "no readyok after the search"
search "$A" "A after a ucinewgame sent during a search"
[ "$nodes" = "$first" ] ||
    fail "after a ucinewgame sent during a search A took $nodes nodes, a fresh program $first"
uci_quit

[ $failures -eq 0 ] && echo "varox2 table: kept from position to position, cleared by ucinewgame and Clear Hash"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
