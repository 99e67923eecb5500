#!/usr/bin/env python3
"""Bitbases in play: ovra with EGBB=1 and the build's tables converts won endgames against
Fairy-Max under the real XBoard interface: King and Queen, King and Rook, and a won King and
Pawn against King, each from a FEN position with ovra on the winning side as White and then
as Black. Every game must be won by ovra; the moves each win took are printed."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Failures, require_programs  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import match  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()
progs = require_programs(["xboard", "fairymax", "xvfb-run"], "sudo apt-get install xboard fairymax xvfb xauth")

# Game 1, 3, 5: ovra (first engine) is White; 2, 4, 6: Black. Each position is won for ovra.
POSITIONS = [
    ("KQK", "8/8/8/4k3/8/8/8/3QK3 w - - 0 1"),
    ("KQK", "3qk3/8/8/8/4K3/8/8/8 b - - 0 1"),
    ("KRK", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"),
    ("KRK", "r3k3/8/8/8/4K3/8/8/8 b - - 0 1"),
    ("KPK", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"),
    ("KPK", "8/8/8/8/4p3/4k3/8/4K3 b - - 0 1"),
]
RC = ("HASH=16\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=1\nMTDF=0\nABWINDOW=100\nFUTILITY=0\nRAZOR=0\n"
      "DELTA=0\nLMR=0\nEGBB=1\nEGBBCACHE=8\nEGBBPATH=./egbb/\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-1000\nBOOK=0\n")

wd = tempfile.mkdtemp(prefix="ovra-e2e-egbb-match-")
shutil.copy2(os.path.join(build, "ovra"), wd)
for f in os.listdir(build):
    if f.endswith(".bin"):
        shutil.copy2(os.path.join(build, f), wd)
shutil.copytree(os.path.join(build, "egbb"), os.path.join(wd, "egbb"))
with open(os.path.join(wd, "ovra.rc"), "w") as f:
    f.write(RC)
fens = os.path.join(wd, "positions.fen")
with open(fens, "w") as f:
    f.write("".join(fen + "\n" for _, fen in POSITIONS))
pgn, debug = os.path.join(wd, "match.pgn"), os.path.join(wd, "xboard.debug")

cmd = [progs["xvfb-run"], "-a", progs["xboard"], "-noGUI", "-matchMode", "true",
       "-matchGames", str(len(POSITIONS)), "-loadPositionFile", fens, "-loadPositionIndex", "-1",
       "-popupExitMessage", "false", "-soundProgram", "", "-autoCallFlag", "true",
       "-fcp", "./ovra", "-fd", wd, "-firstProtocolVersion", "1", "-scp", progs["fairymax"],
       "-tc", "0:40", "-mps", "40", "-inc", "-1", "-adjudicateDrawMoves", "100",
       "-saveGameFile", pgn, "-debug", "-nameOfDebugFile", debug]
p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=wd, start_new_session=True)
try:
    out, _ = p.communicate(timeout=900)
    hung = False
except subprocess.TimeoutExpired:
    os.killpg(p.pid, signal.SIGKILL)
    out, _ = p.communicate()
    hung = True
t.check(not hung, "the games end within 900 s", out.decode(errors="replace")[-2000:])

games = match.read_pgn(pgn)
text = open(pgn, errors="replace").read() if os.path.exists(pgn) else ""


def plies(game_text):
    """Half-moves of a game's move text (headers, comments, move numbers and result left out)."""
    body = re.sub(r"\{[^}]*\}", " ", re.sub(r"^\[.*\]$", " ", game_text, flags=re.M))
    return len([w for w in body.split() if not re.fullmatch(r"\d+\.(\.\.)?|1-0|0-1|1/2-1/2|\*", w)])


moves_of = [plies(g) for g in re.split(r"\n(?=\[Event )", "\n" + text)[1:]]
t.check(len(games) == len(POSITIONS), f"{len(POSITIONS)} games saved (found {len(games)})", text[-2000:])
for i, (g, (name, fen)) in enumerate(zip(games, POSITIONS), 1):
    ovra_white = i % 2 == 1
    t.check(g.ovra_white == ovra_white, f"game {i}: ovra plays {'White' if ovra_white else 'Black'}")
    t.check(g.ovra_score() == 1.0, f"game {i} ({name}, {fen}): ovra wins ({g.result} {{{g.reason}}})", text)
    n = moves_of[i - 1] if i - 1 < len(moves_of) else 0
    print(f"game {i}: {name}, ovra {'White' if ovra_white else 'Black'}: {g.result} after {n} half-moves "
          f"({(n + 1) // 2} of ovra's) {{{g.reason}}}")
if t.failed:
    print(f"games and logs kept in {wd}")
else:
    shutil.rmtree(wd, ignore_errors=True)
t.finish()
