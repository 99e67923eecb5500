"""A short match of ovra as a UCI engine ("ovra --uci") under a real UCI client: XBoard with
-fUCI, which runs ovra through PolyGlot, against Fairy-Max at 10 s + 0.1 s a move, from opening
lines, played and read by the match tool (tools/match.py).

Every game must end by the rules (mate, stalemate, a draw rule, resignation, adjudication of a
long game): no illegal move, no time forfeit, no crash or hang. PolyGlot's log of the UCI lines
shows what ovra said: every "info" and "bestmove" line in its form, and no complaint of
PolyGlot. Environment: OVRA_MATCH_GAMES (default 2), OVRA_MATCH_TC (XBoard -tc, default 0:10),
OVRA_MATCH_INC (default 0.1) and OVRA_MATCH_MAX_MOVES (default 80) allow a longer run by hand;
tools/match.py --uci runs the long matches.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Failures, require_programs  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import match  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

GAMES = int(os.environ.get("OVRA_MATCH_GAMES", "2"))
TC = os.environ.get("OVRA_MATCH_TC", "0:10")
INC = os.environ.get("OVRA_MATCH_INC", "0.1")
MAX_MOVES = int(os.environ.get("OVRA_MATCH_MAX_MOVES", "80"))

require_programs(["xboard", "fairymax", "xvfb-run", "polyglot"],
                 "sudo apt-get install xboard fairymax xvfb xauth polyglot")

wd = tempfile.mkdtemp(prefix="ovra-e2e-uci-match-")
base_s = (lambda m, s=0: int(m) * 60 + int(s))(*TC.split(":"))
limit = GAMES * (2 * (base_s + MAX_MOVES * float(INC)) + 60) + 60

games, xb_out, _, hung = match.run_match(build, "fairymax", GAMES, TC, 40, INC, 8, 1, workdir=wd,
                                          max_moves=MAX_MOVES, timeout=limit, uci=True)
t.check(not hung, f"the match ends within {limit:.0f} s", xb_out[-2000:])
t.check(len(games) == GAMES, f"{GAMES} games saved (found {len(games)})", xb_out[-2000:])

score = {"win": 0, "draw": 0, "loss": 0}
for i, g in enumerate(games, 1):
    t.check("ovra" in (g.white + g.black).lower(), f"game {i}: ovra plays ({g.white} - {g.black})")
    t.check(g.result in ("1-0", "0-1", "1/2-1/2"), f"game {i}: finished ({g.result})")
    t.check(not g.incidents, f"game {i}: ended by the rules ({g.reason!r})", "\n".join(g.incidents))
    s = g.ovra_score()
    score["win" if s == 1.0 else "draw" if s == 0.5 else "loss"] += 1
    print(f"game {i}: {g.white} - {g.black} {g.result} {{{g.reason}}}")

# PolyGlot's log: "<seconds> Engine->Adapter: <line>" for every line of ovra, its own remarks,
# and the lines it sends ovra.
path = os.path.join(wd, "polyglot.log")
log = open(path, errors="replace").read() if os.path.exists(path) else ""
said = re.findall(r"^[\d.]+ Engine->Adapter: (.*)$", log, re.M)
sent = re.findall(r"^[\d.]+ Adapter->Engine: (.*)$", log, re.M)
t.check(said and sent, "PolyGlot's log holds the UCI lines", log[-2000:])
for word in ["uci", "isready", "ucinewgame", "position", "go"]:
    t.check(any(line.split()[0] == word for line in sent if line.split()), f"PolyGlot sent {word}")
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
forms = {"info depth": rf"info depth \d+ seldepth \d+ score (cp|mate) -?\d+( lowerbound| upperbound)? nodes \d+ "
                       rf"nps \d+ time \d+ hashfull \d+( pv( {MOVE})+)?",
         "info nodes": rf"info nodes \d+ nps \d+ time \d+ hashfull \d+( pv( {MOVE})+)?",
         "bestmove": rf"bestmove {MOVE}( ponder {MOVE})?"}
for start, form in forms.items():
    lines = [line for line in said if line.startswith(start)]
    bad = [line for line in lines if not re.fullmatch(form, line.rstrip())]
    t.check(lines and not bad, f"ovra's {start} lines ({len(lines)}) in their form", "\n".join(bad[:20]))
gos = [line for line in sent if line.startswith("go")]
answers = [line for line in said if line.startswith("bestmove")]
t.check(len(answers) == len(gos), f"a bestmove for every go ({len(answers)} of {len(gos)})")
complaints = [line for line in log.splitlines()
              if re.search(r"POLYGLOT.*(illegal|unknown|error|not a legal)", line, re.I)]
t.check(not complaints, "PolyGlot has no complaint", "\n".join(complaints[:20]))
reports = [line for line in (log + xb_out).splitlines() if "Sanitizer" in line or "runtime error" in line]
t.check(not reports, "no sanitizer report", "\n".join(reports[:20]))

print(f"ovra --uci through PolyGlot against Fairy-Max, {GAMES} games at {TC} min + {INC} s, at most {MAX_MOVES} "
      f"moves: +{score['win']} ={score['draw']} -{score['loss']}")
if t.failed:
    print(f"files kept in {wd}")
else:
    shutil.rmtree(wd, ignore_errors=True)
t.finish()
