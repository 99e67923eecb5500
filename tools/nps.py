#!/usr/bin/env python3
"""Positions searched per processor second by ovra and by other engines on the same
positions, side by side.

Each engine searches each position for a fixed time (XBoard "st"; ovra through
build/searchspeed, which starts up as the console does, with the settings file as shipped).
A peer's figure is its own node count of its last thinking line divided by the processor
time it had used when it printed that line, counted from the "go" (start-up and loading are
left out). ovra's figure is the positions its search entered (the moves it made: not the
exchange evaluations and pruned moves that its node count adds) divided by the processor
time of the whole search; its node count and that rate are printed beside it. Run it with a
core to itself: no build or match beside it.

    tools/nps.py                                  # ovra, fairymax, hoichess, gnuchess, phalanx; 10 s
    tools/nps.py --time 5 --engines ovra fairymax
    tools/nps.py --fen "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"
    tools/nps.py --rounds 5                       # five rounds, engines in turn

The speed of this machine drifts by a fifth and more over minutes, so one engine measured a
minute after another may be compared across a change of pace. With --rounds N each position
is measured N times over, every engine once a round (the order turned round each time), and
the summary gives each engine's median and ovra's median against the fastest peer's median,
with the ratio of every round.
"""
import argparse
import os
import pty
import termios
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402  (the engine's folder, as a match makes it)
ENGINES = {
    "fairymax": ["/usr/games/fairymax"],  # no setboard: the position goes in by edit
    "hoichess": ["/usr/games/hoichess", "--xboard"],
    "gnuchess": ["/usr/games/gnuchess", "--xboard"],
    "phalanx": ["/usr/games/phalanx"],
}
POSITIONS = {
    "middlegame": "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "endgame": "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
}
# A thinking line: depth (ovra's console writes depth->selective depth), score, time, nodes.
THINKING = re.compile(r"^\s*(\d+)(?:->\d+)?\.?\s+([-+]?\d+)\s+(\d+)\s+(\d+)\s")
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """Processor time (user and system) a running process has used."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


class Lines:
    """The engine's output line by line, waiting at most a given time for each (read from
    the descriptor itself, so that no line waits unseen in a buffer)."""

    def __init__(self, fd):
        self.fd = fd
        self.pending = b""
        self.closed = False

    def next(self, deadline):
        """The next line, or None at the deadline or the end of the output."""
        while b"\n" not in self.pending:
            left = deadline - time.time()
            if self.closed or left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 65536)
            if not chunk:
                self.closed = True
                return None
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")


def measure(cmd, cwd, setup, go, seconds, sync, terminal=False):
    """Starts the engine, sends the setup texts half a second apart (an engine may need the
    time to take "protover"; an XBoard engine, with sync, is pinged as well), then go;
    returns (nodes, cpu seconds since go) of its last thinking line within seconds + 3 s.
    With terminal, the engine talks through a pseudo-terminal instead of pipes (GNU Chess holds
    its thinking lines back when its output is not a terminal)."""
    if terminal:
        master, slave = pty.openpty()
        mode = termios.tcgetattr(slave)
        mode[3] &= ~termios.ECHO  # what is sent is not read back as output
        termios.tcsetattr(slave, termios.TCSANOW, mode)
        p = subprocess.Popen(cmd, cwd=cwd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
        os.close(slave)
        to_engine = os.fdopen(master, "w", buffering=1, closefd=False)
    else:
        p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, bufsize=1)
        to_engine = p.stdin
    lines = Lines(master if terminal else p.stdout.fileno())
    try:
        for text in setup:
            to_engine.write(text)
            to_engine.flush()
            time.sleep(0.5)
        if sync:
            # The engine has taken every command before it when it answers the ping.
            to_engine.write("ping 1\n")
            to_engine.flush()
            deadline = time.time() + 10
            while (line := lines.next(deadline)) is not None and not line.startswith("pong 1"):
                pass
        time.sleep(1.0)  # start-up and loading, not counted
        start = cpu_seconds(p.pid)
        to_engine.write(go)
        to_engine.flush()
        last = (0, 0.0)
        deadline = time.time() + seconds + 3
        while (line := lines.next(deadline)) is not None:
            m = THINKING.match(line)
            if m:
                last = (int(m.group(4)), cpu_seconds(p.pid) - start)
            if line.startswith("move ") or "Ponder move" in line:
                break
        return last
    finally:
        p.kill()
        p.wait()
        if terminal:
            os.close(master)


def edit_commands(fen):
    """The XBoard edit commands that set up a FEN position with White to move."""
    board, to_move = fen.split()[:2]
    if to_move != "w":
        raise SystemExit(f"edit sets up positions with White to move only: {fen}")
    men = {"white": [], "black": []}
    for r, row in enumerate(board.split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
                continue
            colour = "white" if c.isupper() else "black"
            men[colour].append(f"{c.upper()}{'abcdefgh'[f]}{8 - r}")
            f += 1
    return "edit\n#\n" + "".join(m + "\n" for m in men["white"]) + "c\n" + \
        "".join(m + "\n" for m in men["black"]) + ".\n"


SEARCHSPEED = re.compile(r"^searchspeed (\d+) nodes (\d+) positions ([\d.]+) s$", re.M)


def ovra_run(fen, seconds, wd):
    """(positions, nodes, cpu seconds) of ovra's search of one position, in its folder."""
    out = subprocess.run([os.path.join(wd, "searchspeed"), fen, str(seconds)], cwd=wd,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=seconds + 60).stdout
    m = SEARCHSPEED.search(out)
    return (int(m.group(2)), int(m.group(1)), float(m.group(3))) if m else (0, 0, 0.0)


def engine_run(name, fen, seconds, wd, peer_wd):
    """(positions, cpu seconds) of one engine on one position: ovra in its folder, the others
    in an empty one (the files of ovra's folder mislead GNU Chess). A peer's positions are its
    own node count."""
    if name == "ovra":
        positions, nodes, cpu = ovra_run(fen, seconds, wd)
        if cpu > 0:
            print(f"{'':<12} {'ovra':<10} {nodes:>12} nodes as the search counts them, "
                  f"{nodes / cpu:.0f} a second", flush=True)
        return positions, cpu
    position = edit_commands(fen) if name == "fairymax" else f"setboard {fen}\n"
    setup = ["xboard\nprotover 2\n", f"new\nforce\neasy\npost\n{position}st {seconds}\n"]
    for _ in range(3):  # GNU Chess now and then answers nothing at start-up: try again
        nodes, cpu = measure(ENGINES[name], peer_wd, setup, "go\n", seconds, True, name == "gnuchess")
        if nodes:
            break
    return nodes, cpu


def ratio_to_fastest(speeds):
    """ovra's positions a second over the fastest other engine's, or None when either is missing."""
    peers = [v for name, v in speeds.items() if name != "ovra"]
    if "ovra" not in speeds or not peers or max(peers) <= 0:
        return None
    return speeds["ovra"] / max(peers)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--time", type=int, default=10, help="seconds a position")
    ap.add_argument("--engines", nargs="+", default=["ovra", "fairymax", "hoichess", "gnuchess", "phalanx"])
    ap.add_argument("--fen", action="append", help="a position (default: a middlegame and an endgame)")
    ap.add_argument("--rounds", type=int, default=1, help="measurements of each engine on each position")
    args = ap.parse_args()
    positions = {f"fen{i + 1}": f for i, f in enumerate(args.fen)} if args.fen else POSITIONS
    wd = match.engine_folder(args.build, tempfile.mkdtemp(prefix="ovra-nps-"))
    speed = os.path.join(args.build, "searchspeed")
    if not os.path.isfile(speed):
        shutil.rmtree(wd, True)
        raise SystemExit(f"{os.path.basename(sys.argv[0])}: no {speed} (the build's target searchspeed)")
    shutil.copy2(speed, os.path.join(wd, "searchspeed"))
    peer_wd = tempfile.mkdtemp(prefix="nps-peer-")
    print(f"{'position':<12} {'engine':<10} {'positions':>12} {'cpu s':>7} {'a second':>10}")
    engines = [n for n in args.engines if n == "ovra" or os.path.exists(ENGINES[n][0])]
    for name in set(args.engines) - set(engines):
        print(f"{name}: not installed")
    summary = []
    for label, fen in positions.items():
        speeds = {name: [] for name in engines}
        ratios = []
        for r in range(args.rounds):
            order = engines if r % 2 == 0 else engines[::-1]
            for name in order:
                count, cpu = engine_run(name, fen, args.time, wd, peer_wd)
                speeds[name].append(count / cpu if cpu > 0 else 0)
                print(f"{label:<12} {name:<10} {count:>12} {cpu:>7.2f} {speeds[name][-1]:>10.0f}", flush=True)
            ratio = ratio_to_fastest({n: v[-1] for n, v in speeds.items()})
            if ratio is not None:
                ratios.append(ratio)
                print(f"{label:<12} ovra / fastest other engine: {ratio:.2f}", flush=True)
        summary.append((label, speeds, ratios))
    if args.rounds > 1:
        print(f"\nmedians of {args.rounds} rounds")
        for label, speeds, ratios in summary:
            medians = {n: statistics.median(v) for n, v in speeds.items()}
            for name, m in medians.items():
                print(f"{label:<12} {name:<10} {m:>10.0f}")
            ratio = ratio_to_fastest(medians)
            if ratio is not None:
                rounds = " ".join(f"{x:.2f}" for x in ratios)
                print(f"{label:<12} ovra / fastest other engine: {ratio:.2f} (rounds: {rounds})")
    shutil.rmtree(wd, True)
    shutil.rmtree(peer_wd, True)


if __name__ == "__main__":
    sys.exit(main())
