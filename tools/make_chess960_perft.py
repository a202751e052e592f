#!/usr/bin/env python3
"""Writes the Chess960 perft counts the tests check varox 2 against, from Debian's stockfish.

Usage: tools/make_chess960_perft.py [OUT]   (default tests/data/chess960_perft.txt)

Every eighth of the 960 starting positions (numbers 0, 8, ..., 952, in the standard numbering
where 518 is the standard game's) to depth 5, their castling rights written alternately as
Shredder-FEN (HAha) and X-FEN (KQkq); then positions of random games from other starting
positions, each with a castling move among its legal moves, to depth 4. Stockfish plays the
games (its own move list, UCI_Chess960 true, a fixed random seed) and counts every position
(go perft). Each line of OUT: FEN | depth | leaves. Needs stockfish (apt-get install
stockfish)."""
import random
import shutil
import subprocess
import sys

START_DEPTH = 5
PLAYED_DEPTH = 4
PLAYED_POSITIONS = 40
SEED = 960

# The two knights' squares among the five left after the bishops and the queen.
KNIGHTS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def first_rank(n):
    """The men of starting position n (0..959) from a to h, upper case."""
    rank = [None] * 8
    n, light = divmod(n, 4)
    rank[2 * light + 1] = "B"
    n, dark = divmod(n, 4)
    rank[2 * dark] = "B"
    n, queen = divmod(n, 6)
    empty = [f for f in range(8) if rank[f] is None]
    rank[empty[queen]] = "Q"
    empty = [f for f in range(8) if rank[f] is None]
    for k in KNIGHTS[n]:
        rank[empty[k]] = "N"
    empty = [f for f in range(8) if rank[f] is None]
    for f, man in zip(empty, "RKR"):
        rank[f] = man
    return "".join(rank)


assert first_rank(518) == "RNBQKBNR"


def start_fen(n, shredder):
    rank = first_rank(n)
    if shredder:
        rooks = [chr(ord("A") + f) for f, man in enumerate(rank) if man == "R"]
        castling = rooks[1] + rooks[0] + rooks[1].lower() + rooks[0].lower()
    else:
        castling = "KQkq"
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1" % (rank.lower(), rank, castling)


class Stockfish:
    def __init__(self):
        program = shutil.which("stockfish") or "/usr/games/stockfish"
        self.p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name UCI_Chess960 value true")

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

    def perft(self, fen, depth):
        """The leaves per root move, and their sum."""
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        lines, total = self.wait("Nodes searched")
        moves = {l.split(":")[0]: int(l.split(":")[1]) for l in lines if ":" in l}
        return moves, int(total.split(":")[1])

    def fen_after(self, fen, move):
        self.send("position fen %s moves %s" % (fen, move))
        self.send("d")
        _, line = self.wait("Fen:")
        self.wait("Checkers:")
        return line[len("Fen: "):]


def castling_moves(fen, moves):
    """The moves of the list that castle: the king takes its own rook."""
    rows = fen.split()[0].split("/")
    white = fen.split()[1] == "w"
    board = {}
    for r, row in enumerate(rows):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board["%s%d" % ("abcdefgh"[f], 8 - r)] = ch
                f += 1
    king, rook = ("K", "R") if white else ("k", "r")
    return [m for m in moves if board.get(m[:2]) == king and board.get(m[2:4]) == rook]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/chess960_perft.txt"
    sf = Stockfish()
    rng = random.Random(SEED)
    lines = []
    for i, n in enumerate(range(0, 960, 8)):
        fen = start_fen(n, shredder=i % 2 == 0)
        _, total = sf.perft(fen, START_DEPTH)
        lines.append("%s | %d | %d" % (fen, START_DEPTH, total))
        print(n, total, file=sys.stderr)
    played = 0
    while played < PLAYED_POSITIONS:
        fen = start_fen(rng.randrange(960), shredder=True)
        for _ in range(rng.randrange(6, 40)):
            moves, _ = sf.perft(fen, 1)
            if not moves:
                break
            if castling_moves(fen, moves) and rng.random() < 0.5:
                _, total = sf.perft(fen, PLAYED_DEPTH)
                lines.append("%s | %d | %d" % (fen, PLAYED_DEPTH, total))
                played += 1
                print(fen, total, file=sys.stderr)
                break
            # Castling is taken when it comes up, to reach the positions after it too.
            castles = castling_moves(fen, moves)
            move = rng.choice(castles if castles and rng.random() < 0.5 else sorted(moves))
            fen = sf.fen_after(fen, move)
    with open(out, "w") as f:
        f.write("# Chess960 perft counts from stockfish (tools/make_chess960_perft.py): "
                "FEN | depth | leaves\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
