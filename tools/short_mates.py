#!/usr/bin/env python3
"""Writes short mates where one side is far ahead, as lines of tests/data/short_mates.epd.

Places the white king and men of one of the given sets and the black king (and the black men
of the set, in lower case) at random, white to move, the black king not attacked and no pawn
on the first or last rank, and keeps the positions where Debian's stockfish, searching to
depth 26, announces a mate in 2 to MAX moves: its length is the line's `dm`.

    tools/short_mates.py [--seed N] [--count N] [--max N] [--sets "Q R|R R p p"] [--prefix P]
                         [--first N]

The sets (white men in upper case, black in lower, separated by "|") default to kings with
queens and rooks against a lone king; tests/data/short_mates.epd holds `--seed 1` (lone.001 to
lone.060) and `--seed 7 --count 80 --first 61` of the default sets, and `--seed 11 --prefix
ahead --sets "Q R p p|Q p p p|R R p p p|Q R n|Q Q b p|Q R r p|Q R n p p|R R b"`.
"""
import argparse
import random
import subprocess

STOCKFISH = "/usr/games/stockfish"


def attacks(board, square, man):
    """The squares a white king, queen or rook on `square` attacks on `board`."""
    f, r = square % 8, square // 8
    out = set()
    lines = []
    if man in "QR":
        lines += [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if man == "Q":
        lines += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for df, dr in lines:
        x, y = f + df, r + dr
        while 0 <= x < 8 and 0 <= y < 8:
            out.add(y * 8 + x)
            if y * 8 + x in board:
                break
            x, y = x + df, y + dr
    if man == "K":
        out |= {(r + dr) * 8 + f + df for df in (-1, 0, 1) for dr in (-1, 0, 1)
                if (df, dr) != (0, 0) and 0 <= f + df < 8 and 0 <= r + dr < 8}
    return out


def fen_of(board):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            man = board.get(r * 8 + f)
            if man:
                row += (str(empty) if empty else "") + man
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + " w - -"


def mate_length(engine, fen):
    """Stockfish's announced mate for the side to move at depth 26, or None."""
    engine.stdin.write(f"ucinewgame\nposition fen {fen} 0 1\ngo depth 26\n")
    mate = None
    while True:
        line = engine.stdout.readline()
        if " score mate " in line:
            mate = int(line.split(" score mate ")[1].split()[0])
        elif " score cp " in line:
            mate = None
        if line.startswith("bestmove"):
            return mate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--max", type=int, default=4, help="the longest mate kept, in moves")
    parser.add_argument("--sets", default="Q|R R|Q R|Q Q|R|Q R R")
    parser.add_argument("--prefix", default="lone")
    parser.add_argument("--first", type=int, default=1, help="the number of the first id")
    args = parser.parse_args()
    random.seed(args.seed)
    sets = [s.split() for s in args.sets.split("|")]
    engine = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, bufsize=1)
    engine.stdin.write("uci\n")
    while "uciok" not in engine.stdout.readline():
        pass
    made = 0
    while made < args.count:
        men = random.choice(sets)
        squares = random.sample(range(64), len(men) + 2)
        board = {squares[0]: "K", squares[1]: "k"}
        board.update(zip(squares[2:], men))
        king = squares[1]
        if any(king in attacks(board, s, m) for s, m in board.items() if m in "KQR"):
            continue
        if any(m in "Pp" and s // 8 in (0, 7) for s, m in board.items()):
            continue
        fen = fen_of(board)
        mate = mate_length(engine, fen)
        # A lone rook mates in more than 2 only after long king walks: those are kept short.
        if mate is not None and 2 <= mate <= args.max and (len(men) > 1 or mate <= 3):
            made += 1
            print(f'{fen} dm {mate}; id "{args.prefix}.{args.first + made - 1:03d}";', flush=True)
    engine.stdin.write("quit\n")


if __name__ == "__main__":
    main()
