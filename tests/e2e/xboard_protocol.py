#!/usr/bin/env python3
"""The XBoard protocol line by line through a pipe.

While the engine searches, any pending line stops the search, so each session sends its
next command only after reading the reply it waits for. A line that is no command and
no move ("sync1") answers with an error line: it marks the end of commands that answer
nothing.
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, in_order, rc, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()
transcripts = []  # every output read, for the checks on all of them at the end


class XBoard(Engine):
    """The program switched to the XBoard loop."""

    def __init__(self, settings=None):
        super().__init__(build, cwd=workdir(build, settings))
        self.sync_count = 0
        self.send("xboard")
        self.read("\033[H\033[J")

    def read(self, text, timeout=60):
        got = self.read_until(text, timeout)
        transcripts.append(got)
        return got

    def lines(self, *lines):
        for line in lines:
            self.send(line)

    def sync(self):
        """Everything the engine printed up to the reply of a marker line."""
        self.sync_count += 1
        word = f"sync{self.sync_count}"
        self.send(word)
        return self.read(f"Error (unknown command): {word}\n\n")

    def finish(self):
        status = self.close()
        transcripts.append(self.out.decode(errors="replace"))
        self.cleanup()
        return status


MOVE = re.compile(r"^move ([a-h][1-8][a-h][1-8][NBRQ]?)$", re.M)


def timed_move(x, *lines):
    """Sends the lines, the last of which starts the engine; returns (seconds, output)."""
    x.lines(*lines[:-1])
    x.sync()
    start = time.time()
    x.send(lines[-1])
    out = x.read("\nmove ", timeout=120)
    out += x.read("\n")
    return time.time() - start, out


# --- "new" then "go": the book answers first; the engine moves for White --------------------
x = XBoard()
x.lines("new", "go")
out = x.read("\nmove ") + x.read("\n")
t.check(re.search(r"Opening move found:[A-H][1-8][A-H][1-8]\n Book move\nmove [a-h][1-8][a-h][1-8]\n$", out),
        "new + go: the book move lines", out)
# The opponent's reply keeps the engine in the book, or it searches after "Anticiped move".
x.send("e7e5" if "move e2e4" in out else "g8f6")
out = x.read("\nmove ") + x.read("\n")
t.check(" Book move\n" in out or "Anticiped move " in out, "the engine answers the reply", out)
t.check(x.finish() == 0, "end of input ends the program with status 0")

# --- out of the book: "Anticiped move" with an empty text, then a search --------------------
x = XBoard(rc(BOOK=0))
x.lines("new", "sd 1", "post", "easy", "go")
out = x.read("\nmove ") + x.read("\n")
t.check("\nAnticiped move \n" in out, "the first search announces an empty expected move", out)
depths = [int(d) for d in re.findall(r"^(\d+) -?\d+ \d+ \d+ ", out, re.M)]
t.check(depths and max(depths) == 3, f"sd 1 searches to depth 3 (depths {depths})", out)
t.check("Opening move found" not in out, "BOOK=0 keeps the book closed", out)
x.lines("new", "sd 5", "go")
out = x.read("\nmove ") + x.read("\n")
depths = [int(d) for d in re.findall(r"^(\d+) -?\d+ \d+ \d+ ", out, re.M)]
t.check(depths and max(depths) == 5, f"sd 5 searches to depth 5 (depths {depths})", out)
x.lines("new", "nopost", "sd 4", "go")
out = x.read("\nmove ") + x.read("\n")
t.check(not re.search(r"^\d+ -?\d+ \d+ \d+ ", out, re.M), "nopost: no progress lines", out)
t.check(x.finish() == 0, "status 0")

# --- budgets: "st", and "level" + "time" + "otim" through the time allocation ------------------
x = XBoard(rc(BOOK=0))
x.lines("easy")
took, out = timed_move(x, "new", "st 1", "go")
t.check(0.7 <= took <= 3.0, f"st 1: the move comes after about a second ({took:.2f} s)", out)
# 120 s each, sudden death: 120 / 30 = 4 s for this move.
took, out = timed_move(x, "new", "level 0 2 0", "otim 12000", "time 12000", "go")
t.check(3.0 <= took <= 7.0, f"level 0 2 0 with 120 s: about 4 s ({took:.2f} s)", out)
# 50 s with a 2.5 s increment: 0.5 + 2.5 = 3 s; an increment read as a whole number would
# give 2.5 s, one lost altogether 0.3 s.
took, out = timed_move(x, "new", "level 0 0:50 2.5", "otim 5000", "time 5000", "go")
t.check(2.7 <= took <= 5.0, f"level 0 0:50 2.5 with 50 s: about 3 s ({took:.2f} s)", out)
# 30 s, no increment: 0.3 s.
took, out = timed_move(x, "new", "level 40 5 0", "otim 3000", "time 3000", "go")
t.check(took <= 1.5, f"level 40 5 0 with 30 s: 0.3 s ({took:.2f} s)", out)
# Malformed numbers leave the budget alone: still 0.3 s, not the 10 s of "st 10".
took, out = timed_move(x, "new", "st", "st ten", "sd", "time", "time x", "level 40", "level 0 1:99 0",
                       "level -1 5 0", "level 0 5 nan", "go")
t.check(took <= 1.5, f"malformed numeric commands are ignored ({took:.2f} s)", out)
t.check(x.finish() == 0, "status 0")

# --- force, moves, undo, remove, white, black, unknown and illegal lines ----------------------
x = XBoard(rc(BOOK=0))
x.lines("new", "easy", "sd 3", "force", "e2e4", "e7e5")
out = x.sync()
t.check("move " not in out and "Illegal" not in out, "force: moves are taken, the engine stays silent", out)
x.lines("undo", "e7e5")
out = x.sync()
t.check("Illegal" not in out, "undo takes one move back", out)
x.lines("remove", "e2e4")
out = x.sync()
t.check("Illegal" not in out, "remove takes two moves back", out)
x.lines("remove", "e7e6")
out = x.sync()
t.check("Illegal" not in out, "remove after one move does nothing", out)
x.lines("new", "force", "undo", "remove", "e2e4", "remove", "e7e5")
out = x.sync()
t.check("Illegal" not in out, "undo and remove with too few moves do nothing", out)
x.lines("e2e5")
out = x.sync()
t.check(out.startswith("Illegal move.\n\n"), "an illegal move", out)
x.lines("hello world")
out = x.sync()
t.check(out.startswith("Error (unknown command): hello world\n\n"), "an unknown command", out)
x.lines("", "xboard", "protover 2", "random", "computer", "name fairymax", "rating 2000 1800", "xtime 100",
        "result 1-0 {x}", "hard", "easy")
out = x.sync()
t.check(out == f"Error (unknown command): sync{x.sync_count}\n\n", "ignored commands answer nothing", out)
# "white" drops the history: a following undo has nothing to take back.
x.lines("new", "force", "e2e4", "white", "undo", "e7e5")
out = x.sync()
t.check("Illegal move.\n\n" in out, "white: White to move, the history dropped", out)
# "black": Black to move, the engine plays White once Black has moved.
x.lines("new", "black", "e7e5")
out = x.read("\nmove ") + x.read("\n")
t.check("Anticiped move" in out, "black: the engine moves for White after Black's move", out)
# An opening line that ends in a check, then XBoard's colour sequence: "black" leaves the
# side in check not to move for a moment; "white" and "go" make it sound, and the engine
# moves. Told to search while the side not to move is in check, the engine refuses.
x.lines("new", "force", "e2e4", "c7c5", "g1f3", "g7g6", "d2d4", "f8g7", "d4c5", "d8a5", "sd 2", "black", "time 1000",
        "otim 1000", "white", "go")
out = x.read("\nmove ") + x.read("\n")
t.check("Error" not in out, "black then white after a check: no error, the engine moves", out)
x.lines("new", "force", "e2e4", "c7c5", "g1f3", "g7g6", "d2d4", "f8g7", "d4c5", "d8a5", "black", "go")
out = x.sync()
t.check("Error (illegal position): the side not to move is in check\n" in out and "\nmove " not in "\n" + out,
        "go with the side not to move in check is refused", out)
x.lines("hint", "analyze", "exit")
out = x.sync()
t.check(out.count("the side not to move is in check\n") == 2 and "Hint" not in out, "hint and analyze refuse it too", out)
t.check(x.finish() == 0, "status 0")

# --- hint -------------------------------------------------------------------------------------
x = XBoard(rc(BOOK=0))
x.lines("new", "easy", "force", "sd 3", "e2e4", "hint")
out = x.read("Hint: ") + x.read("\n")
hint = out.split("Hint: ")[1].strip()
t.check(re.fullmatch(r"[a-h][1-8][a-h][1-8]", hint) is not None and hint[1] in "78", f"hint gives a Black move ({hint})",
        out)
x.send(hint)
out = x.sync()
t.check("Illegal" not in out, "the hinted move is legal", out)
t.check(x.finish() == 0, "status 0")

# --- edit: the engine's only move stalemates; the result follows the move line ----------------
x = XBoard(rc(BOOK=0))
x.lines("new", "force", "easy", "sd 3", "edit", "#", "Ka6", "Pa7", "Zb5", "Pi9", "Kb0", "xz1", "", "c", "Ka8", "Qb6",
        ".", "go")
out = x.read("\nmove ") + x.read("{Stalemate}\n")
t.check(out.endswith("move a6b6\n1/2-1/2 {Stalemate}\n"), "edit, then a stalemate announced after the move", out)
x.lines("new", "force", "edit", "x", "Kz9", ".", "e2e4")
out = x.sync()
t.check("Illegal" not in out, "edit lines naming no square change nothing", out)
# A board without kings cannot be played: the editor keeps the board it had.
x.lines("new", "force", "edit", "#", ".")
out = x.sync()
t.check("Error (illegal position): " in out, "a kingless board is refused", out)
x.lines("e2e4")
out = x.sync()
t.check("Illegal" not in out, "the refused board leaves the position as it was", out)
# After an edit the earlier moves cannot be taken back onto the new board.
x.lines("new", "force", "e2e4", "edit", "#", "Ke1", "Pd2", "c", "Ke8", ".", "undo", "e8d7")
out = x.sync()
t.check("Illegal" not in out, "the editor keeps the side to move and drops the history", out)
t.check(x.finish() == 0, "status 0")

# --- a move of the interface that ends the game leaves the engine without a move of its own ---
# The engine's king can only go from h1 to h2 and back; the interface's king goes a8-b8 and back
# until the first position stands a third time, with the engine to move. A move of the engine
# would reach an interface that has ended the game, and be taken for a move of the next one.
x = XBoard(rc(BOOK=0))
x.lines("new", "force", "easy", "sd 2", "edit", "#", "Kh1", "c", "Ka8", "Rg8", "Bf1", ".", "go")
replies = []
for answer in ["a8b8", "b8a8", "a8b8", "b8a8"]:
    out = x.read("\nmove ") + x.read("\n")
    replies.append(out.rsplit("move ", 1)[1].strip())
    x.lines(answer)
out = x.sync()
t.check(replies == ["h1h2", "h2h1", "h1h2", "h2h1"], f"the engine's only moves ({replies})")
t.check("1/2-1/2 {Draw by repetition}\n" in out and "move " not in out and "No Move" not in out,
        "a threefold repetition made by the interface's move: the result, and no move after it", out)
# The next game is played as usual.
x.lines("new", "force", "e2e4", "go")
out = x.read("\nmove ")
t.check("Illegal" not in out, "the next game starts from the start", out)
t.check(x.finish() == 0, "status 0")

# --- resignation after three searches below the threshold -----------------------------------
LOST = ["new", "force", "easy", "sd 3", "edit", "#", "Ke1", "c", "Ke8", "Qd8", "Ra8", ".", "go"]
x = XBoard(rc(BOOK=0))
x.lines(*LOST)
out = x.read("\nmove ") + x.read("\n")
x.send("d8d7")
out += x.read("\nmove ") + x.read("\n")
x.send("d7d6")
out += x.read("resign\n")
t.check(out.count("\nmove ") == 2 and out.endswith("\nresign\n"), "resign instead of the third move", out)
x.lines("b8c6")
out = x.sync()
t.check("move " not in out, "after resigning the engine stops playing", out)
t.check(x.finish() == 0, "status 0")
# The same game with the threshold below the score: no resignation.
x = XBoard(rc(BOOK=0, RESIGN_VALUE=-5000))
x.lines(*LOST)
out = x.read("\nmove ") + x.read("\n")
for reply in ("d8d7", "d7d6"):
    x.send(reply)
    out += x.read("\nmove ") + x.read("\n")
t.check("resign" not in out and out.count("\nmove ") == 3, "RESIGN_VALUE from ovra.rc", out)
t.check(x.finish() == 0, "status 0")

# --- pondering: the expected reply is pondered, and the search resumes from it ----------------
def ponder_start(x):
    x.lines("new", "hard", "post", "sd 4", "go")
    out = x.read("\nmove ") + x.read("\n") + x.read("Ponder move ") + x.read("\n")
    return out, out.rsplit("Ponder move ", 1)[1].strip()


def iterations(out):
    return [int(d) for d in re.findall(r"^(\d+) -?\d+ \d+ \d+ ", out, re.M)]


x = XBoard(rc(BOOK=0))
out, expected = ponder_start(x)
t.check(re.fullmatch(r"[a-h][1-8][a-h][1-8][nbrqNBRQ]?", expected) is not None, f"ponders on {expected}", out)
time.sleep(1.0)  # the pondering search reaches the depth limit meanwhile
x.send(expected)
out = x.read("\nmove ") + x.read("\n")
t.check(f"Anticiped move {expected}\n" in out, "the next search names the pondered move", out)
after = out.split(f"Anticiped move {expected}\n", 1)[-1]
t.check(iterations(after) == [], "the expected reply: the search resumes past the depth pondered", out)
# Any other reply: a fresh search from the first iteration.
out, expected = ponder_start(x)
other = "a7a6" if expected != "a7a6" else "h7h6"
time.sleep(0.2)
x.send(other)
out = x.read("\nmove ") + x.read("\n")
t.check(iterations(out)[:1] == [1] and max(iterations(out)) == 4, f"another reply: a fresh search ({other})", out)
t.check(x.finish() == 0, "status 0")

# --- analysis: status requests are swallowed, moves re-start the search ----------------------
x = XBoard(rc(BOOK=0))
x.lines("new", "post", "analyze")
out = x.read("stat01: ")
x.lines(".", ".")
time.sleep(0.3)
x.send("e2e4")
out += x.read("stat01: ")
time.sleep(0.2)
x.send("new")
out += x.sync()
t.check("Error (unknown command): .\n" not in out, "the status request does not stop the analysis", out)
t.check(re.search(r"stat01: \d+ \d+ \d+ \d+ \d+ [a-h][1-8][a-h][1-8]", out) is not None, "stat01 lines", out)
t.check(x.finish() == 0, "status 0")

# --- quit, end of input during analysis, SIGINT ------------------------------------------------
x = XBoard()
x.p.send_signal(signal.SIGINT)
time.sleep(0.2)
out = x.sync()
t.check(x.p.poll() is None, "SIGINT is ignored in the XBoard loop", out)
x.send("quit")
t.check(x.p.wait(timeout=30) == 0, "quit ends the program with status 0")
x.cleanup()

x = XBoard(rc(BOOK=0))
x.lines("new", "analyze")
x.read("\n")
t.check(x.finish() == 0, "end of input during analysis ends the program with status 0")

# The end of input means the interface is gone: a search with no limit but depth (a hint,
# a move out of book, pondering) stops at once and the program ends.
for lines in (["sd 99", "hint"], ["new", "force", "e2e4", "sd 99", "go"],
              ["new", "hard", "sd 4", "go", "sd 99", "e7e5"]):
    x = XBoard(rc(BOOK=0))
    x.lines(*lines)
    x.p.stdin.close()
    try:
        status = x.p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        x.p.kill()
        x.p.wait()
        status = "still running after 10 s"
    x.cleanup()
    t.check(status == 0, f"end of input after {lines} ends the program at once", str(status))

# --- what XBoard reads: no line that could pass for a result or a glued move -------------------
text = "".join(transcripts)
bad = [line for line in text.splitlines()
       if (line.startswith("White") or line.startswith("Black") or "Draw" in line)
       and not re.match(r"(1-0|0-1|1/2-1/2) \{", line)]
t.check(not bad, "no output line XBoard could take for a result", "\n".join(bad[:10]))
glued = [line for line in text.splitlines() if re.search(r"\Smove [a-h][1-8][a-h][1-8]", line)
         and not re.match(r"(Anticiped|Ponder) move ", line)]
t.check(not glued, "every move line stands at the start of a line", "\n".join(glued[:10]))

t.finish()
