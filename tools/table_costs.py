#!/usr/bin/env python3
"""What a large transposition table costs outside the search: for each table size, the
start-up until the engine has answered "protover 2" and "ping", the time of "new", and the
time from "go" to the first thinking line (the first node's result).

Usage: tools/table_costs.py [BUILD_DIR] [--program NAME] [--sizes MB,...] [--rounds N]

BUILD_DIR is any build of the engine (default build), so that two builds can be compared.
Every figure is a median over the rounds (one engine process each), in milliseconds, measured from this side of the
pipes: it includes the engine's reading and writing, as an interface sees it.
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
    startup, new, first = [], [], []
    for _ in range(rounds):
        engine = Engine(program, megabytes)
        startup.append(engine.timed("xboard", "protover 2", start=engine.started))
        for _ in range(2):
            new.append(engine.timed("new"))
            engine.timed("force", "post", "sd 3", f"setboard {POSITION}")
            first.append(engine.first_line_after_go())
        engine.quit()
    return statistics.median(startup), statistics.median(new), statistics.median(first)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--program", default="varox")
    parser.add_argument("--sizes", default="16,256,1024,4095")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = os.path.join(args.build, args.program)
    print(f"{program}: milliseconds, median of {args.rounds} rounds")
    print(f"{'MB':>6} {'start-up':>10} {'new':>10} {'go to first line':>18}")
    for megabytes in (int(size) for size in args.sizes.split(",")):
        startup, new, first = measure(program, megabytes, args.rounds)
        print(f"{megabytes:>6} {startup:>10.1f} {new:>10.2f} {first:>18.2f}", flush=True)


if __name__ == "__main__":
    main()
