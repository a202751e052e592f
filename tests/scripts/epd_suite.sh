#!/usr/bin/env bash
# tools/epd_suite.py, the EPD test-suite harness: its own legal moves (perft counts), its
# reading of SAN (castling, promotion, en passant, disambiguation, the notations EPD files
# use) into coordinate moves, checked through a scripted UCI engine that plays given moves; the
# counting of bm and am; an engine that dies on one position; the options it passes; then a
# short real run of varox2.
#
# Usage: bash tests/scripts/epd_suite.sh BUILD_DIR   (from the repository root)
set -uo pipefail

build=${1:?usage: epd_suite.sh BUILD_DIR}
harness=tools/epd_suite.py
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# 1. Legal moves: published perft counts (the castling, en-passant and promotion positions).
while IFS='|' read -r depth nodes fen; do
    got=$(python3 "$harness" --perft "$depth" "$fen")
    [ "$got" = "$nodes" ] || fail "perft $depth of $fen: $got, not $nodes"
done <<'EOF'
3|8902|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
2|2039|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
3|2812|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
3|9467|r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
2|1486|rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
EOF

# 2. A scripted engine: it logs what it reads, answers the k-th "go" of the run (across its
# restarts) with the k-th line of $scratch/answers, and ends without a word on "exit".
cat >"$scratch/engine" <<EOF
#!/usr/bin/env bash
while read -r line; do
    echo "\$line" >>"$scratch/engine.log"
    case \$line in
    uci) echo "option name Hash type spin default 16 min 1 max 64"; echo uciok ;;
    isready) echo readyok ;;
    go*)
        echo x >>"$scratch/searches"
        move=\$(sed -n "\$(wc -l <"$scratch/searches")p" "$scratch/answers")
        [ "\$move" = exit ] && exit 3
        echo "info depth 1 score cp 0 pv \$move"
        echo "bestmove \$move" ;;
    quit) exit 0 ;;
    esac
done
EOF
chmod +x "$scratch/engine"

# Each case: the position, the move the engine plays, the operations, and whether it counts as
# solved.
cat >"$scratch/cases" <<'EOF'
r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1|e1g1|bm O-O; id "castle short";|yes
r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1|e8c8|bm 0-0-0; id "castle long, zeros";|yes
8/1P4k1/8/8/8/8/6K1/8 w - - 0 1|b7b8q|bm b8=Q; id "promotion";|yes
8/1P4k1/8/8/8/8/6K1/8 w - - 0 1|b7b8n|bm b8N+; id "underpromotion, no equals sign";|yes
rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1|e5f6|bm exf6; id "en passant";|yes
4k3/8/8/8/8/8/8/RN2K1NR w - - 0 1|b1d2|bm Nbd2; id "knight by file";|yes
4k3/8/8/R7/8/8/8/R3K3 w - - 0 1|a1a3|bm R1a3; id "rook by rank";|yes
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|g1f3|bm Ngf3+; id "more than needed";|yes
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|g1f3|bm Nh3; id "wrong move";|no
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|g1h3|am Nh3; id "avoided move played";|no
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|g1f3|am Nh3; id "avoided move not played";|yes
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|g1e2|bm Ne2 Nf3; hmvc 12; fmvn 40; id "two best moves, counters";|yes
3k4/8/8/8/8/8/8/4K1NR w - - 0 1|exit|bm Nf3; id "engine ends";|no
4k3/8/8/8/8/8/8/4K1NR w - - 0 1|a1a1|bm Nf3; id "not a legal move";|no
EOF
cut -d'|' -f2 "$scratch/cases" >"$scratch/answers"
awk -F'|' '{ split($1, f, " "); print f[1], f[2], f[3], f[4], $3 }' "$scratch/cases" >"$scratch/suite.epd"
# Lines the harness skips, with a word on stderr: an illegal bm, and no bm or am.
printf '%s\n' '4k3/8/8/8/8/8/8/4K1NR w - - bm Nf4; id "illegal bm";' \
    '4k3/8/8/8/8/8/8/4K1NR w - - id "nothing to test";' >>"$scratch/suite.epd"

output=$(python3 "$harness" -e "$scratch/engine" -t 50 --hash 32 --threads 2 --option "Move Overhead=10" \
    "$scratch/suite.epd" 2>"$scratch/stderr")
status=$?
[ $status -eq 0 ] || fail "the harness ended with status $status"
solved=$(grep -c '|yes$' "$scratch/cases")
total=$(wc -l <"$scratch/cases")
grep -q "^epd: $solved of $total solved " <<<"$output" || fail "no line '$solved of $total solved' in:
$output"
while IFS='|' read -r fen move operations expected; do
    name=$(sed -E 's/.*id "([^"]*)".*/\1/' <<<"$operations")
    if [ "$expected" = yes ]; then
        ! grep -q "^epd: $name: " <<<"$output" || fail "$name: counted as a failure"
    else
        grep -q "^epd: $name: " <<<"$output" || fail "$name: no failure line"
    fi
done <"$scratch/cases"
grep -q '^epd: wrong move: not solved: played Nf3, wanted bm Nh3' <<<"$output" ||
    fail "the failure line does not say what was played and wanted"
grep -q '^epd: engine ends: FAILED: the engine ended' <<<"$output" ||
    fail "an engine that ended was not reported"
grep -q 'suite.epd:15: bm Nf4 is not a legal move' "$scratch/stderr" || fail "the illegal bm was not reported"
grep -q 'neither bm nor am' "$scratch/stderr" || fail "a line without bm or am was not reported"
# The options: Hash is sent, options the engine does not offer are named on stderr.
grep -qx 'setoption name Hash value 32' "$scratch/engine.log" || fail "Hash was not set"
grep -q 'no option Threads' "$scratch/stderr" && grep -q 'no option Move Overhead' "$scratch/stderr" ||
    fail "options the engine lacks were not reported"
grep -q 'position fen 4k3/8/8/8/8/8/8/4K1NR w - - 12 40$' "$scratch/engine.log" ||
    fail "hmvc and fmvn did not reach the FEN"

# 3. varox2 itself, briefly: a mate in one and a queen that must not take a defended pawn.
cat >"$scratch/real.epd" <<'EOF'
6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id "back rank";
4k3/8/2p5/3p4/8/8/8/3QK3 w - - am Qxd5; id "defended pawn";
EOF
real=$(python3 "$harness" -e "$build/varox2" -t 100 --hash 16 "$scratch/real.epd" 2>&1)
grep -q '^epd: 2 of 2 solved' <<<"$real" || fail "varox2 on two easy positions:
$real"

[ $failures -eq 0 ] && echo "epd suite: perft, SAN, bm and am, options and varox2 as expected"
[ $failures -eq 0 ]
