#!/usr/bin/env python3
"""The engine at the console: book moves, search, statistics, pondering, the mate search,
the EPD runner and the exchange example."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, in_order, session, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

# Book moves after "on", then a move out of book: a search, the move, the statistics line.
e = Engine(build)
e.read_until("0>ovra# ")
e.send("sd 4")
e.read_until("0>ovra# ")
e.send("on")
got = e.read_until("1>ovra# ")
t.check(in_order(got, ["Opening move found:", "Opening phase: Book move: ", "\nOpening line=", "\n\n8  "]),
        "book move after on", got)
e.send("h7h6")  # leaves the book
got = e.read_until("NODES=")
got += e.read_until("\n")
t.check(in_order(got, ["Opening move found:\n", "Lm=h7h6|Am=", "ply score time nodes pv\n",
                       "Computer's move: "]), "search after the book", got)
t.check(re.search(r"\n[a-h][1-8][a-h][1-8]Computer's move: \S+ \([a-h][1-8][a-h][1-8]\) \[ *[0-9.]+ n/s\]\n", got)
        is not None or "n]\n" in got, "move line with San and speed", got)
t.check(re.search(r"NODES=\d+\|HASH_HIT=\d+\|HASH_PAWN_HIT=\d+\|NULL_MOVE CUT=\d+\|KILLER_CUT=\d+\|LMR CUT=\d+\|"
                  r"EVAL=-?\d+\n", got) is not None, "statistics line", got)

# Pondering: the expected reply resumes the search at the pondered depth.
got = e.read_until(">ovra# ")
m = re.search(r"Ponder move ([a-h][1-8][a-h][1-8][nbrq]?)\n", got)
t.check(m is not None, "ponder line", got)
if m:
    e.send(m.group(1))
    got = e.read_until("NODES=")
    t.check("Anticiped move!\n" in got, "anticipated move announced", got)
    after = got.split("Anticiped move!\n", 1)[-1]
    t.check(not re.search(r"^1->\d|^1 -?\d+ \d+ \d+ ", after, re.M), "resumed beyond depth 1", got)
    e.read_until(">ovra# ")
e.send("off")
e.send("bye")
t.check(e.close() == 0, "bye after playing")

# A line sent during a long search stops it promptly and is then read as a command.
e = Engine(build)
e.read_until("0>ovra# ")
e.send("book")
e.send("sd 30")
e.send("on")
e.read_until("ply score time nodes pv\n")
time.sleep(0.5)
sent = time.time()
e.send("d")
got = e.read_until("Computer's move: ", timeout=20)
stopped = time.time() - sent
got += e.read_until("FEN ", timeout=20)
t.check(stopped < 5 and "FEN" in got, f"search stopped by input after {stopped:.2f}s; the line then obeyed", got)
e.send("off")
e.send("bye")
e.close()

# mat: every mating first move; nothing on a mated position.
out, _ = session(build, "fen 6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1\nmat 1\n"
                        "fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1\nmat 2\n"
                        "fen 6kR/5ppp/8/8/8/8/8/6K1 b - - 0 1\nmat 1\n")
t.check(in_order(out, ["Searching 2 half ply\n", "info depth 2 currmove a1a8 currmovenumber ", "Found! (",
                       "a1a8 #\n", "Found! (", "e1e8 #\n", "Found ("]), "mate in one, both mates", out)
t.check(in_order(out, ["Searching 4 half ply\n", "d5f6 g7f6 c4f7 #\n", "Found ("]), "mate in two", out)
t.check(re.search(r"Not Found :-\( \(\d+ nodes examined,time=\d+ sec\)\n", out) is not None, "mated: not found",
        out)

# The EPD runner: one log line per position; it stops at the end of the file.
d = workdir(build)
with open(os.path.join(d, "three.epd"), "w") as f:
    f.write("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC.001\";\n"
            "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - bm Rxb2; id \"WAC.002\";\n"
            "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - bm Rg3; id \"WAC.003\";\n")
# Input waiting on the pipe would stop each search at once: send each command after the last.
e = Engine(build, cwd=d)
out = e.read_until("0>ovra# ")
for command in ("test three.epd 1 5", "test missing.epd 1 1", "test three.epd 0 1"):
    e.send(command)
    out += e.read_until("0>ovra# ", timeout=60)
e.send("bye")
e.close()
with open(os.path.join(d, "ovra.log")) as f:
    log = f.read().splitlines()
t.check(len(log) == 3 and all(re.fullmatch(r"\d:\S+ \(\d\d:\d\d:\d\d\) -?\d+ \[\d+\] \d+ nodes \d+ nps ", l)
                              for l in log), "ovra.log lines", "\n".join(log))
t.check(in_order(out, ["\n1/5 => 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w\n", "info depth 1 score cp ",
                       "\n=> 1:", "\n3/5 => "]), "console report", out)
t.check("4/5 =>" not in out, "stops at the end of the file", out)
t.check("File missing.epd not found !!\n" in out, "missing file", out)
t.check("Error (test): n_sec must be at least 1 second\n" in out, "zero seconds refused", out)

# A command waiting behind "test" stops the run as a whole (instead of cutting every search to
# a "none" line) and is then obeyed; the log says how far the run came.
t0 = time.time()
out, status = session(build, "test three.epd 5 3\nd\nbye\n", cwd=d)
with open(os.path.join(d, "ovra.log")) as f:
    log = f.read()
t.check(in_order(out, ["\n1/3 => ", "\nTest stopped by a command after 0 of 3 positions\n", "0>ovra# \n8 ",
                       "0>ovra# Enjoy your life!\n"]) and status == 0, "a waiting command stops the run", out)
t.check("none" not in out and "2/3 =>" not in out and time.time() - t0 < 10, "no position searched in vain", out)
t.check(log == "Test stopped by a command after 0 of 3 positions\n", "the log of a stopped run", log)

# testsee: the board, the FEN, the value, exit status 0.
out, status = session(build, "testsee\nd\n")
t.check(out.endswith("FEN 1k1r3q/1ppn3p/p4b2/4p3/8/P2N2B1/1PP1R2P/2K1Q3 w  -\n100") and status == 0, "testsee",
        out[-300:])

# makebook: a file of lines in algebraic notation becomes coordinate text in ovrapers.opn.
d = workdir(build)
with open(os.path.join(d, "lines.txt"), "w") as f:
    f.write("e4 e5 Nf3 Nc6 \nd4 Zz9 d5 \nc4 e5 \n")
out, _ = session(build, "makebook lines.txt\nmakebook nothing.txt\n", cwd=d)
with open(os.path.join(d, "ovrapers.opn")) as f:
    t.check(f.read() == "e2e4e7e5g1f3b8c6\nd2d4\nc2c4e7e5\n", "ovrapers.opn lines")
t.check(in_order(out, ["e4 => e2e4\n", "Nc6 => b8c6\n", "\n New Game \n", "\nStats: 3 variations, 1 variations killees\n",
                       "File nothing.txt not found !!\n"]), "makebook console output", out)

# The learning file: created, cleared, opened at start-up when LEARN is on.
d = workdir(build)
out, _ = session(build, "create_learn_file 100\nclear_learn_file\n", cwd=d)
t.check(in_order(out, ["Creating Learn File for 100 entries...", "Done!\n", "Cleaning Learn File for ",
                       "Done!\n"]), "learn file commands", out)
t.check(os.path.getsize(os.path.join(d, "ovra.lrn")) == 1200, "100 records of 12 bytes")
with open(os.path.join(d, "ovra.rc"), "w") as f:
    f.write("HASH=4\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=0\nMTDF=0\nABWINDOW=100\nFUTILITY=0\nRAZOR=0\n"
            "DELTA=0\nLMR=0\nEGBB=0\nEGBBCACHE=1\nEGBBPATH=./\n5MEN=0\nLEARN=1\n")
out, status = session(build, "bye\n", cwd=d)
t.check("Learn file => ovra.lrn open (100 entries)\n" in out and "learing=true" in out and status == 0,
        "learning file opened at start-up", out)

# The commands that set the budget and switches.
out, _ = session(build, "hard\neasy\nbook\nbook\nst x\n")
t.check(in_order(out, ["ponder=true\n", "ponder=false\n", "book=false\n", "book=true\n"]), "switch replies", out)
t.check("Error (st needs a number)\n" in out, "malformed number refused", out)

# "st 0" would leave no time to find a move: it is refused with the range that works, and
# "on" then plays with the budget in force.
out, _ = session(build, "book\nst 1\nst 0\non\n")
t.check(in_order(out, ["Error (st needs a number of seconds from 1 to 2147483)\n", "Computer's move: "]),
        "st 0 refused, on still moves", out)

t.finish()
