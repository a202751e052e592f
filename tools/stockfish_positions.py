#!/usr/bin/env python3
"""Positions labelled by Debian's stockfish, in the network trainer's text format.

    tools/stockfish_positions.py [--games N] [--depth D] [--random-plies R] [--stream S] OUT

Plays N games of stockfish against itself (after R random plies, and now and then a random
move later on, so that the games differ), searching each move to depth D, and writes one line
per kept position: `FEN | score | result`, the score in centipawns and the result (1.0, 0.5,
0.0) both from White's view, as `varox2 datagen` writes them. Left out, as datagen leaves
them out: positions in check, positions whose best move is a capture or a promotion, and
positions with a mate score. A game ends at mate, stalemate, a threefold repetition, the
fifty-move rule, 300 plies, or when one side's score has stayed above 1000 for eight plies
(adjudicated as that side's win). S numbers the random stream, so that a run can be repeated.
"""
import argparse
import random
import subprocess
import sys


class Stockfish:
    def __init__(self):
        self.proc = subprocess.Popen(
            ["/usr/games/stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
            bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait_for(self, word):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            line = line.strip()
            lines.append(line)
            if line.split(" ")[0] == word:
                return lines

    def set_moves(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")

    def board(self):
        """FEN and whether the side to move is in check."""
        self.send("d")
        fen, checkers = None, ""
        while True:
            line = self.proc.stdout.readline().strip()
            if line.startswith("Fen: "):
                fen = line[5:]
            elif line.startswith("Checkers:"):
                checkers = line[9:].strip()
                return fen, checkers != ""

    def legal_moves(self):
        self.send("go perft 1")
        moves = []
        for line in self.wait_for("Nodes"):
            if ":" in line and not line.startswith("Nodes"):
                moves.append(line.split(":")[0])
        return moves

    def search(self, depth):
        """Best move and score for the side to move: ('cp', n) or ('mate', n)."""
        self.send(f"go depth {depth}")
        score = ("cp", 0)
        for line in self.wait_for("bestmove"):
            words = line.split()
            if not words:
                continue
            if words[0] == "info" and "score" in words:
                i = words.index("score")
                score = (words[i + 1], int(words[i + 2]))
            if words[0] == "bestmove":
                return words[1], score


def square_index(name):
    return (ord(name[0]) - ord("a")) + 8 * (int(name[1]) - 1)


def placement(fen):
    """64 characters, a1 first, '.' for an empty square."""
    squares = ["."] * 64
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                squares[(7 - r) * 8 + f] = ch
                f += 1
    return squares


def is_capture(fen, move):
    squares = placement(fen)
    to = square_index(move[2:4])
    if squares[to] != ".":
        return True
    en_passant = fen.split()[3]
    return squares[square_index(move[0:2])] in "Pp" and move[2:4] == en_passant


def play_game(sf, rng, depth, random_plies, out):
    moves, kept, seen = [], [], {}
    result, winning = None, [0, 0]
    for ply in range(300):
        sf.set_moves(moves)
        fen, in_check = sf.board()
        fields = fen.split()
        key = " ".join(fields[:4])
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3 or int(fields[4]) >= 100:
            result = 0.5
            break
        legal = sf.legal_moves()
        white = fields[1] == "w"
        if not legal:
            result = (0.0 if white else 1.0) if in_check else 0.5
            break
        if ply < random_plies:
            moves.append(rng.choice(legal))
            continue
        best, (kind, value) = sf.search(depth)
        if kind == "mate":
            result = (1.0 if white else 0.0) if value > 0 else (0.0 if white else 1.0)
            break
        white_score = value if white else -value
        # Adjudication: a side far ahead for eight plies running wins.
        winning = [winning[0] + 1 if white_score > 1000 else 0,
                   winning[1] + 1 if white_score < -1000 else 0]
        if winning[0] >= 8 or winning[1] >= 8:
            result = 1.0 if winning[0] >= 8 else 0.0
            break
        if not in_check and len(best) == 4 and not is_capture(fen, best):
            kept.append((fen, white_score))
        moves.append(rng.choice(legal) if rng.random() < 0.02 else best)
    if result is None:
        result = 0.5
    for fen, score in kept:
        out.write(f"{fen} | {score} | {result:.1f}\n")
    return len(kept)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("out")
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--depth", type=int, default=6)
    parser.add_argument("--random-plies", type=int, default=8)
    parser.add_argument("--stream", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.stream)
    sf = Stockfish()
    total = 0
    with open(args.out, "w") as out:
        for game in range(args.games):
            total += play_game(sf, rng, args.depth, args.random_plies, out)
            out.flush()
            print(f"game {game + 1}: {total} positions", file=sys.stderr)
    sf.send("quit")


if __name__ == "__main__":
    main()
