#!/usr/bin/env bash
# varox2's probe of the endgame tables against Debian's fathom, the command-line prober of the
# same tables: on positions drawn at random from every 3- and 4-man ending (60 of each, either
# side to move, either side stronger), the win, draw or loss that varox2's "eval" names is
# fathom's, the fifty-move rule's cursed wins and blessed losses among them. Positions without
# a legal move are left out: their game is over, and fathom names a checkmate the mated side's
# "Win" (its header defines TB_RESULT_CHECKMATE so). Skips (status 0)
# without fathom or without the full set of tables (VAROX_FULL_SYZYGY, or ../shared/syzygy or
# ../../shared/syzygy beside the tree).
#
# Usage: bash tests/scripts/syzygy_fathom.sh BUILD_DIR [PER_ENDING]   (from the repository root)
set -uo pipefail

build=${1:?usage: syzygy_fathom.sh BUILD_DIR [PER_ENDING]}
per_ending=${2:-60}
engine=$build/varox2
[ -x "$engine" ] || { echo "FAIL: $engine is missing"; exit 1; }
fathom=$(command -v fathom || echo /usr/games/fathom)
if [ ! -x "$fathom" ]; then
    echo "SKIP: no fathom (Debian's package fathom; tools/setup.sh installs it)"
    exit 0
fi
full=${VAROX_FULL_SYZYGY:-}
for candidate in ../shared/syzygy ../../shared/syzygy; do
    [ -z "$full" ] && [ -f "$candidate/KQvKR.rtbz" ] && full=$(cd "$candidate" && pwd)
done
if [ -z "$full" ] || [ ! -f "$full/KQvKR.rtbz" ]; then
    echo "SKIP: no full set of 3- and 4-man tables (set VAROX_FULL_SYZYGY)"
    exit 0
fi

python3 - "$engine" "$fathom" "$full" "$per_ending" <<'EOF'
import concurrent.futures
import os
import random
import re
import subprocess
import sys

engine, fathom, folder, per_ending = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
random.seed(20261218)
endings = sorted(name[:-5] for name in os.listdir(folder) if name.endswith(".rtbw"))
if len(endings) < 35:
    sys.exit(f"FAIL: {len(endings)} endings in {folder}, not 35")

# fathom's [WDL] tag, for the side to move, as varox2's eval names it.
NAMES = {
    "Win": "win",
    "CursedWin": "win, a draw by the fifty-move rule",
    "Draw": "draw",
    "BlessedLoss": "loss, a draw by the fifty-move rule",
    "Loss": "loss",
}


def random_fen(ending, swap):
    """Men placed at random (kings apart, pawns off the first and last ranks); legality is
    varox2's to judge."""
    while True:
        board = [None] * 64
        first, second = ending.split("v")
        for side, men in enumerate((first, second)):
            white = (side == 0) != swap
            for man in men:
                squares = range(8, 56) if man == "P" else range(64)
                sq = random.choice([s for s in squares if board[s] is None])
                board[sq] = man if white else man.lower()
        wk, bk = board.index("K"), board.index("k")
        if abs(wk % 8 - bk % 8) > 1 or abs(wk // 8 - bk // 8) > 1:
            break
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            man = board[8 * rank + file]
            if man is None:
                empty += 1
                continue
            row += (str(empty) if empty else "") + man
            empty = 0
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + random.choice([" w", " b"]) + " - - 0 1"


program = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                           bufsize=1)


def ask(lines, until):
    for line in lines:
        program.stdin.write(line + "\n")
    program.stdin.flush()
    while True:
        answer = program.stdout.readline()
        if not answer:
            sys.exit("FAIL: varox2 ended")
        answer = answer.rstrip("\n")
        if re.search(until, answer):
            return answer


ask(["uci"], "^uciok$")
told = ask([f"setoption name SyzygyPath value {folder}", "isready"], "^info string")
ask([], "^readyok$")


def engine_result(fen):
    """varox2's result for the side to move, or None for a position it refuses or one without a
    legal move."""
    answer = ask([f"position fen {fen}", "eval"], "^(Tablebases: |info string no valid position)")
    if not answer.startswith("Tablebases: "):
        return None
    moves = ask(["d"], " legal moves")
    return answer[len("Tablebases: "):] if not re.search(r"; 0 legal moves", moves) else None


def fathom_result(fen):
    out = subprocess.run([fathom, f"--path={folder}", fen], capture_output=True, text=True).stdout
    found = re.search(r'\[WDL "(\w+)"\]', out)
    return NAMES.get(found.group(1), found.group(1)) + " for the side to move" if found else None


positions = []
for ending in endings:
    wanted = 0
    while wanted < per_ending:
        fen = random_fen(ending, wanted % 2 == 1)
        said = engine_result(fen)
        if said is None:
            continue
        positions.append((fen, said))
        wanted += 1
program.stdin.write("quit\n")
program.stdin.close()
program.wait()

with concurrent.futures.ThreadPoolExecutor(2) as pool:
    oracle = list(pool.map(lambda p: fathom_result(p[0]), positions))
kinds, wrong = {}, []
for (fen, said), truth in zip(positions, oracle):
    kinds[said] = kinds.get(said, 0) + 1
    if said != truth:
        wrong.append(f"{fen}: varox2 '{said}', fathom '{truth}'")
for line in wrong[:10]:
    print("FAIL:", line)
summary = ", ".join(f"{count} {kind}" for kind, count in sorted(kinds.items()))
print(f"{told}; {len(positions)} positions of {len(endings)} endings: {summary}")
if wrong:
    sys.exit(f"FAIL: {len(wrong)} of {len(positions)} positions differ from fathom")
print("syzygy: varox2's probe agrees with fathom on every position")
EOF
