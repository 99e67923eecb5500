#!/usr/bin/env python3
"""Plays ovra against another engine under the real XBoard interface and reports the match.

ovra runs as a protocol-1 engine in a folder of its own (a copy of the program and the data
files of the build folder, so that a rebuild does not disturb a running match); the opponent
is a Debian engine (fairymax, hoichess, phalanx, gnuchess) or any XBoard engine command.
Games start from opening lines of the main book source, each line played twice with the
colours reversed. At the end the tool prints wins, draws and losses of ovra, the Elo
difference with its 95 % error, and every incident it finds in XBoard's PGN and debug log:
a time forfeit, an illegal move, a false claim, a crash or an engine that went silent, a
clock that went below zero, an error line of ovra.

    tools/match.py --games 20 --tc 0:10 --inc 0.1              # 10 s + 0.1 s a move
    tools/match.py --games 20 --tc 1 --inc 0                   # 1 minute for the game
    tools/match.py --games 20 --tc 0:20 --mps 40               # 40 moves in 20 s
    tools/match.py --games 20 --tc 1 --mps 40 --times 1        # 40 moves in 60 s, with
                                                               # ovra's move times of game 1
    tools/match.py --games 20 --tc 0:10 --inc 0.1 --uci        # ovra --uci, through PolyGlot

Settings against settings: --rival FILE makes the opponent this build's ovra with the
settings FILE (in a folder of its own, named "rival" in the games); --rival-build FOLDER takes
the rival's program and data files from another build folder, to pit two versions of ovra.
With --sprt ELO0,ELO1 the match is played in rounds of --round games and stops as soon as
a sequential probability ratio test (5 % errors each way) decides between "ovra is ELO0
better" and "ELO1 better"; --games is then the most it plays:

    tools/match.py --rc a.rc --rival b.rc --sprt 0,20 --games 400 --tc 0:10 --inc 0.1
    tools/match.py --rival data/ovra.rc --rival-build build-base --sprt 0,20 --games 100 \
        --tc 0:10 --inc 0.1                                    # this build against another

The exit status is 0 when no incident befell ovra and every game was played, 1 otherwise.
"""
import argparse
import glob
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile

ENGINES = {
    "fairymax": "/usr/games/fairymax",
    "hoichess": "/usr/games/hoichess --xboard",
    "phalanx": "/usr/games/phalanx",
    "gnuchess": "/usr/games/gnuchess --xboard",
}
XBOARD = "/usr/games/xboard"
POLYGLOT = shutil.which("polyglot") or "/usr/games/polyglot"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# --- Opening lines ------------------------------------------------------------------------

def opening_lines(source, count, plies, seed):
    """count different lines of the book source, each cut to its first plies moves, chosen
    at random (with the seed) among the lines that long."""
    cut = set()
    with open(source) as f:
        for line in f:
            words = [w for w in line.split("#", 1)[0].split() if not re.fullmatch(r"\d+\.+", w)]
            if len(words) >= plies:
                cut.add(tuple(words[:plies]))
    lines = sorted(cut)
    random.Random(seed).shuffle(lines)
    if len(lines) < count:
        raise SystemExit(f"{source}: only {len(lines)} different lines of {plies} half-moves")
    return lines[:count]


def write_pgn(lines, path):
    with open(path, "w") as f:
        for i, moves in enumerate(lines, 1):
            text = " ".join((f"{n // 2 + 1}. " if n % 2 == 0 else "") + m for n, m in enumerate(moves))
            f.write(f'[Event "opening {i}"]\n[Result "*"]\n\n{text} *\n\n')


# --- Reading the games --------------------------------------------------------------------

class Game:
    def __init__(self, white, black, result, reason):
        self.white, self.black, self.result, self.reason = white, black, result, reason
        self.ovra_white = "ovra" in white.lower()
        self.move_times = []   # (move number, seconds, ovra's clock before the move) of ovra
        self.incidents = []

    def ovra_score(self):
        if self.result == "1/2-1/2":
            return 0.5
        if self.result in ("1-0", "0-1"):
            return 1.0 if (self.result == "1-0") == self.ovra_white else 0.0
        return None


def read_pgn(path):
    text = open(path, errors="replace").read() if os.path.exists(path) else ""
    games = []
    for m in re.finditer(r'\[White "([^"]*)"\]\s*\[Black "([^"]*)"\].*?\[Result "([^"]*)"\](.*?)(?=\n\[Event |\Z)',
                         text, re.S):
        white, black, result, moves = m.groups()
        reasons = re.findall(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", moves.strip())
        games.append(Game(white, black, result, reasons[0] if reasons else ""))
    return games


LOG_LINE = re.compile(r"^(\d+) ([<>])(first|second)\s*: ?(.*)$")
# Protocol 2 (PolyGlot) gets "usermove e2e4", which XBoard's log cuts in two on one line.
MOVE_SENT = re.compile(r"^(?:usermove (?:\d+ >(?:first|second)\s*: )?)?([a-h][1-8][a-h][1-8][nbrqNBRQ]?|go)$")


def read_debug_log(path):
    """XBoard's debug log cut into games: for each, the lines from and to the engines as
    (milliseconds, direction, engine, text), and XBoard's own lines (None, "!", "xboard",
    text). A game runs from a "new" sent to ovra to the next one (the last lines of a game
    come after XBoard has declared its result); stretches without a move are no game."""
    games, current = [], []

    def close():
        if any(d == "<" and text.startswith("move ") or d == ">" and MOVE_SENT.match(text)
               for _, d, who, text in current if who == "first"):
            games.append(current)

    if not os.path.exists(path):
        return games
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        m = LOG_LINE.match(line)
        entry = (int(m.group(1)), m.group(2), m.group(3), m.group(4)) if m else (None, "!", "xboard", line)
        if entry[1:] == (">", "first", "new"):
            close()
            current = []
        current.append(entry)
    close()
    return games


def move_times(log):
    """ovra's moves of one game: (the move's number in the game, seconds from the line that
    gave ovra the move to its answer, ovra's clock in seconds before the move)."""
    times, started, clock, plies = [], None, None, 0
    for cs, direction, who, text in log:
        if who != "first":
            continue
        if direction == ">":
            if text.startswith("time "):
                clock = int(text.split()[1]) / 100
            elif MOVE_SENT.match(text):
                if text != "go":
                    plies += 1
                started = cs
        elif text.startswith("move "):
            if started is not None:
                times.append((plies // 2 + 1, (cs - started) / 1000, clock))
            started = None
            plies += 1
    return times


# --- Incidents ----------------------------------------------------------------------------

FORFEIT = re.compile(r"on time|time forfeit|flag fell|forfeits? on time", re.I)
ILLEGAL = re.compile(r"illegal|invalid move", re.I)
FALSE_CLAIM = re.compile(r"false|bad claim|incorrect", re.I)
CRASH = re.compile(r"exit|crash|terminat|disconnect|died|unexpectedly|stall|does not respond|hang", re.I)
LAWFUL = re.compile(r"mate|[Rr]esign|repetition|fifty|50[- ]move|[Ii]nsufficient|[Ss]talemate|[Dd]raw|"
                    r"moves? rule|adjudication", re.S)


def game_incidents(game, log):
    found = []
    ovra_lost = game.ovra_score() == 0.0
    who = "ovra" if ovra_lost else "the opponent"
    reason = game.reason
    if FORFEIT.search(reason):
        found.append(f"time forfeit by {who}: {reason}")
    elif ILLEGAL.search(reason):
        found.append(f"illegal move ({who} lost): {reason}")
    elif FALSE_CLAIM.search(reason):
        found.append(f"false claim ({who} lost): {reason}")
    elif CRASH.search(reason):
        found.append(f"crash or silence ({who} lost): {reason}")
    elif game.result not in ("1-0", "0-1", "1/2-1/2"):
        found.append(f"game not finished: {game.result} {{{reason}}}")
    elif not LAWFUL.search(reason):
        found.append(f"unexplained end: {game.result} {{{reason}}}")
    said = [text for _, d, w, text in log if w == "first" and d == "<"]
    for text in said:
        if text.startswith("Illegal move") or text.startswith("Error"):
            found.append(f"ovra said: {text}")
        if "Sanitizer" in text or "runtime error" in text:
            found.append(f"ovra reported: {text}")
    for _, d, w, text in log:
        if d == ">" and w == "first" and re.match(r"time -\d", text):
            found.append(f"ovra's clock below zero: {text}")
        if w == "xboard" and re.search(r"first.*(exited|died|terminated|crash)|Illegal move.*first", text, re.I):
            found.append(f"XBoard: {text}")
    return found


# --- Statistics ---------------------------------------------------------------------------

def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def elo_with_error(scores):
    """The Elo difference of the mean score and the half-width of its 95 % interval (0 when
    every game had the same result: elo_text then gives a bound instead)."""
    n = len(scores)
    if n == 0:
        return 0.0, float("inf")
    mean = sum(scores) / n
    deviation = math.sqrt(sum((s - mean) ** 2 for s in scores) / n)
    margin = 1.96 * deviation / math.sqrt(n)
    low, high = elo(mean - margin), elo(mean + margin)
    return elo(mean), (high - low) / 2


def elo_text(scores):
    """The Elo difference with its 95 % error; when every game was won (or lost) the scores
    vary not at all and give no error, so the text is the bound that the binomial test puts
    on the score instead: ovra wins every game of n with probability p^n, which stays above
    5 % only for p above 0.05^(1/n)."""
    n = len(scores)
    if n and all(s == scores[0] for s in scores) and scores[0] in (0.0, 1.0):
        bound = elo(0.05 ** (1 / n))
        if scores[0] == 1.0:
            return f"Elo above {bound:+.0f} (95 %, {n} of {n} won)"
        return f"Elo below {-bound:+.0f} (95 %, {n} of {n} lost)"
    diff, error = elo_with_error(scores)
    return f"Elo {round(diff):+d} +/- {error:.0f} (95 %)"


def program_name():
    return os.path.basename(sys.argv[0]) or "match.py"


def need_ovra(build):
    """Ends the tool with one line when the build folder holds no ovra program."""
    if not os.path.isdir(build):
        raise SystemExit(f"{program_name()}: no folder {build} (give the build folder with --build)")
    if not os.access(os.path.join(build, "ovra"), os.X_OK):
        raise SystemExit(f"{program_name()}: no ovra program in {build} (build it with cmake -S . -B build && "
                         f"cmake --build build, or give the build folder with --build)")


def need_programs(*paths):
    """Ends the tool with one line when XBoard or the opponent's program is missing."""
    for path, package in paths:
        if not os.access(path, os.X_OK):
            hint = f" (apt-get install {package})" if package else ""
            raise SystemExit(f"{program_name()}: {path} not found{hint}")


# A sequential test stops when the log-likelihood ratio leaves these bounds: 5 % chance of
# accepting ELO1 when ELO0 holds, and the other way round.
SPRT_ERROR = 0.05


def sprt_llr(wins, draws, losses, elo0, elo1):
    """The log-likelihood ratio of "ovra is elo1 stronger" against "elo0 stronger" for the
    results so far, in the normal approximation of the game scores."""
    n = wins + draws + losses
    if n == 0:
        return 0.0
    mean = (wins + draws / 2) / n
    variance = (wins * (1 - mean) ** 2 + draws * (0.5 - mean) ** 2 + losses * mean ** 2) / n
    if variance == 0:
        return 0.0
    s0, s1 = (1 / (1 + 10 ** (-e / 400)) for e in (elo0, elo1))
    return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance)


def sprt_bounds():
    return math.log(SPRT_ERROR / (1 - SPRT_ERROR)), math.log((1 - SPRT_ERROR) / SPRT_ERROR)


# --- The match ----------------------------------------------------------------------------

def engine_folder(build, workdir=None, rc=None):
    """A folder (workdir, or a new temporary one) holding a copy of ovra and the data files of
    the build folder (books and the bitbases of egbb/), and an ovra.rc: the given one, the
    build folder's (the shipped settings) when none is given, no file at all for "none"."""
    need_ovra(build)
    if rc and rc != "none" and not os.path.isfile(rc):
        raise SystemExit(f"{program_name()}: no settings file {rc}")
    wd = workdir or tempfile.mkdtemp(prefix="ovra-match-")
    os.makedirs(wd, exist_ok=True)
    shutil.copy2(os.path.join(build, "ovra"), os.path.join(wd, "ovra"))
    for f in glob.glob(os.path.join(build, "*.bin")):
        shutil.copy2(f, os.path.join(wd, os.path.basename(f)))
    tables = os.path.join(build, "egbb")
    if os.path.isdir(tables):
        shutil.copytree(tables, os.path.join(wd, "egbb"), dirs_exist_ok=True)
    shipped = os.path.join(build, "ovra.rc")
    if rc is None and os.path.exists(shipped):
        rc = shipped
    if rc and rc != "none":
        shutil.copy2(rc, os.path.join(wd, "ovra.rc"))
    return wd


def rival_folder(build, rc):
    """The opponent of a settings match: this build's ovra with the settings rc, in a folder
    of its own; the program is copied as "rival" so that the games name the two apart."""
    wd = engine_folder(build, None, rc)
    os.rename(os.path.join(wd, "ovra"), os.path.join(wd, "rival"))
    return wd


def uci_options(wd):
    """XBoard's options that run ovra as a UCI engine ("ovra --uci") through PolyGlot, which
    keeps its log of the UCI lines in wd/polyglot.log."""
    log = os.path.join(wd, "polyglot.log")
    return ["-fUCI", "-adapterCommand", f'{POLYGLOT} -noini -log true -lf "{log}" -ec "%fcp" -ed "%fd"']


def play_xboard(wd, engine, games, tc, mps, inc, lines, fcp="./ovra", max_moves=0, timeout=None, extra=(),
                uci=False):
    """Runs one XBoard match in folder wd (ovra started there as fcp, or as a UCI engine through
    PolyGlot) from the opening lines, and reads its games; returns (games with their incidents
    and move times, XBoard's output, whether it had to be stopped). The openings, XBoard's PGN
    and its debug log are files of wd."""
    openings = os.path.join(wd, "openings.pgn")
    write_pgn(lines, openings)
    pgn, debug = os.path.join(wd, "match.pgn"), os.path.join(wd, "xboard.debug")
    for f in (pgn, debug, os.path.join(wd, "polyglot.log")):
        if os.path.exists(f):
            os.remove(f)

    xvfb = shutil.which("xvfb-run")
    cmd = ([xvfb, "-a"] if xvfb and not os.environ.get("DISPLAY") else []) + [
        XBOARD, "-noGUI", "-matchMode", "true", "-matchGames", str(games),
        "-loadGameFile", openings, "-loadGameIndex", "-2",
        "-popupExitMessage", "false", "-soundProgram", "", "-autoCallFlag", "true",
        "-fcp", fcp, "-fd", wd, "-firstProtocolVersion", "1",
        "-scp", ENGINES.get(engine, engine),
        "-tc", tc, "-mps", str(mps), "-inc", str(inc),
        "-saveGameFile", pgn, "-debug", "-nameOfDebugFile", debug,
        # Settings saved by an earlier run (in ~/.xboardrc) must not steer this one, nor this
        # one's options the next.
        "-adjudicateDrawMoves", str(max_moves), "-saveSettingsOnExit", "false"]
    if uci:
        # PolyGlot speaks the second protocol version to XBoard.
        cmd[cmd.index(fcp)] = fcp + " --uci"
        cmd[cmd.index("-firstProtocolVersion") + 1] = "2"
        cmd += uci_options(wd)
    cmd += list(extra)
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=wd, start_new_session=True)
    try:
        raw, _ = p.communicate(timeout=timeout)
        hung = False
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        raw, _ = p.communicate()
        hung = True
    output = raw.decode(errors="replace")

    played = read_pgn(pgn)
    logs = read_debug_log(debug)
    for i, game in enumerate(played):
        log = logs[i] if i < len(logs) else []
        game.incidents = game_incidents(game, log)
        game.move_times = move_times(log)
    if hung:
        output += f"\nthe match did not end within {timeout} s and was stopped\n"
    return played, output, hung


def run_match(build, engine, games, tc, mps, inc, plies, seed, workdir=None, rc=None, max_moves=0,
              timeout=None, extra=(), uci=False):
    """Runs XBoard; returns (games with their incidents and move times, XBoard's output, folder)."""
    wd = engine_folder(build, workdir, rc)
    lines = opening_lines(os.path.join(ROOT, "data", "mainbook.txt"), (games + 1) // 2, plies, seed)
    played, output, hung = play_xboard(wd, engine, games, tc, mps, inc, lines, max_moves=max_moves,
                                       timeout=timeout, extra=extra, uci=uci)
    return played, output, wd, hung


def control_sums(times, mps):
    """ovra's spending per time control: (first move, last move, seconds, moves). Moves of
    the opening line that XBoard played in count in the game's numbering, not here."""
    sums = {}
    for number, seconds, _ in times:
        key = (number - 1) // mps if mps else 0
        first, last, total, count = sums.get(key, (number, number, 0.0, 0))
        sums[key] = (min(first, number), max(last, number), total + seconds, count + 1)
    return [sums[k] for k in sorted(sums)]


def tally(games):
    """ovra's scores in the games that have a result, and its wins, draws and losses."""
    scores = [g.ovra_score() for g in games if g.ovra_score() is not None]
    return scores, scores.count(1.0), scores.count(0.5), scores.count(0.0)


def game_lines(name, g):
    """A game's line (result, ovra's searched moves and its longest) and one per incident."""
    spent = [t for _, t, _ in g.move_times]
    lines = [f"{name}: {g.white} - {g.black} {g.result} {{{g.reason}}}; ovra {len(spent)} searched moves, "
             f"longest {max(spent, default=0):.2f} s"]
    return lines + [f"  INCIDENT {incident}" for incident in g.incidents]


def report(played, games_wanted, mps, times_of, out=sys.stdout):
    scores, wins, draws, losses = tally(played)
    for i, g in enumerate(played, 1):
        print("\n".join(game_lines(f"game {i}", g)), file=out)
    print(f"games {len(played)} of {games_wanted}: ovra +{wins} ={draws} -{losses}, "
          f"score {sum(scores):.1f}/{len(scores)}, {elo_text(scores)}", file=out)
    incidents = [(i, x) for i, g in enumerate(played, 1) for x in g.incidents]
    print(f"incidents: {len(incidents)}", file=out)
    for i, x in incidents:
        print(f"  game {i}: {x}", file=out)
    for i in times_of:
        if not 1 <= i <= len(played):
            continue
        g = played[i - 1]
        print(f"ovra's moves in game {i} ({g.white} - {g.black}): move, seconds, clock before", file=out)
        for number, seconds, clock in g.move_times:
            print(f"  {number:3d} {seconds:6.2f} {'' if clock is None else f'{clock:7.2f}'}", file=out)
        for first, last, total, count in control_sums(g.move_times, mps):
            print(f"  moves {first}-{last}: {total:.1f} s over {count} moves", file=out)
    return len(incidents)


def sequential_match(args, opponent, control, extra):
    """The match in rounds of args.round games, each opening played twice in a round, until
    the sequential test decides or args.games were played; prints the test after each round."""
    elo0, elo1 = (float(x) for x in args.sprt.split(","))
    low, high = sprt_bounds()
    rounds = max(2, args.round // 2 * 2)
    wd = engine_folder(args.build, args.dir, args.rc)
    lines = opening_lines(os.path.join(ROOT, "data", "mainbook.txt"), (args.games + 1) // 2, args.plies, args.seed)
    print(f"ovra against {opponent} at {control}, XBoard folder {wd}")
    print(f"sequential test: ovra {elo0:+g} against {elo1:+g} Elo, stops outside [{low:.2f}, {high:.2f}]")
    played, output, hung, llr, short = [], "", False, 0.0, False
    while len(played) < args.games and not hung and not short:
        n = min(rounds, args.games - len(played))
        first = len(played) // 2
        games, output, hung = play_xboard(wd, args.engine, n, args.tc, args.mps, args.inc,
                                          lines[first:first + (n + 1) // 2], max_moves=args.max_moves,
                                          timeout=args.timeout, extra=extra, uci=args.uci)
        played += games
        _, wins, draws, losses = tally(played)
        llr = sprt_llr(wins, draws, losses, elo0, elo1)
        print(f"after {len(played)} games: +{wins} ={draws} -{losses}, LLR {llr:+.2f}", flush=True)
        short = len(games) < n
        if llr <= low or llr >= high:
            break
    if llr >= high:
        print(f"sequential test: ovra is {elo1:+g} Elo stronger, not {elo0:+g}")
    elif llr <= low:
        print(f"sequential test: ovra is {elo0:+g} Elo stronger, not {elo1:+g}")
    else:
        print("sequential test: undecided")
    return played, output, wd, hung or short


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="folder of ovra and its data files")
    ap.add_argument("--engine", default="fairymax", help="fairymax, hoichess, phalanx, gnuchess or a command")
    ap.add_argument("--games", type=int, default=20)
    ap.add_argument("--tc", default="1", help="XBoard -tc: base time, minutes or minutes:seconds")
    ap.add_argument("--mps", type=int, default=40, help="moves per control (ignored with --inc)")
    ap.add_argument("--inc", default="-1", help="increment in seconds; -1 for a moves-per-control clock")
    ap.add_argument("--plies", type=int, default=8, help="half-moves of each opening line")
    ap.add_argument("--seed", type=int, default=1, help="choice of opening lines")
    ap.add_argument("--rc", help="an ovra.rc to play with (default: the build folder's, the shipped "
                    "settings; none: no file, the built-in settings)")
    ap.add_argument("--max-moves", type=int, default=0, help="adjudicate a draw after this many moves")
    ap.add_argument("--dir", help="working folder (default: a new temporary one, kept)")
    ap.add_argument("--times", type=int, action="append", default=[], help="print ovra's move times of game N")
    ap.add_argument("--timeout", type=float,
                    help="stop the match (with --sprt: each round) after this many seconds")
    ap.add_argument("--ponder", action="store_true",
                    help="let both engines think on the opponent's time (each then needs a core of its own)")
    ap.add_argument("--uci", action="store_true",
                    help="run ovra as a UCI engine (ovra --uci) through PolyGlot, XBoard's UCI adapter")
    ap.add_argument("--rival", help="the opponent is this build's ovra with this ovra.rc (--engine is ignored)")
    ap.add_argument("--rival-build", help="with --rival: the rival's program and data files come from this "
                    "build folder (another version of ovra) instead of --build")
    ap.add_argument("--sprt", help="ELO0,ELO1: stop as soon as a sequential test decides between them")
    ap.add_argument("--round", type=int, default=10, help="games between two looks of the sequential test")
    args = ap.parse_args()
    # XBoard runs in the working folder: paths given relative to here must not depend on it.
    args.build = os.path.abspath(args.build)
    if args.dir:
        args.dir = os.path.abspath(args.dir)

    extra = [] if args.ponder else ["-xponder"]
    if args.rival:
        args.engine = "./rival"
        extra += ["-sd", rival_folder(os.path.abspath(args.rival_build or args.build), args.rival)]
    need_ovra(args.build)
    engine_program = ENGINES.get(args.engine, args.engine).split()[0]
    need_programs((XBOARD, "xboard xvfb xauth"),
                  *(() if args.rival else ((engine_program, args.engine if args.engine in ENGINES else None),)),
                  *(((POLYGLOT, "polyglot"),) if args.uci else ()))
    mps = 0 if float(args.inc) >= 0 else args.mps
    control = f"{args.tc} min + {args.inc} s" if mps == 0 else f"{mps} moves in {args.tc} min"
    if args.uci:
        control += ", ovra as a UCI engine through PolyGlot"
    opponent = f"ovra with {args.rival}" if args.rival else args.engine
    if args.rival and args.rival_build:
        opponent += f" of {args.rival_build}"
    if args.sprt:
        played, output, wd, hung = sequential_match(args, opponent, control, extra)
    else:
        played, output, wd, hung = run_match(args.build, args.engine, args.games, args.tc, args.mps, args.inc,
                                             args.plies, args.seed, args.dir, args.rc, args.max_moves,
                                             args.timeout, extra, args.uci)
        print(f"ovra against {opponent} at {control}, XBoard folder {wd}")
    bad = report(played, args.games, mps, args.times)
    # A decided sequential test plays fewer games than the most it may.
    missing = not args.sprt and len(played) != args.games
    if hung or missing:
        print(output[-3000:])
    sys.exit(1 if bad or hung or missing else 0)


if __name__ == "__main__":
    main()
