#!/usr/bin/env bash
# tools/strength.sh's fault report on fastchess PGNs: the games each side lost on time, by an
# illegal move and by a crash or disconnect (the Termination tags fastchess writes; the side at
# fault is the loser), the score of the games decided on the board, and the status that keeps
# the Elo back. Needs no fastchess.
#
# Usage: bash tests/scripts/strength_faults.sh BUILD_DIR   (from the repository root)
set -uo pipefail

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Writes a game: white, black, result, termination.
game() {
    printf '[Event "Fastchess Tournament"]\r\n[White "%s"]\r\n[Black "%s"]\r\n[Result "%s"]\r\n' "$1" "$2" "$3"
    printf '[Termination "%s"]\r\n\r\n1. e4 {book} e5 {book} %s\r\n\r\n' "$4" "$3"
}
{
    game varox2 sf-2000 1-0 normal
    game sf-2000 varox2 1/2-1/2 normal
    game varox2 sf-2000 0-1 adjudication
} >"$scratch/clean.pgn"
{
    cat "$scratch/clean.pgn"
    game varox2 sf-2000 0-1 "time forfeit"
    game sf-2000 varox2 0-1 "illegal move"
    game sf-2000 varox2 1-0 abandoned
    game varox2 sf-2000 '*' unterminated
} >"$scratch/faults.pgn"

# The report must not need fastchess.
run() { FASTCHESS=/nonexistent PATH=/usr/bin:/bin bash tools/strength.sh faults "$@"; }

report=$(run "$scratch/faults.pgn" varox2)
[ $? -eq 1 ] || fail "a PGN with faults did not give status 1"
want="faults: varox2 lost 1 on time, 0 by an illegal move, 1 by a crash or disconnect
faults: sf-2000 lost 0 on time, 1 by an illegal move, 0 by a crash or disconnect
on the board: 3 of 6 games, varox2 +1 =1 -1, 1.5 of 3 (50.00 %)"
[ "$report" = "$want" ] || fail "the report of faults.pgn:
$report
instead of
$want"

report=$(run "$scratch/clean.pgn" sf-2000)
[ $? -eq 0 ] || fail "a PGN without faults did not give status 0"
grep -qx 'on the board: 3 of 3 games, sf-2000 +1 =1 -1, 1.5 of 3 (50.00 %)' <<<"$report" ||
    fail "the score from sf-2000's side: $report"
[ "$(grep -c ' lost 0 on time, 0 by an illegal move, 0 by a crash' <<<"$report")" = 2 ] ||
    fail "faults counted in clean.pgn: $report"

run "$scratch/missing.pgn" varox2 >/dev/null
[ $? -eq 1 ] || fail "a missing PGN did not give status 1"

[ $failures -eq 0 ] && echo "strength faults: counted by side and kind, score on the board"
[ $failures -eq 0 ]
