#!/usr/bin/env python3
"""Compares varox-perft with Debian's stockfish (go perft) on random positions.

Usage: tools/perft_check.py BUILD_DIR [GAMES] [DEPTH]
Plays GAMES random games from a few start positions, picking moves from stockfish's own
move list, and at every ply compares the per-move leaf counts of both programs to DEPTH.
Exits 1 on the first difference, printing the position."""
import random
import shutil
import subprocess
import sys

STARTS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/2pP4/8/8/6p1/4K2R w K c6 0 1",
    "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1",
]


class Stockfish:
    def __init__(self):
        self.p = subprocess.Popen([shutil.which("stockfish") or "/usr/games/stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.strip()
            if line.startswith(prefix):
                return lines, line
            lines.append(line)

    def divide(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        lines, _ = self.wait("Nodes searched")
        return {l.split(":")[0]: int(l.split(":")[1]) for l in lines if ":" in l and
                len(l.split(":")[0]) in (4, 5)}

    def fen_after(self, fen, move):
        self.send("position fen %s moves %s" % (fen, move))
        self.send("d")
        _, line = self.wait("Fen:")
        self.wait("Checkers:")
        return line[len("Fen: "):]


def varox_divide(build, fen, depth):
    out = subprocess.run([build + "/varox-perft", str(depth)] + fen.split(), capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return {l.split()[0]: int(l.split()[1]) for l in out[:-1]}


def main():
    build = sys.argv[1]
    games = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    rng = random.Random(2026)
    sf = Stockfish()
    checked = 0
    for game in range(games):
        fen = STARTS[game % len(STARTS)]
        for _ in range(rng.randrange(10, 80)):
            expected = sf.divide(fen, depth)
            if not expected:
                break
            got = varox_divide(build, fen, depth)
            checked += 1
            if got != expected:
                print("DIFFERENCE at", fen)
                for m in sorted(set(got) | set(expected)):
                    if got.get(m) != expected.get(m):
                        print("  %s varox %s stockfish %s" % (m, got.get(m), expected.get(m)))
                return 1
            fen = sf.fen_after(fen, rng.choice(sorted(expected)))
    print("%d positions agree at depth %d" % (checked, depth))
    return 0


if __name__ == "__main__":
    sys.exit(main())
