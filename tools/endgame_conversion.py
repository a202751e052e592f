#!/usr/bin/env python3
"""Plays won endings out: does an engine mate within the fifty-move rule?

Usage: tools/endgame_conversion.py [-e ENGINE] [-d DEFENDER] [-t MS] [--defender-ms MS]
                                   [--tables DIR] [--with-tables] [-n N] [--seed N]
                                   [ENDING...]

For each ending (default KQvK KRvK KBNvK: the strong side's men, then the bare king's), the
script draws N positions at random (seed --seed), the strong side to move, among those whose
distance to mate is long (DTZ, from Debian's `fathom` on the tables of DIR, at least half of the
longest one drawn for that ending), and plays each out: ENGINE (default build/varox2, `go
movetime MS`, default 1000) with the strong side, DEFENDER (default Debian's /usr/games/stockfish with
the tables, --defender-ms, default 200) with the king. A game ends by mate, stalemate, the
capture of a man, threefold repetition or the fifty-move rule. With --with-tables ENGINE gets
SyzygyPath DIR too. Prints each game (the moves it took against the tables' best) and the
count converted.
"""

import argparse
import os
import random
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from epd_suite import Board, Engine  # noqa: E402  (the move generator and the UCI driver)


def random_position(rng, ending):
    """A legal position of the ending, the strong side (White) to move, not giving check."""
    men = ending.split("v")[0]
    while True:
        squares = rng.sample(range(64), len(men) + 1)
        board = ["."] * 64
        for man, sq in zip(men, squares):
            board[sq] = man
        board[squares[-1]] = "k"
        wk, bk = squares[0], squares[-1]
        if abs(wk % 8 - bk % 8) <= 1 and abs(wk // 8 - bk // 8) <= 1:
            continue
        rows = []
        for rank in range(7, -1, -1):
            row = "".join(board[8 * rank:8 * rank + 8])
            rows.append(re.sub(r"\.+", lambda m: str(len(m.group(0))), row))
        fen = "/".join(rows) + " w - - 0 1"
        b = Board(fen)
        # Black, not to move, must not stand in check.
        if b.attacked(b.king_square(False), True):
            continue
        return fen


def dtz_of(fathom, tables, fen):
    out = subprocess.run([fathom, f"--path={tables}", fen], capture_output=True, text=True).stdout
    found = re.search(r'\[DTZ "(-?\d+)"\]', out)
    wdl = re.search(r'\[WDL "(\w+)"\]', out)
    return (int(found.group(1)), wdl.group(1)) if found and wdl else (None, None)


def best_move(engine, fen, moves, ms):
    engine.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
    engine.send(f"go movetime {ms}")
    for line in engine.until("bestmove", ms / 1000 + 10):
        if line.startswith("bestmove"):
            return line.split()[1]
    return None


def key_of(board):
    return ("".join(board.squares), board.white, board.castling, board.ep)


def play(engine, defender, fen, ms, defender_ms):
    """(how the game ended, plies played)."""
    for e in (engine, defender):
        e.send("ucinewgame")
        e.ready()
    board, moves, seen, fifty = Board(fen), [], {}, 0
    start_men = sum(1 for s in board.squares if s != ".")
    while True:
        seen[key_of(board)] = seen.get(key_of(board), 0) + 1
        legal = board.legal_moves()
        if not legal:
            return ("mate" if board.in_check() else "stalemate"), len(moves)
        if seen[key_of(board)] >= 3:
            return "repetition", len(moves)
        if fifty >= 100:
            return "fifty-move rule", len(moves)
        if sum(1 for s in board.squares if s != ".") < start_men:
            return "a man lost", len(moves)
        side = engine if board.white else defender
        text = best_move(side, fen, moves, ms if board.white else defender_ms)
        move = board.move_from_uci(text) if text else None
        if move is None:
            return f"illegal move {text}", len(moves)
        capture = board.squares[move[1]] != "."
        fifty = 0 if capture or board.squares[move[0]].upper() == "P" else fifty + 1
        board = board.play(move)
        moves.append(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-e", default="build/varox2")
    parser.add_argument("-d", default="/usr/games/stockfish")
    parser.add_argument("-t", type=int, default=1000)
    parser.add_argument("--defender-ms", type=int, default=200)
    parser.add_argument("--tables", default="../shared/syzygy")
    parser.add_argument("--fathom", default="/usr/games/fathom")
    parser.add_argument("--with-tables", action="store_true")
    parser.add_argument("-n", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("endings", nargs="*", default=["KQvK", "KRvK", "KBNvK"])
    args = parser.parse_args()
    tables = os.path.abspath(args.tables)

    engine = Engine(shlex.split(args.e))
    defender = Engine(shlex.split(args.d))
    defender.set_option("SyzygyPath", tables)
    defender.set_option("Threads", 1)
    defender.set_option("Hash", 16)
    if args.with_tables:
        engine.set_option("SyzygyPath", tables)
    for e in (engine, defender):
        e.ready()

    rng = random.Random(args.seed)
    converted = games = 0
    for ending in args.endings:
        drawn = []
        for _ in range(12 * args.n):
            fen = random_position(rng, ending)
            dtz, wdl = dtz_of(args.fathom, tables, fen)
            if wdl == "Win":
                drawn.append((dtz, fen))
        longest = max(d for d, _ in drawn)
        hard = [p for p in drawn if p[0] >= longest / 2][: args.n]
        for dtz, fen in hard:
            how, plies = play(engine, defender, fen, args.t, args.defender_ms)
            games += 1
            converted += how == "mate"
            print(f"{ending} {fen}: {how} after {(plies + 1) // 2} moves "
                  f"(the tables' best: {(dtz + 1) // 2})", flush=True)
    engine.close()
    defender.close()
    print(f"{converted} of {games} converted within the fifty-move rule "
          f"({'with' if args.with_tables else 'without'} tables, {args.t} ms a move)")


if __name__ == "__main__":
    main()
