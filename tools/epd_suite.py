#!/usr/bin/env python3
"""Runs a UCI engine on a test suite in EPD form (WAC and the like) and counts what it solves.

Usage: tools/epd_suite.py [-e ENGINE] [-t MS] [--threads N] [--hash MB] [--option NAME=VALUE]...
                          [--first N] [-v] EPD_FILE
       tools/epd_suite.py --perft DEPTH FEN   (counts the script's own legal moves)

Each line of EPD_FILE is a position (the four FEN fields) and its operations: `bm` the best
moves, `am` the moves to avoid, `id` its name, `hmvc` and `fmvn` the move counters. The moves
are in standard algebraic notation (SAN); the script turns them into the engine's coordinate
moves with a legal-move generator of its own, so any UCI engine can be tested. The engine
searches each position from a new game for MS milliseconds (`go movetime MS`); the position is
solved when its `bestmove` is one of the `bm` moves and none of the `am` moves. The script
prints each failure as it comes and last "N of M solved".

  -e ENGINE      the engine's command, split like a shell's words; default build/varox2
  -t MS          milliseconds a position; default 1000
  --threads N    the engine's Threads option; --hash MB its Hash option (when it has them)
  --option NAME=VALUE  any other UCI option, as often as needed
  --first N      only the first N positions
  -v             a line for every position, solved or not
"""

import argparse
import queue
import shlex
import subprocess
import sys
import threading
import time

# ---- The board and its legal moves -------------------------------------------------------
#
# Squares are 0..63, a1 = 0, h8 = 63; the board is a list of 64 piece letters ("PNBRQK" white,
# "pnbrqk" black, "." empty). A move is (from, to, promotion letter in upper case or "").

KNIGHT_STEPS = ((1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2))
KING_STEPS = ((1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1))
ROOK_LINES = ((1, 0), (-1, 0), (0, 1), (0, -1))
BISHOP_LINES = ((1, 1), (1, -1), (-1, 1), (-1, -1))


def square_name(sq):
    return "abcdefgh"[sq % 8] + str(sq // 8 + 1)


def square_of(name):
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


def steps_from(sq, steps):
    """The squares one step away from sq in each of the directions."""
    f, r = sq % 8, sq // 8
    for df, dr in steps:
        if 0 <= f + df < 8 and 0 <= r + dr < 8:
            yield sq + df + 8 * dr


def line_from(sq, df, dr):
    """The squares from sq in one direction up to the board's edge."""
    f, r = sq % 8 + df, sq // 8 + dr
    while 0 <= f < 8 and 0 <= r < 8:
        yield f + 8 * r
        f, r = f + df, r + dr


def is_white(piece):
    return piece.isupper()


class Board:
    def __init__(self, fen):
        fields = fen.split()
        if len(fields) < 4:
            raise ValueError("a FEN needs at least four fields")
        self.squares = ["."] * 64
        ranks = fields[0].split("/")
        if len(ranks) != 8:
            raise ValueError("the placement needs eight ranks")
        for index, text in enumerate(ranks):
            f = 0
            for c in text:
                if c.isdigit():
                    f += int(c)
                elif c in "PNBRQKpnbrqk" and f < 8:
                    self.squares[8 * (7 - index) + f] = c
                    f += 1
                else:
                    raise ValueError(f"bad placement character {c!r}")
            if f != 8:
                raise ValueError(f"rank {8 - index} has {f} squares")
        if fields[1] not in ("w", "b"):
            raise ValueError("the side to move is w or b")
        self.white = fields[1] == "w"
        self.castling = "" if fields[2] == "-" else fields[2]
        self.ep = None if fields[3] == "-" else square_of(fields[3])
        if self.squares.count("K") != 1 or self.squares.count("k") != 1:
            raise ValueError("each side needs one king")

    def copy(self):
        other = Board.__new__(Board)
        other.squares = self.squares[:]
        other.white, other.castling, other.ep = self.white, self.castling, self.ep
        return other

    def own(self, piece):
        return piece != "." and is_white(piece) == self.white

    def attacked(self, sq, by_white):
        """Whether a piece of the side by_white attacks sq."""
        s = self.squares
        pawn, knight, king = ("P", "N", "K") if by_white else ("p", "n", "k")
        straight, diagonal = ("RQ", "BQ") if by_white else ("rq", "bq")
        # A white pawn attacks upwards, so it stands one rank below the square.
        for t in steps_from(sq, ((-1, -1), (1, -1)) if by_white else ((-1, 1), (1, 1))):
            if s[t] == pawn:
                return True
        if any(s[t] == knight for t in steps_from(sq, KNIGHT_STEPS)):
            return True
        if any(s[t] == king for t in steps_from(sq, KING_STEPS)):
            return True
        for lines, sliders in ((ROOK_LINES, straight), (BISHOP_LINES, diagonal)):
            for df, dr in lines:
                for t in line_from(sq, df, dr):
                    if s[t] != ".":
                        if s[t] in sliders:
                            return True
                        break
        return False

    def king_square(self, white):
        return self.squares.index("K" if white else "k")

    def in_check(self):
        return self.attacked(self.king_square(self.white), not self.white)

    def pseudo_moves(self):
        s, moves = self.squares, []
        forward, start_rank, last_rank = (8, 1, 7) if self.white else (-8, 6, 0)
        for sq in range(64):
            piece = s[sq]
            if not self.own(piece):
                continue
            kind = piece.upper()
            if kind == "P":
                targets = []
                one = sq + forward
                if s[one] == ".":
                    targets.append(one)
                    if sq // 8 == start_rank and s[one + forward] == ".":
                        targets.append(one + forward)
                for t in steps_from(sq, ((-1, 1), (1, 1)) if self.white else ((-1, -1), (1, -1))):
                    if (s[t] != "." and not self.own(s[t])) or t == self.ep:
                        targets.append(t)
                for t in targets:
                    if t // 8 == last_rank:
                        moves.extend((sq, t, p) for p in "QRBN")
                    else:
                        moves.append((sq, t, ""))
                continue
            if kind in "NK":
                targets = steps_from(sq, KNIGHT_STEPS if kind == "N" else KING_STEPS)
                moves.extend((sq, t, "") for t in targets if not self.own(s[t]))
            else:
                lines = {"B": BISHOP_LINES, "R": ROOK_LINES, "Q": BISHOP_LINES + ROOK_LINES}[kind]
                for df, dr in lines:
                    for t in line_from(sq, df, dr):
                        if self.own(s[t]):
                            break
                        moves.append((sq, t, ""))
                        if s[t] != ".":
                            break
        moves.extend(self.castling_moves())
        return moves

    def castling_moves(self):
        """Castling by the rules: rights, empty squares between, no check on the king's way."""
        s, moves = self.squares, []
        king, rook, rank, rights = ("K", "R", 0, "KQ") if self.white else ("k", "r", 56, "kq")
        if s[rank + 4] != king or self.in_check():
            return moves
        enemy = not self.white
        if rights[0] in self.castling and s[rank + 7] == rook and s[rank + 5] == s[rank + 6] == ".":
            if not self.attacked(rank + 5, enemy) and not self.attacked(rank + 6, enemy):
                moves.append((rank + 4, rank + 6, ""))
        if (rights[1] in self.castling and s[rank] == rook
                and s[rank + 1] == s[rank + 2] == s[rank + 3] == "."):
            if not self.attacked(rank + 3, enemy) and not self.attacked(rank + 2, enemy):
                moves.append((rank + 4, rank + 2, ""))
        return moves

    def play(self, move):
        """The board after move (which must be pseudo-legal here)."""
        frm, to, promotion = move
        b = self.copy()
        s = b.squares
        piece = s[frm]
        kind = piece.upper()
        if kind == "P" and to == self.ep:
            s[to - 8 if self.white else to + 8] = "."
        if kind == "K" and abs(to - frm) == 2:
            rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
            s[rook_to], s[rook_from] = s[rook_from], "."
        s[to] = (promotion if self.white else promotion.lower()) if promotion else piece
        s[frm] = "."
        b.ep = (frm + to) // 2 if kind == "P" and abs(to - frm) == 16 else None
        # A right goes when its king or rook moves or the rook is taken.
        gone = {4: "KQ", 60: "kq", 0: "Q", 7: "K", 56: "q", 63: "k"}
        for sq in (frm, to):
            for right in gone.get(sq, ""):
                b.castling = b.castling.replace(right, "")
        b.white = not self.white
        return b

    def legal_moves(self):
        """The moves that leave the mover's king out of check."""
        legal = []
        for m in self.pseudo_moves():
            after = self.play(m)
            if not after.attacked(after.king_square(self.white), not self.white):
                legal.append(m)
        return legal

    def uci(self, move):
        frm, to, promotion = move
        return square_name(frm) + square_name(to) + promotion.lower()

    def move_from_uci(self, text):
        for m in self.legal_moves():
            if self.uci(m) == text:
                return m
        return None

    def move_from_san(self, san):
        """The legal move that SAN names, or None. Tolerant of what EPD files write: check and
        annotation marks, 0-0 for O-O, a promotion with or without '=', more disambiguation
        than needed, a missing 'x'."""
        text = san.strip().rstrip("+#!?")
        legal = self.legal_moves()
        if text.replace("0", "O") in ("O-O", "O-O-O"):
            long = text.replace("0", "O") == "O-O-O"
            for m in legal:
                if self.squares[m[0]].upper() == "K" and m[1] - m[0] == (-2 if long else 2):
                    return m
            return None
        kind = "P"
        if text and text[0] in "NBRQK":
            kind, text = text[0], text[1:]
        promotion = ""
        if "=" in text:
            text, promotion = text.split("=", 1)
        elif kind == "P" and text and text[-1].upper() in "NBRQ":
            # After the target square's digit, a letter can only be the promotion.
            text, promotion = text[:-1], text[-1]
        promotion = promotion.upper()[:1]
        text = text.replace("x", "").replace("-", "").replace(":", "")
        if len(text) < 2 or text[-2] not in "abcdefgh" or text[-1] not in "12345678":
            return None
        to = square_of(text[-2:])
        hint = text[:-2]
        found = []
        for m in legal:
            frm = m[0]
            if self.squares[frm].upper() != kind or m[1] != to or m[2] != promotion:
                continue
            name = square_name(frm)
            if all(c in name for c in hint):
                found.append(m)
        return found[0] if len(found) == 1 else None

    def san(self, move):
        """The move in standard algebraic notation, with its check or mate mark."""
        after = self.play(move)
        mark = ("#" if not after.legal_moves() else "+") if after.in_check() else ""
        return self.bare_san(move) + mark

    def bare_san(self, move):
        frm, to, promotion = move
        kind = self.squares[frm].upper()
        if kind == "K" and abs(to - frm) == 2:
            return "O-O" if to > frm else "O-O-O"
        capture = self.squares[to] != "." or (kind == "P" and to == self.ep)
        if kind == "P":
            text = (square_name(frm)[0] + "x" if capture else "") + square_name(to)
            return text + ("=" + promotion if promotion else "")
        others = [m[0] for m in self.legal_moves()
                  if m[1] == to and m[0] != frm and self.squares[m[0]].upper() == kind]
        hint = ""
        if others:
            if all(o % 8 != frm % 8 for o in others):
                hint = square_name(frm)[0]
            elif all(o // 8 != frm // 8 for o in others):
                hint = square_name(frm)[1]
            else:
                hint = square_name(frm)
        return kind + hint + ("x" if capture else "") + square_name(to)


def perft(board, depth):
    if depth == 0:
        return 1
    moves = board.legal_moves()
    if depth == 1:
        return len(moves)
    return sum(perft(board.play(m), depth - 1) for m in moves)


# ---- EPD ---------------------------------------------------------------------------------


def split_operations(text):
    """The operations of an EPD line after the FEN fields: (opcode, [operands]) in order; a
    quoted operand may hold blanks and semicolons."""
    operations, words, word, quoted, has_word = [], [], "", False, False
    for c in text + ";":
        if quoted:
            if c == '"':
                quoted = False
            else:
                word += c
        elif c == '"':
            quoted, has_word = True, True
        elif c in " \t;":
            if has_word:
                words.append(word)
            word, has_word = "", False
            if c == ";" and words:
                operations.append((words[0], words[1:]))
                words = []
        else:
            word += c
            has_word = True
    return operations


class Case:
    def __init__(self, line, number):
        fields = line.split()
        if len(fields) < 4:
            raise ValueError("fewer than four FEN fields")
        rest = fields[4:]
        counters = ["0", "1"]
        # Some files write the two move counters of a full FEN where the operations start.
        if len(rest) >= 2 and rest[0].isdigit() and rest[1].isdigit():
            counters, rest = rest[:2], rest[2:]
        operations = split_operations(" ".join(rest))
        ops = {code: operands for code, operands in operations}
        counters = [ops.get("hmvc", [counters[0]])[0], ops.get("fmvn", [counters[1]])[0]]
        self.fen = " ".join(fields[:4] + counters)
        self.name = (ops.get("id") or [f"line {number}"])[0]
        self.board = Board(self.fen)
        self.best, self.avoid = {}, {}
        for code, target in (("bm", self.best), ("am", self.avoid)):
            for san in ops.get(code, []):
                move = self.board.move_from_san(san)
                if move is None:
                    raise ValueError(f"{code} {san} is not a legal move here")
                target[self.board.uci(move)] = san
        if not self.best and not self.avoid:
            raise ValueError("neither bm nor am")

    def wanted(self):
        parts = []
        if self.best:
            parts.append("bm " + " ".join(self.best.values()))
        if self.avoid:
            parts.append("am " + " ".join(self.avoid.values()))
        return ", ".join(parts)

    def solved_by(self, move):
        return (not self.best or move in self.best) and move not in self.avoid


def read_cases(path):
    cases, problems = [], []
    with open(path, encoding="utf-8", errors="replace") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            try:
                cases.append(Case(line, number))
            except ValueError as error:
                problems.append(f"{path}:{number}: {error}")
    return cases, problems


# ---- The engine --------------------------------------------------------------------------


class EngineGone(Exception):
    pass


class Engine:
    def __init__(self, command):
        self.command = command
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.options = set()
        self.send("uci")
        for line in self.until("uciok", 10):
            words = line.split()
            if words[:2] == ["option", "name"] and "type" in words:
                self.options.add(" ".join(words[2:words.index("type")]).lower())

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            raise EngineGone("the engine's input is closed")

    def until(self, first_word, seconds):
        """The lines up to the first that starts with first_word (included)."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(left, 0.001))
            except queue.Empty:
                raise TimeoutError(f"no '{first_word}' within {seconds:g} s")
            if line is None:
                raise EngineGone(f"the engine ended (status {self.process.wait()})")
            yield line
            if line.split()[:1] == [first_word]:
                return

    def set_option(self, name, value):
        if name.lower() not in self.options:
            return False
        self.send(f"setoption name {name} value {value}")
        return True

    def ready(self):
        self.send("isready")
        for _ in self.until("readyok", 60):
            pass

    def search(self, fen, ms):
        """(best move, last info line) after `go movetime ms`."""
        self.send("ucinewgame")
        self.send(f"position fen {fen}")
        self.ready()
        self.send(f"go movetime {ms}")
        info, lines = "", self.until("bestmove", ms / 1000 + 10)
        try:
            for line in lines:
                if line.startswith("info") and " pv " in line:
                    info = line
                elif line.startswith("bestmove"):
                    words = line.split()
                    return (words[1] if len(words) > 1 else "0000"), info
        except TimeoutError:
            # Late: ask for the move, and give up on an engine that does not answer that.
            self.send("stop")
            for line in self.until("bestmove", 10):
                if line.startswith("bestmove"):
                    words = line.split()
                    return (words[1] if len(words) > 1 else "0000"), info
        raise EngineGone("no bestmove")

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (EngineGone, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def summary_of(info):
    """Depth and score of an info line, for the failure lines."""
    words, parts = info.split(), []
    for key in ("depth", "score"):
        if key in words:
            i = words.index(key)
            parts.append(" ".join(words[i:i + (3 if key == "score" else 2)]))
    return ", ".join(parts)


def main():
    parser = argparse.ArgumentParser(
        description="Runs a UCI engine on an EPD test suite (bm and am moves in SAN).")
    parser.add_argument("epd", nargs="?", help="the EPD file")
    parser.add_argument("-e", "--engine", default="build/varox2", help="the engine's command")
    parser.add_argument("-t", "--ms", type=int, default=1000, help="milliseconds a position")
    parser.add_argument("--threads", type=int, help="the engine's Threads option")
    parser.add_argument("--hash", type=int, help="the engine's Hash option, in MB")
    parser.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                        help="another UCI option")
    parser.add_argument("--first", type=int, help="only the first N positions")
    parser.add_argument("-v", "--verbose", action="store_true", help="a line for every position")
    parser.add_argument("--perft", nargs=2, metavar=("DEPTH", "FEN"),
                        help="count the script's legal moves to DEPTH and stop")
    args = parser.parse_args()

    if args.perft:
        print(perft(Board(args.perft[1]), int(args.perft[0])))
        return 0
    if not args.epd:
        parser.error("the EPD file is missing")
    if args.ms < 1:
        parser.error("-t takes milliseconds, at least 1")

    try:
        cases, problems = read_cases(args.epd)
    except OSError as error:
        print(f"epd: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print(f"epd: skipped: {problem}", file=sys.stderr)
    if args.first is not None:
        cases = cases[:args.first]
    if not cases:
        print("epd: no position to test", file=sys.stderr)
        return 2

    options = []
    if args.threads is not None:
        options.append(("Threads", str(args.threads)))
    if args.hash is not None:
        options.append(("Hash", str(args.hash)))
    for text in args.option:
        name, _, value = text.partition("=")
        options.append((name, value))

    command = shlex.split(args.engine)

    def start(first=False):
        engine = Engine(command)
        for name, value in options:
            if not engine.set_option(name, value) and first:
                print(f"epd: the engine has no option {name}", file=sys.stderr)
        engine.ready()
        return engine

    try:
        engine = start(first=True)
    except (OSError, EngineGone, TimeoutError) as error:
        print(f"epd: cannot start {args.engine}: {error}", file=sys.stderr)
        return 2
    solved = 0
    for case in cases:
        try:
            move, info = engine.search(case.fen, args.ms)
        except (EngineGone, TimeoutError) as error:
            print(f"epd: {case.name}: FAILED: {error}; starting the engine again", flush=True)
            engine.process.kill()
            engine.process.wait()
            try:
                engine = start()
            except (OSError, EngineGone, TimeoutError) as again:
                print(f"epd: cannot start {args.engine} again: {again}", file=sys.stderr)
                return 2
            continue
        board_move = case.board.move_from_uci(move)
        played = case.board.san(board_move) if board_move else f"{move} (not a legal move)"
        if case.solved_by(move):
            solved += 1
            if args.verbose:
                print(f"epd: {case.name}: solved: {played} ({summary_of(info)})", flush=True)
        else:
            print(f"epd: {case.name}: not solved: played {played}, wanted {case.wanted()} "
                  f"({summary_of(info)})", flush=True)
    engine.close()
    share = 100 * solved / len(cases)
    print(f"epd: {solved} of {len(cases)} solved ({share:.1f} %) at {args.ms} ms a position, "
          f"engine {args.engine}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
