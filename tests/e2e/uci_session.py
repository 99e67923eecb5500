#!/usr/bin/env python3
"""The UCI loop of "ovra --uci" line by line through a pipe, and the command line's other way
in, "ovra bench".

Every line the program writes on standard output in UCI mode must be a UCI line (its start-up
messages go to standard error); each session checks its replies, and all of them are checked
for their form at the end.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, program, rc, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()
transcripts = []


MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
INFO = re.compile(rf"^info depth \d+ seldepth \d+ score (cp -?\d+|mate -?\d+)( lowerbound| upperbound)? "
                  rf"nodes \d+ nps \d+ time \d+ hashfull \d+( pv( {MOVE})+)?$")
FINAL = re.compile(rf"^info nodes \d+ nps \d+ time \d+ hashfull \d+( pv( {MOVE})+)?$")
BEST = re.compile(rf"^bestmove ({MOVE}|0000)( ponder {MOVE})?$")
UCI_LINE = re.compile(r"^(id (name|author) .+|option name .+|uciok|readyok|info .+|bestmove .+)$")


class Uci(Engine):
    """The program started with --uci; standard error is kept apart."""

    def __init__(self, settings=None, flag="--uci"):
        self.cwd = workdir(build, settings)
        self.err = open(os.path.join(self.cwd, "stderr.txt"), "w+b")
        self.p = subprocess.Popen([program(build), flag], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=self.err, cwd=self.cwd, bufsize=0)
        self.out = b""
        self.all = ""  # everything read, for the checks on all output at the end

    def read_until(self, text, timeout=30):
        got = super().read_until(text, timeout)
        self.all += got
        return got

    def read(self, text, timeout=60):
        return self.read_until(text, timeout)

    def ask(self, *lines, until="readyok\n", timeout=60):
        for line in lines:
            self.send(line)
        return self.read(until, timeout)

    def bestmove(self, *lines, timeout=120):
        """Sends the lines (the last a "go"); returns the output up to the bestmove line."""
        for line in lines:
            self.send(line)
        return self.read_until("bestmove", timeout) + self.read_until("\n")

    def quiet_for(self, seconds):
        """The output of the next seconds, which must not end a line with bestmove."""
        deadline = time.time() + seconds
        got = b""
        while time.time() < deadline:
            try:
                got += self.read_until("\n", timeout=max(0.05, deadline - time.time())).encode()
            except TimeoutError:
                break
        return got.decode()

    def finish(self, timeout=30):
        status = self.close(timeout)
        transcripts.append(self.all + self.out.decode(errors="replace"))
        self.err.seek(0)
        self.stderr = self.err.read().decode(errors="replace")
        self.cleanup()
        return status


def best_of(out):
    m = re.search(rf"^bestmove ({MOVE}|0000)( ponder ({MOVE}))?$", out, re.M)
    return (m.group(1), m.group(3)) if m else (None, None)


def searched(out):
    """The info lines of a search without its counts and its selective depth: depth, score, bound
    and line."""
    return [re.sub(r" seldepth \d+| nodes \d+ nps \d+ time \d+ hashfull \d+", "", line)
            for line in out.splitlines() if line.startswith("info depth")]


# --- handshake: the options show what ovra.rc says, or the built-in values -----------------------
for settings, expect in [
        (None, {"Hash": "spin default 4 ", "PawnHash": "spin default 1 ", "NullMove": "check default false",
                "OwnBook": "check default true", "Delta": "spin default 0 ", "EGBB": "check default false"}),
        (rc(HASH=8, HPAWN=2048, NULLMOVE=1, FUTILITY=1, DELTA=150, BOOK=0, EGBBCACHE=3, EGBBPATH="/tmp/tables/"),
         {"Hash": "spin default 8 ", "PawnHash": "spin default 2 ", "NullMove": "check default true",
          "Futility": "check default true", "Razor": "check default false", "Delta": "spin default 150 ",
          "OwnBook": "check default false", "EGBBCache": "spin default 3 ",
          "EGBBPath": "string default /tmp/tables/"})]:
    u = Uci(settings)
    out = u.ask("uci", until="uciok\n")
    t.check(re.match(r"id name ovra 3\.9#\nid author .+\n(option name .+\n)+uciok\n$", out),
            "uci: id lines, options, uciok and nothing else", out)
    for name, text in expect.items():
        t.check(f"option name {name} type {text}" in out, f"option {name}: {text} ({'file' if settings else 'none'})",
                out)
    for name in ["Ponder", "LMR", "Razor", "MTDF", "ABWindow", "FiveMen", "EGBBPath", "Clear Hash"]:
        t.check(f"option name {name} type " in out, f"option {name} listed", out)
    out = u.ask("isready")
    t.check(out == "readyok\n", "isready answers readyok", out)
    t.check(u.finish() == 0, "end of input ends the program with status 0")
    t.check("Chargement du rebel book" in u.stderr, "start-up messages go to standard error", u.stderr)

# --- setoption: the new values are the ones in force (the list shows them) -----------------------
u = Uci()
u.ask("uci", until="uciok\n")
out = u.ask("setoption name Hash value 16", "setoption name pawnhash value 8", "setoption name NullMove value true",
            "setoption name Delta value 120", "setoption name Clear Hash", "isready")
t.check(out == "readyok\n", "setoption answers nothing", out)
out = u.ask("uci", until="uciok\n")
for name, text in {"Hash": "spin default 16 ", "PawnHash": "spin default 8 ", "NullMove": "check default true",
                   "Delta": "spin default 120 "}.items():
    t.check(f"option name {name} type {text}" in out, f"setoption {name}: now {text}", out)
out = u.ask("setoption name Hash value 99999", "setoption name NullMove value maybe", "setoption name Nope value 1",
            "isready")
t.check(out.count("info string") == 3 and out.endswith("readyok\n"), "refused values and unknown options are told",
        out)
out = u.ask("uci", until="uciok\n")
t.check("option name Hash type spin default 16 " in out, "a refused value changes nothing", out)
t.check(u.finish() == 0, "status 0")

# --- positions: moves with castling, en passant and promotion reach the position of the FEN ------
# The same search from the position reached by the moves and from its FEN gives the same scores
# and lines at every depth; a move left out or played wrong would not. (The node counts may
# differ a little, and with them the selective depth: the search extends checks by the marks of
# the game's earlier moves.)
u = Uci()
u.ask("uci", "setoption name OwnBook value false", "isready")
for moves, fen in [
        ("fen 6k1/2p1P3/8/3P4/8/8/8/R3K2R w KQ - 0 1 moves e1g1 c7c5 d5c6 g8g7 e7e8q",
         "4Q3/6k1/2P5/8/8/8/8/R4RK1 b - - 0 3"),
        ("fen 6k1/2p1P3/8/3P4/8/8/8/R3K2R w KQ - 0 1 moves e1g1 c7c5 d5c6 g8g7 e7e8n",
         "4N3/6k1/2P5/8/8/8/8/R4RK1 b - - 0 3"),
        ("startpos moves g1f3 b8c6 g2g3 d7d5 f1g2 c8f5 e1g1 d8d7 d2d4 e8c8",
         "2kr1bnr/pppqpppp/2n5/3p1b2/3P4/5NP1/PPP1PPBP/RNBQ1RK1 w - - 1 6"),
        ("fen 4k3/8/8/8/1p6/8/P1P5/4K3 w - - 0 1 moves a2a4 b4a3 c2c4 a3a2 e1d2 a2a1r",
         "4k3/8/8/8/2P5/8/3K4/r7 w - - 0 4")]:
    first = u.bestmove("ucinewgame", f"position {moves}", "go depth 4")
    second = u.bestmove("ucinewgame", f"position fen {fen}", "go depth 4")
    t.check("info string" not in first, f"position {moves}: every move taken", first)
    t.check(searched(first) and searched(first) == searched(second), f"position {moves} is {fen}",
            first + "----\n" + second)
    t.check(best_of(first) == best_of(second), f"the same answer from both ({best_of(first)})", first + second)
out = u.bestmove("position startpos moves e2e4 e7e5 e1e2 e8e7 e2e3 a7a5 e3e5", "go depth 1")
t.check("info string illegal move e3e5" in out, "an illegal move is told and ends the list", out)
t.check(best_of(out)[0] and best_of(out)[0][1] in "123", f"White to move after a7a5 ({best_of(out)[0]})", out)
out = u.bestmove("position fen 8/8/8/8/8/8/8/8 w - - 0 1", "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
                 "go depth 3")
t.check("info string illegal position" in out, "a refused FEN is told", out)
t.check(best_of(out)[0] == "a1a8", "the next position is searched", out)
t.check(u.finish() == 0, "status 0")

# --- go: depth, mate scores, movetime, the answer with its ponder move, the final line -----------
u = Uci(rc(BOOK=0))
u.ask("uci", "isready")
for fen, score, best in [("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "mate 1", "a1a8"),
                         ("7k/8/6K1/8/8/8/8/R7 b - - 0 1", "mate -1", "h8g8"),
                         ("k7/8/1QK5/8/8/8/8/8 b - - 0 1", None, "0000")]:
    out = u.bestmove(f"position fen {fen}", "go depth 5")
    lines = searched(out)
    if score:
        t.check(lines and f" score {score} " in lines[-1], f"{fen}: {score}", out)
    t.check(best_of(out)[0] == best, f"{fen}: bestmove {best}", out)
out = u.bestmove("position startpos moves e2e4", "go depth 5")
depths = [int(d) for d in re.findall(r"^info depth (\d+) ", out, re.M)]
t.check(depths and max(depths) == 5 and depths == sorted(depths), f"go depth 5: iterations 1 to 5 ({depths})", out)
t.check(all(INFO.match(line) for line in out.splitlines() if line.startswith("info depth")), "info lines", out)
t.check(re.search(r"^info nodes \d+ nps \d+ time \d+ hashfull \d+ pv " + MOVE, out, re.M), "the final info line",
        out)
best, reply = best_of(out)
t.check(best and best[1] == "7" and (reply is None or reply[1] in "12"), f"bestmove {best} ponder {reply}", out)
out = u.bestmove("position startpos", "go nodes 20000")
final = re.search(r"^info nodes (\d+) ", out, re.M)
t.check(final and 20000 <= int(final.group(1)) < 40000, "go nodes 20000 stops at the first poll past it", out)
start = time.time()
out = u.bestmove("position startpos moves d2d4", "go movetime 700")
took = time.time() - start
spent = re.search(r"^info nodes \d+ nps \d+ time (\d+) ", out, re.M)
t.check(spent and int(spent.group(1)) <= 700, "go movetime 700: the search ends within the time", out)
t.check(took < 10, f"go movetime 700: answered ({took:.2f} s)", out)
t.check(best_of(out)[0] and best_of(out)[0][1] in "78", "a move for Black", out)
t.check(u.finish() == 0, "status 0")

# --- a game under a short clock: 3 s + 0.1 s a move, the clock kept as a client keeps it ---------
u = Uci(rc(BOOK=0))
u.ask("uci", "ucinewgame", "isready")
moves, clock, lowest = [], 3000, 3000
for n in range(16):
    start = time.time()
    position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
    out = u.bestmove(position, f"go wtime {clock} btime {clock} winc 100 binc 100")
    clock += 100 - int(1000 * (time.time() - start))
    lowest = min(lowest, clock)
    best = best_of(out)[0]
    if best in (None, "0000"):
        break
    moves.append(best)
t.check(len(moves) == 16, f"the game goes on ({' '.join(moves)})")
t.check(lowest > 0, f"the clock never runs out (lowest {lowest} ms)")
t.check(u.finish() == 0, "status 0")

# --- go infinite: isready answered during the search, stop answers at once --------------------
u = Uci(rc(BOOK=0))
u.ask("uci", "isready")
u.send("position startpos moves e2e4 e7e5")
u.send("go infinite")
out = u.read("info depth 3 ")
out = u.ask("isready")
t.check("bestmove" not in out, "isready during the search: readyok, no answer", out)
out = u.quiet_for(1.5)
t.check("bestmove" not in out and "info depth" in out, "the search goes on after readyok", out)
out = u.ask("isready")
t.check(out.endswith("readyok\n") and "bestmove" not in out, "a second readyok", out)
start = time.time()
out = u.bestmove("stop", timeout=10)
t.check(time.time() - start < 5 and BEST.search(out.splitlines()[-1]), "stop: the bestmove comes", out)
# A search that ends before "stop" (here at its depth limit) keeps its answer until then.
u.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1")
u.send("go infinite depth 3")
out = u.read("info nodes ", timeout=60)
out = u.quiet_for(1)
t.check("bestmove" not in out, "go infinite: no answer before stop, even once the search is done", out)
out = u.bestmove("stop", timeout=10)
t.check(best_of(out)[0] == "a1a8", "stop: the mating move", out)
out = u.ask("stop", "isready")
t.check(out == "readyok\n", "stop with no search answers nothing", out)
t.check(u.finish() == 0, "status 0")

# --- go ponder: ponderhit turns it into the timed search; stop ends it ---------------------------
u = Uci(rc(BOOK=0))
u.ask("uci", "isready")
u.send("position startpos moves e2e4 e7e5 g1f3")
u.send("go ponder wtime 5000 btime 5000 winc 0 binc 0")
out = u.read("info depth 2 ")
out = u.quiet_for(1)
t.check("bestmove" not in out, "go ponder: no answer while pondering", out)
out = u.bestmove("ponderhit", timeout=20)
t.check(best_of(out)[0] and best_of(out)[0][1] in "78", "ponderhit: the timed search answers", out)
u.send("go ponder depth 3 wtime 5000 btime 5000")
u.read("info nodes ")
out = u.quiet_for(1)
t.check("bestmove" not in out, "a pondering search done before ponderhit: no answer yet", out)
out = u.bestmove("ponderhit", timeout=10)
t.check(best_of(out)[0] and best_of(out)[0][1] in "78", "ponderhit after it: the answer at once", out)
u.send("position startpos moves e2e4 e7e5 g1f3")
u.send("go ponder wtime 5000 btime 5000")
u.read("info depth 2 ")
out = u.bestmove("stop", timeout=10)
t.check(BEST.search(out.splitlines()[-1]), "go ponder then stop: an answer", out)
# quit during a search ends the program.
u.send("go infinite")
u.read("info depth 2 ")
u.send("quit")
t.check(u.p.wait(timeout=30) == 0, "quit during a search: status 0")
u.finish()

# --- the book: OwnBook answers in the opening; a position out of the book is searched ------------
u = Uci()
u.ask("uci", "ucinewgame", "isready")
out = u.bestmove("position startpos", "go wtime 10000 btime 10000")
t.check("info string book move" in out and re.fullmatch(r"[a-h][12][a-h][34]", best_of(out)[0] or ""),
        f"OwnBook: a book move ({best_of(out)[0]})", out)
out = u.bestmove("setoption name OwnBook value false", "position startpos", "go depth 2")
t.check("book move" not in out and "info depth 2" in out, "OwnBook false: a search", out)
t.check(u.finish() == 0, "status 0")

# --- the end of input during a search ends the program -------------------------------------------
u = Uci(rc(BOOK=0))
u.ask("uci", "isready")
u.send("go infinite")
u.read("info depth 2 ")
t.check(u.finish(timeout=30) == 0, "end of input during go infinite: status 0")

# --- "-uci" is the same flag -------------------------------------------------------------------
u = Uci(flag="-uci")
out = u.ask("uci", until="uciok\n")
t.check(out.startswith("id name ovra"), "-uci starts the UCI loop", out)
t.check(u.finish() == 0, "status 0")

# --- every line of standard output is a UCI line -----------------------------------------------
stray = [line for text in transcripts for line in text.splitlines() if line and not UCI_LINE.match(line)]
t.check(not stray, "only UCI lines on standard output", "\n".join(stray[:20]))
malformed = [line for text in transcripts for line in text.splitlines()
             if (line.startswith("info depth") and not INFO.match(line))
             or (line.startswith("info nodes") and not FINAL.match(line))
             or (line.startswith("bestmove") and not BEST.match(line))]
t.check(not malformed, "info and bestmove lines in their form", "\n".join(malformed[:20]))

pondered = [line for text in transcripts for line in text.splitlines() if " ponder " in line]
t.check(pondered, "bestmove names the expected reply with ponder")

# --- the command line: bench, and anything else is refused -------------------------------------
wd = workdir(build)
p = subprocess.run([program(build), "bench", "2"], capture_output=True, text=True, cwd=wd, timeout=300)
last = p.stdout.strip().splitlines()[-1] if p.stdout.strip() else ""
t.check(p.returncode == 0 and re.fullmatch(r"bench \d+ nodes \d+ nps", last), f"ovra bench 2: {last!r}", p.stdout)
tool = subprocess.run([os.path.join(os.path.abspath(build), "bench"), "2"], capture_output=True, text=True,
                      timeout=300)
nodes = lambda text: re.findall(r"^(bench(?:-pruning)? \d+) nodes", text, re.M)  # noqa: E731
t.check(nodes(p.stdout) == nodes(tool.stdout) and nodes(tool.stdout),
        f"ovra bench and the bench tool count the same nodes ({nodes(p.stdout)})", p.stdout + tool.stdout)
for args in (["--ucii"], ["bench", "x"], ["bench", "2", "3"], ["--uci", "bench"]):
    p = subprocess.run([program(build)] + args, capture_output=True, text=True, cwd=wd, timeout=30, input="")
    t.check(p.returncode == 2 and "usage" in p.stderr and p.stdout == "", f"ovra {' '.join(args)}: usage", p.stderr)

t.finish()
