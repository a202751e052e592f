#!/usr/bin/env bash
# The perft tool as a user runs it: output format, exit statuses, and bad FEN texts.
set -u
perft="$1/varox-perft"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$perft" 2 2>&1); status=$?
[ $status -eq 0 ] || fail "start position: status $status"
[ "$(echo "$out" | head -1)" = "b1a3 20" ] || fail "first root line: $(echo "$out" | head -1)"
[ "$(echo "$out" | wc -l)" -eq 21 ] || fail "start position: $(echo "$out" | wc -l) lines"
echo "$out" | tail -1 | grep -Eq '^400 nodes in [0-9]+ ms$' || fail "last line: $(echo "$out" | tail -1)"

out=$("$perft" 3 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 | tail -1)
echo "$out" | grep -Eq '^2812 nodes in [0-9]+ ms$' || fail "FEN as words: $out"

for args in "" "x" "-1" "3x" "99999999999999999999"; do
    "$perft" $args >/dev/null 2>&1
    [ $? -eq 2 ] || fail "usage status for depth '$args'"
done

err=$("$perft" 1 8/8/8/8/8/8/8/8 w - - 0 1 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] || fail "refused FEN: status $status"
[ "$err" = "Error (each side must have exactly one king): setboard" ] || fail "refused FEN: $err"

# Malformed and very long texts end in a refusal or a count, never in a crash.
long=$(head -c 100000 /dev/zero | tr '\0' '8')
for fen in "$long" "$(head -c 5000 /dev/zero | tr '\0' '/')k" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 999999999999 99999999" \
    "k7/8/8/8/8/8/8/7K w KQkq h3 -5 -5" "4k3/8/8/8/8/8/8/R3K2R w" "$(printf 'rnbqkbnr/\x01\xff')"; do
    "$perft" 2 "$fen" >/dev/null 2>&1
    status=$?
    [ $status -eq 0 ] || [ $status -eq 2 ] || fail "status $status for a malformed FEN (${fen:0:40}...)"
done

[ $failures -eq 0 ] && echo "perft tool: all checks passed"
exit $((failures > 0))
