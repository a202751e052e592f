#!/usr/bin/env bash
# varox2's endgame tables and win/draw/loss figures in the UCI dialogue, through real pipes:
# 1. SyzygyPath with the committed tables is told in an info string; a rook ending with a pawn
#    (whose captures lead into the tables) shows tbhits on every info line, never falling and
#    growing; in a won ending of the tables (rook against king) every line of the best move
#    shows a score of the tables' band, and "eval" names the result;
# 2. UCI_ShowWDL: every scored line carries wdl W D L adding up to 1000, 1000 0 0 in the won
#    ending, 0 1000 0 in a drawn one;
# 3. an empty path, a missing folder and a damaged table file: an info string (none for the
#    empty path), and a normal search that finds no table (tbhits 0).
#
# Usage: bash tests/scripts/varox2_tables.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: varox2_tables.sh BUILD_DIR}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
tables=$(cd "$(dirname "$0")/../data/syzygy" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source=tests/scripts/uci_pipe.sh
source "$(dirname "$0")/uci_pipe.sh"

ROOK_ENDING="8/5k2/8/3r4/8/3P4/4K3/1R6 w - - 0 1"
ROOK="8/8/8/4k3/8/8/8/R3K3 w - - 0 1"
ROOKS="8/8/2k5/8/8/1r6/8/3RK3 w - - 0 1"
QUEEN_AGAINST_ROOK="8/8/2k5/8/8/1r6/8/3QK3 w - - 0 1"
# The lowest score of the tables' band (searcher2/syzygy.h: TABLE_BOUND).
BAND=29871

# check_tbhits WHAT: every info line of `got` with nodes carries tbhits, never falling; the
# count of the last one into `tbhits`.
check_tbhits() {
    local l previous=0
    tbhits=0
    for l in "${got[@]}"; do
        field_after nodes "$l" || continue
        field_after tbhits "$l" || {
            fail "$1: no tbhits: $l"
            return
        }
        [ "$field" -ge "$previous" ] || fail "$1: tbhits falls to $field: $l"
        previous=$field
        tbhits=$field
    done
}

# check_scores WHAT LOW HIGH: every scored line of line 1 shows a score in centipawns from LOW
# to HIGH, or a mate with HIGH's sign (LOW > 0: a mate for the side to move, HIGH < 0: against).
check_scores() {
    local l kind value
    for l in "${got[@]}"; do
        [[ $l =~ \ multipv\ 1\  ]] || continue
        [[ $l =~ \ score\ (cp|mate)\ (-?[0-9]+) ]] || continue
        kind=${BASH_REMATCH[1]}
        value=${BASH_REMATCH[2]}
        if [ "$kind" = mate ]; then
            [ "$2" -gt 0 ] && [ "$value" -gt 0 ] && continue
            [ "$3" -lt 0 ] && [ "$value" -lt 0 ] && continue
        elif [ "$value" -ge "$2" ] && [ "$value" -le "$3" ]; then
            continue
        fi
        fail "$1: a score outside $2 to $3: $l"
        return
    done
}

# check_wdl WHAT [W D L]: every scored line carries wdl adding up to 1000 (and equal to W D L).
check_wdl() {
    local l
    for l in "${got[@]}"; do
        [[ $l =~ \ score\  ]] || continue
        if [[ ! $l =~ \ wdl\ ([0-9]+)\ ([0-9]+)\ ([0-9]+)\  ]]; then
            fail "$1: no wdl: $l"
            return
        fi
        [ $((BASH_REMATCH[1] + BASH_REMATCH[2] + BASH_REMATCH[3])) -eq 1000 ] ||
            fail "$1: wdl does not add up to 1000: $l"
        if [ $# -gt 1 ] && [ "${BASH_REMATCH[*]:1}" != "$2 $3 $4" ]; then
            fail "$1: wdl ${BASH_REMATCH[*]:1}, not $2 $3 $4: $l"
            return
        fi
    done
}

uci_start "$engine"

# 1. The committed tables.
uci_send "setoption name SyzygyPath value $tables"
uci_until '^info string' 5000
[ "$line" = "info string SyzygyPath: 10 tables of up to 4 men in 1 folder" ] ||
    fail "SyzygyPath was told: $line"
uci_send ucinewgame "position fen $ROOK_ENDING"
uci_legal_moves
uci_go "go depth 12" || fail "rook ending: no bestmove"
check_info_lines "rook ending"
check_tbhits "rook ending"
[ "$tbhits" -gt 0 ] || fail "rook ending: no table found in 12 plies"
[[ $legal == *" $bestmove "* ]] || fail "rook ending: bestmove $bestmove is not legal"
echo "rook ending to depth 12: $tbhits positions found in the tables"

uci_send ucinewgame "position fen $ROOK"
uci_go "go depth 10" || fail "rook: no bestmove"
check_info_lines "rook"
check_scores "rook" "$BAND" 29999
uci_send eval
uci_until '^Tablebases:' 5000
[ "$line" = "Tablebases: win for the side to move" ] || fail "eval of the rook: $line"

# 2. UCI_ShowWDL.
uci_send "setoption name UCI_ShowWDL value true"
uci_go "go depth 8" || fail "wdl, rook: no bestmove"
check_info_lines "wdl, rook"
check_wdl "wdl, rook" 1000 0 0
uci_send ucinewgame "position fen $ROOKS"
uci_go "go depth 8" || fail "wdl, rooks: no bestmove"
check_scores "rooks" -1 1
check_wdl "wdl, rooks" 0 1000 0
uci_send "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8"
uci_go "go depth 8" || fail "wdl, middle game: no bestmove"
check_wdl "wdl, middle game"
uci_send "setoption name UCI_ShowWDL value false"
echo "scores of the tables' band, wdl adding up to 1000"

# 3. Paths without tables: told, and a search as without them.
mkdir -p "$scratch/damaged"
head -c 100 "$tables/KQvK.rtbw" >"$scratch/damaged/KQvK.rtbw"
for entry in "<empty>|" "$scratch/missing|info string SyzygyPath: no folder $scratch/missing: left out" \
    "$scratch/damaged|info string SyzygyPath: $scratch/damaged/KQvK.rtbw is damaged (its size is not a table's): the folder $scratch/damaged is left out"; do
    IFS='|' read -r path told <<<"$entry"
    uci_send "setoption name SyzygyPath value $path"
    uci_ready
    said=()
    for l in "${got[@]}"; do [[ $l =~ ^info\ string ]] && said+=("$l"); done
    if [ -z "$told" ]; then
        [ ${#said[@]} -eq 0 ] || fail "$path: told ${said[*]}"
    else
        [ "${said[0]:-}" = "$told" ] || fail "$path: told '${said[0]:-}', not '$told'"
        [ "${said[1]:-}" = "info string SyzygyPath: no tables found: the engine plays without them" ] ||
            fail "$path: the second line '${said[1]:-}'"
    fi
    uci_send ucinewgame "position fen $QUEEN_AGAINST_ROOK"
    uci_go "go depth 6" || fail "$path: no bestmove"
    check_info_lines "$path"
    check_tbhits "$path"
    [ "$tbhits" -eq 0 ] || fail "$path: $tbhits positions found in tables"
    check_scores "$path" -3000 3000
done
echo "no tables, a missing folder, a damaged table: told, and a search without tables"
uci_quit

[ $failures -eq 0 ] && echo "varox2 tables: tbhits, the tables' scores, wdl, the paths without tables"
[ $failures -eq 0 ] || uci_show_transcript
[ $failures -eq 0 ]
