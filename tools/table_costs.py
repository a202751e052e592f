#!/usr/bin/env python3
"""What a large transposition table costs outside the search: for each table size, the
start-up until the engine has answered "protover 2" with its features and until it has
answered "ping" (once the table's memory is all taken), the time of "new", and the time from
"go" to the first thinking line (the first node's result).

Usage: tools/table_costs.py [BUILD_DIR] [--program NAME] [--sizes MB,...] [--rounds N]
       tools/table_costs.py [BUILD_DIR] --uci [--program NAME] [--fen] [--sizes MB,...]
                            [--searches N]

BUILD_DIR is any build of the engine (default build), so that two builds can be compared.
Every figure is a median over the rounds (one engine process each), in milliseconds, measured from this side of the
pipes: it includes the engine's reading and writing, as an interface sees it.

With --uci it drives a UCI program instead (varox-uci, or varox2 with --program varox2), as a
fast game does: for each size the time from "setoption name Hash" to "readyok", the time from
"ucinewgame" to "readyok" (the table cleared), then N searches of "go movetime 10" along one
game of the engine's own moves (book off), each timed from "position" to "bestmove": the
first, the median and the worst. With --fen each move's position goes as "position fen" of
the position reached, as some interfaces send it, instead of the start and the moves played.
A table that costs a search nothing answers them all in the same few milliseconds at every
size.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

# A middle-game position outside the book, so that "go" always runs the search.
POSITION = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"


class Engine:
    def __init__(self, program, megabytes):
        self.started = time.perf_counter()
        self.process = subprocess.Popen(
            [program, str(megabytes)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            text=True, bufsize=1)
        self.pings = 0

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def read_until(self, test):
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit("the engine ended unexpectedly")
            if test(line):
                return line

    # Sends the lines and a ping; returns the milliseconds until the pong.
    def timed(self, *lines, start=None):
        self.pings += 1
        start = time.perf_counter() if start is None else start
        for line in lines:
            self.send(line)
        self.send(f"ping {self.pings}")
        self.read_until(lambda line: line.strip() == f"pong {self.pings}")
        return (time.perf_counter() - start) * 1000

    def first_line_after_go(self):
        start = time.perf_counter()
        self.send("go")
        # Thinking lines start with the iteration and the score.
        self.read_until(lambda line: line.split()[:1] != [] and line.split()[0].isdigit())
        elapsed = (time.perf_counter() - start) * 1000
        self.read_until(lambda line: line.startswith("move "))
        return elapsed

    def quit(self):
        self.send("quit")
        self.process.wait()


# One engine per round: its start-up, then twice "new" followed by a search, so that the
# second "new" and the second search find a table the first search has used.
def measure(program, megabytes, rounds):
    features, startup, new, first = [], [], [], []
    for _ in range(rounds):
        engine = Engine(program, megabytes)
        engine.send("xboard")
        engine.send("protover 2")
        engine.read_until(lambda line: line.strip() == "feature done=1")
        features.append((time.perf_counter() - engine.started) * 1000)
        startup.append(engine.timed(start=engine.started))
        for _ in range(2):
            new.append(engine.timed("new"))
            engine.timed("force", "post", "sd 3", f"setboard {POSITION}")
            first.append(engine.first_line_after_go())
        engine.quit()
    return [statistics.median(f) for f in (features, startup, new, first)]


# Higher priority where that is allowed, so that other programs on a shared machine are not
# what is measured.
def priority():
    try:
        subprocess.run(["nice", "-n", "-10", "true"], check=True, stderr=subprocess.DEVNULL)
        return ["nice", "-n", "-10"]
    except (OSError, subprocess.CalledProcessError):
        return []


class UciEngine:
    def __init__(self, program):
        self.process = subprocess.Popen(
            priority() + [program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
            bufsize=1)
        self.send("uci")
        self.read_until(lambda line: line.strip() == "uciok")
        self.send("setoption name OwnBook value false")

    send = Engine.send
    read_until = Engine.read_until
    quit = Engine.quit

    # Sends the lines and waits for the line that passes the test; returns the milliseconds
    # and that line.
    def timed(self, lines, test):
        start = time.perf_counter()
        self.send("\n".join(lines))
        line = self.read_until(test)
        return (time.perf_counter() - start) * 1000, line

    def ready(self):
        self.timed(["isready"], lambda line: line.strip() == "readyok")


# The position along a game of UCI moves, as FEN. The moves are the engine's own, all legal,
# so the bookkeeping is what FEN needs: the men, the side to move, the castling rights, the
# en-passant square after a double step, the two move counters.
class FenBoard:
    START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
    # A move from or to one of these squares takes away the castling rights it names.
    CASTLING_SQUARES = {"e1": "KQ", "h1": "K", "a1": "Q", "e8": "kq", "h8": "k", "a8": "q"}

    def __init__(self):
        self.men = {}
        for rank_index, rank in enumerate(self.START.split("/")):
            file_index = 0
            for c in rank:
                if c.isdigit():
                    file_index += int(c)
                else:
                    self.men["abcdefgh"[file_index] + str(8 - rank_index)] = c
                    file_index += 1
        self.white, self.castling, self.en_passant = True, "KQkq", "-"
        self.halfmoves, self.fullmove = 0, 1

    def play(self, move):
        start, end, promotion = move[:2], move[2:4], move[4:]
        man = self.men.pop(start)
        taken = self.men.pop(end, None)
        pawn = man in "Pp"
        if pawn and end == self.en_passant:
            taken = self.men.pop(end[0] + start[1])
        if man in "Kk" and abs(ord(end[0]) - ord(start[0])) == 2:
            rook_from, rook_to = ("h", "f") if end[0] == "g" else ("a", "d")
            self.men[rook_to + start[1]] = self.men.pop(rook_from + start[1])
        if promotion:
            man = promotion.upper() if man == "P" else promotion.lower()
        self.men[end] = man
        for square in (start, end):
            for right in self.CASTLING_SQUARES.get(square, ""):
                self.castling = self.castling.replace(right, "")
        double_step = pawn and abs(int(end[1]) - int(start[1])) == 2
        self.en_passant = start[0] + ("3" if man == "P" else "6") if double_step else "-"
        self.halfmoves = 0 if pawn or taken else self.halfmoves + 1
        self.fullmove += not self.white
        self.white = not self.white

    def fen(self):
        ranks = []
        for rank in "87654321":
            text, empty = "", 0
            for file in "abcdefgh":
                man = self.men.get(file + rank)
                if man:
                    text += (str(empty) if empty else "") + man
                    empty = 0
                else:
                    empty += 1
            ranks.append(text + (str(empty) if empty else ""))
        return (f"{'/'.join(ranks)} {'w' if self.white else 'b'} {self.castling or '-'} "
                f"{self.en_passant} {self.halfmoves} {self.fullmove}")


# The size's readyok times (after the size is set, after a new game), then `searches` timed
# searches along a game; a game that ends starts again (its last reply is not counted).
def measure_uci(program, megabytes, searches, fen):
    engine = UciEngine(program)
    ready = lambda line: line.strip() == "readyok"
    ready_ms, _ = engine.timed([f"setoption name Hash value {megabytes}", "isready"], ready)
    clear_ms, _ = engine.timed(["ucinewgame", "isready"], ready)
    times, moves, board = [], [], FenBoard()
    while len(times) < searches:
        if fen:
            position = "position fen " + board.fen()
        else:
            position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
        ms, line = engine.timed([position, "go movetime 10"], lambda l: l.startswith("bestmove"))
        best = line.split()[1]
        if best == "0000":
            moves, board = [], FenBoard()
            engine.send("ucinewgame")
            engine.ready()
            continue
        times.append(ms)
        moves.append(best)
        board.play(best)
    engine.quit()
    return ready_ms, clear_ms, times


def main_uci(args):
    program = os.path.join(args.build, args.program or "varox-uci")
    kind = "position fen" if args.fen else "position startpos moves"
    print(f"{program}: milliseconds; {args.searches} searches of {kind} + go movetime 10 "
          "along a game")
    print(f"{'MB':>6} {'readyok':>9} {'cleared':>9} {'first':>8} {'median':>8} {'worst':>8}")
    for megabytes in (int(size) for size in args.sizes.split(",")):
        ready_ms, clear_ms, times = measure_uci(program, megabytes, args.searches, args.fen)
        print(f"{megabytes:>6} {ready_ms:>9.1f} {clear_ms:>9.1f} {times[0]:>8.1f} "
              f"{statistics.median(times):>8.1f} {max(times):>8.1f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--program", default=None)
    parser.add_argument("--sizes", default=None)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--uci", action="store_true")
    parser.add_argument("--fen", action="store_true")
    parser.add_argument("--searches", type=int, default=100)
    args = parser.parse_args()
    if args.uci:
        args.sizes = args.sizes or "16,1024,4095"
        main_uci(args)
        return
    args.sizes = args.sizes or "16,256,1024,4095"
    program = os.path.join(args.build, args.program or "varox")
    print(f"{program}: milliseconds, median of {args.rounds} rounds")
    print(f"{'MB':>6} {'features':>10} {'pong':>10} {'new':>10} {'go to first line':>18}")
    for megabytes in (int(size) for size in args.sizes.split(",")):
        features, startup, new, first = measure(program, megabytes, args.rounds)
        print(f"{megabytes:>6} {features:>10.1f} {startup:>10.1f} {new:>10.2f} {first:>18.2f}",
              flush=True)


if __name__ == "__main__":
    main()
