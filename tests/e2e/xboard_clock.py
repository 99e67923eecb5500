#!/usr/bin/env python3
"""The XBoard clock through a pipe: every move comes well within the clock the interface
reports, the moves to the next control are counted from the game, and "st" is exact.

The session plays the interface: it sends "level", "time" and "otim" as XBoard does and
times each answer from the line that starts the engine to its "move" line. The limits are
generous, since the machine is shared; each one is still far below what the engine spent
when it budgeted 0.3 s for every move whatever its clock.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

RC = ("HASH=4\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=0\nMTDF=0\nABWINDOW=100\nFUTILITY=0\nRAZOR=0\n"
      "DELTA=0\nLMR=0\nEGBB=0\nEGBBCACHE=1\nEGBBPATH=./\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-1000\nBOOK=0\n")

# A game of 42 moves each, as XBoard sent it (coordinates): with 78 half-moves played in,
# White has made 39 moves and the 40th ends the control.
GAME = ("d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c4d5 e6d5 c1g5 b8c6 g5f6 g7f6 e2e3 f8b4 f1b5 e8g8 b5c6 b7c6 d1d2 "
        "c8f5 a2a3 b4d6 g1f3 h7h6 a1c1 a7a5 c3e2 a8a6 e2g3 f5e6 d2c3 d8e8 f3d2 f6f5 d2b3 e8a8 g3e2 f8b8 "
        "b3c5 d6c5 d4c5 a8b7 c1c2 e6d7 e1g1 b7b3 c3b3 b8b3 f1d1 f7f6 e2c1 b3b7 c1d3 d7e6 d3f4 e6f7 d1d4 "
        "h6h5 c2d2 b7b5 f4d3 a6a7 a3a4 b5b3 d3c1 b3b4 d4b4 a5b4 b2b3 a7a5 f2f4 a5c5 c1a2 h5h4 g1f2 f7e6 "
        "a2b4 e6d7 b4d3 c5c3 b3b4 c3c4 a4a5 d7c8").split()
MOVE = re.compile(r"^move ([a-h][1-8][a-h][1-8][NBRQ]?)$", re.M)


class XBoard(Engine):
    def __init__(self):
        super().__init__(build, cwd=workdir(build, RC))
        self.syncs = 0
        self.send("xboard")
        self.read_until("\033[H\033[J", 60)

    def lines(self, *lines):
        for line in lines:
            self.send(line)

    def sync(self):
        """Waits until every line sent so far was obeyed (an unknown word answers an error)."""
        self.syncs += 1
        word = f"sync{self.syncs}"
        self.send(word)
        return self.read_until(f"Error (unknown command): {word}\n\n", 60)

    def timed_move(self, *lines):
        """Sends the lines, the last of which starts the engine; returns (seconds, move, output)."""
        self.lines(*lines[:-1])
        self.sync()
        start = time.time()
        self.send(lines[-1])
        out = self.read_until("\nmove ", 120)
        out += self.read_until("\n", 30)
        took = time.time() - start
        m = MOVE.search(out)
        print(f"{' / '.join(lines[-3:])}: {m.group(1) if m else 'no move'} after {took:.3f} s")
        return took, (m.group(1) if m else None), out

    def finish(self):
        status = self.close()
        self.cleanup()
        return status


def legal_reply(x, move):
    """The engine's move, sent back after an undo, is accepted as a legal move."""
    x.lines("force", "undo", move)
    out = x.sync()
    return move is not None and "Illegal" not in out and out.count("Error") == 1


# --- 10 s + 0.1 s a move with a clock nearly gone ------------------------------------------------
x = XBoard()
x.lines("easy")
for clock, limit in ((50, 0.35), (5, 0.15), (0, 0.15), (-40, 0.15)):
    took, move, out = x.timed_move("new", "level 0 0:10 0.1", "force", "e2e4", "otim 800", f"time {clock}", "go")
    t.check(took <= limit and "No Move" not in out,
            f"level 0 0:10 0.1, time {clock}: the move within {limit} s ({took:.3f} s)", out)
    t.check(legal_reply(x, move), f"time {clock}: a legal move ({move})", out)

# The engine plays both sides from one second each, as XBoard keeps the clocks: each move
# costs its time and earns the increment. The clocks stay above zero throughout.
x.lines("new", "level 0 0:01 0.1", "force")
clocks = {"w": 1.0, "b": 1.0}
lowest, spent = 1.0, []
for n in range(24):
    me, other = ("w", "b") if n % 2 == 0 else ("b", "w")
    took, move, out = x.timed_move(f"otim {int(clocks[other] * 100)}", f"time {int(clocks[me] * 100)}", "go")
    if move is None or "1-0" in out or "0-1" in out or "1/2-1/2" in out:
        break
    clocks[me] += 0.1 - took
    lowest = min(lowest, clocks[me])
    spent.append(took)
    x.lines("force")
t.check(len(spent) >= 10, f"self-play at 1 s + 0.1 s: {len(spent)} moves")
t.check(lowest > 0.05, f"1 s + 0.1 s: the clocks stay above zero (lowest {lowest:.3f} s, moves "
        f"{', '.join(f'{s:.2f}' for s in spent)})")
t.check(x.finish() == 0, "status 0")

# --- one minute for the game, two seconds left ---------------------------------------------------
x = XBoard()
x.lines("easy")
took, move, out = x.timed_move("new", "level 0 1 0", "force", "e2e4", "otim 3000", "time 200", "go")
t.check(took <= 0.6, f"level 0 1 0, time 200: a small share of the 2 s ({took:.3f} s)", out)
t.check(legal_reply(x, move), f"level 0 1 0: a legal move ({move})", out)
t.check(x.finish() == 0, "status 0")

# --- 40 moves in 20 s: the control counted from the game -----------------------------------------
# The moves come in force mode, then the colours are set as XBoard sets them after an opening
# line ("black", clocks, "white", "go"), which drops the move history.
x = XBoard()
x.lines("easy", "new", "level 40 0:20 0", "force", *GAME[:70])
out = x.sync()
t.check("Illegal" not in out, "the game's moves are accepted", out)
# 35 moves made, 5 to play in 1.5 s.
took, move, out = x.timed_move("black", "otim 900", "time 150", "white", "go")
t.check(took <= 0.6, f"level 40 0:20 0, 5 moves left with 1.5 s: a fifth at most ({took:.3f} s)", out)
# 39 moves made: the last move of the control may take a quarter of 10 s (2.5 s). Counting
# from the engine's own searches in this game (none yet) would give it 0.3 s.
x.lines("new", "level 40 0:20 0", "force", *GAME[:78])
took, move, out = x.timed_move("black", "otim 900", "time 1000", "white", "go")
t.check(1.8 <= took <= 5.0, f"the 40th move, 10 s left: about 2.5 s ({took:.2f} s)", out)
# 40 moves made: a new control of 40 moves with 10 s, 10 / 43 s or less (0.3 s).
x.lines("new", "level 40 0:20 0", "force", *GAME[:80])
took, move, out = x.timed_move("black", "otim 900", "time 1000", "white", "go")
t.check(took <= 1.2, f"the 41st move, 10 s for 40 moves: about 0.3 s ({took:.2f} s)", out)
t.check(x.finish() == 0, "status 0")

# --- "st": the time per move holds against "time" lines, until a "level" ------------------------
x = XBoard()
x.lines("easy")
took, move, out = x.timed_move("new", "st 2", "force", "e2e4", "otim 200", "time 200", "go")
t.check(1.7 <= took < 2.0, f"st 2 with time 200: about two seconds, within the two ({took:.2f} s)", out)
# The interface's flag falls at the time per move itself: the move comes before it.
took, move, out = x.timed_move("new", "st 1", "force", "e2e4", "otim 100", "time 100", "go")
t.check(0.7 <= took < 1.0, f"st 1 with time 100: within the second ({took:.2f} s)", out)
took, move, out = x.timed_move("new", "level 40 5 0", "force", "e2e4", "otim 3000", "time 3000", "go")
t.check(took <= 1.5, f"a level ends st: 0.3 s with 30 s for 40 moves ({took:.2f} s)", out)
t.check(x.finish() == 0, "status 0")

t.finish()
