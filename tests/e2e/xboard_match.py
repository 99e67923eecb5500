"""A short match under the real XBoard interface: ovra (protocol 1) against Fairy-Max, from
opening lines, played and read by the match tool (tools/match.py).

Every game must end by the rules (mate, stalemate, a draw rule, resignation): no illegal
move, no time forfeit, no false claim, no crash or hang of ovra, no unknown command from the
interface. Environment: OVRA_MATCH_GAMES (default 4), OVRA_MATCH_TC (XBoard -tc, default
0:20, which XBoard sends as "level 40 0:20 0"), OVRA_MATCH_MPS (moves per control, default
40) and OVRA_MATCH_MAX_MOVES (default 40) allow a longer run by hand; tools/match.py itself
runs the long matches.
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

GAMES = int(os.environ.get("OVRA_MATCH_GAMES", "4"))
TC = os.environ.get("OVRA_MATCH_TC", "0:20")
MPS = os.environ.get("OVRA_MATCH_MPS", "40")
# A game is capped by XBoard's draw adjudication after this many moves, so that the
# whole match fits its time; such a game counts as played out, not as a fault.
MAX_MOVES = int(os.environ.get("OVRA_MATCH_MAX_MOVES", "40"))

require_programs(["xboard", "fairymax", "xvfb-run"], "sudo apt-get install xboard fairymax xvfb xauth")

# The match tool copies the program and its data files into the folder.
wd = tempfile.mkdtemp(prefix="ovra-e2e-match-")

# Each side has its base time per MPS moves; a game of MAX_MOVES moves needs at most the
# bases of ceil(MAX_MOVES / MPS) controls per side, and XBoard's own pauses come on top.
base_s = (lambda m, s=0: int(m) * 60 + int(s))(*TC.split(":"))
controls = -(-MAX_MOVES // int(MPS))
limit = GAMES * (2 * controls * base_s + 30) + 60

games, xb_out, _, hung = match.run_match(build, "fairymax", GAMES, TC, MPS, -1, 8, 1, workdir=wd,
                                          max_moves=MAX_MOVES, timeout=limit)
t.check(not hung, f"the match ends within {limit} s", xb_out[-2000:])
t.check(len(games) == GAMES, f"{GAMES} games saved (found {len(games)})", xb_out[-2000:])
log = open(os.path.join(wd, "xboard.debug"), errors="replace").read() if os.path.exists(
    os.path.join(wd, "xboard.debug")) else ""

score = {"win": 0, "draw": 0, "loss": 0}
for i, g in enumerate(games, 1):
    t.check("ovra" in (g.white + g.black).lower(), f"game {i}: ovra plays ({g.white} - {g.black})")
    t.check(g.result in ("1-0", "0-1", "1/2-1/2"), f"game {i}: finished ({g.result})")
    t.check(not g.incidents, f"game {i}: ended by the rules ({g.reason!r})", "\n".join(g.incidents))
    s = g.ovra_score()
    score["win" if s == 1.0 else "draw" if s == 0.5 else "loss"] += 1
    print(f"game {i}: {g.white} - {g.black} {g.result} {{{g.reason}}}")

# The debug log: what ovra said and what XBoard made of it. XBoard names the first engine
# "first" in its log.
ours = [line for line in log.splitlines() if re.match(r"\d+ <first : ", line)]
said = [re.sub(r"^\d+ <first : ", "", line) for line in ours]
t.check(len(said) > 0, "the debug log holds ovra's output", log[-2000:])
unknown = [s for s in said if s.startswith("Error")]
t.check(not unknown, "ovra knows every command XBoard sent", "\n".join(unknown[:20]))
refused = [s for s in said if s.startswith("Illegal move")]
t.check(not refused, "ovra accepted every move XBoard sent", "\n".join(refused[:20]))
glued = [s for s in said if re.search(r"\S\s*move [a-h][1-8][a-h][1-8]", s)
         and not re.match(r"(Anticiped|Ponder) move ", s)]
t.check(not glued, "every move line stands alone", "\n".join(glued[:20]))
spurious = [s for s in said if (s.startswith("White") or s.startswith("Black") or "Draw" in s)
            and not re.match(r"(1-0|0-1|1/2-1/2) \{", s)]
t.check(not spurious, "no line that XBoard could take for a result claim", "\n".join(spurious[:20]))
# A sanitizer build reports on standard error, which XBoard logs or passes on.
reports = [line for line in (log + xb_out).splitlines() if "Sanitizer" in line or "runtime error" in line]
t.check(not reports, "no sanitizer report", "\n".join(reports[:20]))
troubles = [line for line in log.splitlines()
            if re.search(r"first.*(exited|died|terminated|crash)|Illegal move.*first|first.*illegal", line, re.I)]
t.check(not troubles, "XBoard reports no trouble with ovra", "\n".join(troubles[:20]))

print(f"ovra against Fairy-Max, {GAMES} games at {MPS} moves in {TC} min, at most {MAX_MOVES} moves: "
      f"+{score['win']} ={score['draw']} -{score['loss']}")
if t.failed:
    print(f"files kept in {wd}")
else:
    shutil.rmtree(wd, ignore_errors=True)
t.finish()
