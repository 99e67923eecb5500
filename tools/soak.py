#!/usr/bin/env python3
"""A long soak of one ovra process under the real XBoard interface against a Debian engine.

ovra is started once, in a folder of its own with the build's data files, and plays a
sequence of XBoard matches (each of a few games, all from different opening lines) whose
time controls cycle through the given list, so that the same process meets every kind of
clock in turn. XBoard keeps one control per run; its first engine is this script as a shim
(--shim) that connects to the long-lived ovra through a socket and forwards lines both ways,
keeping XBoard's "quit" from ovra, so that the next run reuses the process (its start-up
lines, "xboard" again among them, reach ovra in XBoard mode). If ovra dies, the shim ends
too and XBoard sees its engine gone; the soak reports the crash and stops.

After every game the tool reads ovra's resident memory (VmRSS of /proc/<pid>/status). At
the end it prints, per control and in total, games and ovra's wins, draws and losses, every
incident (time forfeit, illegal move, false claim, crash, error line), and the memory after
the first and after the last game with their ratio. Controls:

    st N        N seconds a move (XBoard -st)
    B+I         B (minutes or minutes:seconds) for the game, I seconds added a move
    B           B for the game (sudden death)
    M/B         M moves in B, then again

    tools/soak.py --games 100                                   # the four default controls
    tools/soak.py --games 8 --per-run 2 --controls "st 1" 0:03+0.03 0:06 40/0:04

The exit status is 0 when no incident befell ovra, ovra lived to the end, ended at the end of
its input, and every game was played; 1 otherwise.
"""
import argparse
import collections
import math
import os
import re
import select
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402

DEFAULT_CONTROLS = ["st 1", "0:05+0.05", "0:15", "40/0:10"]


# --- The shim XBoard starts as its engine -------------------------------------------------

def shim(path):
    """Forwards standard input to the socket at path and the socket to standard output, line
    by line inward; ends at "quit" (not forwarded), at the end of input, or when the socket
    closes (ovra gone)."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)   # as ovra does in XBoard mode
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    pending = b""
    while True:
        ready, _, _ = select.select([0, s], [], [])
        if s in ready:
            data = s.recv(65536)
            if not data:
                return 1
            sys.stdout.buffer.write(data)
            sys.stdout.buffer.flush()
        if 0 in ready:
            data = os.read(0, 65536)
            if not data:
                return 0
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if line.strip() == b"quit":
                    return 0
                s.sendall(line + b"\n")


# --- The long-lived ovra ------------------------------------------------------------------

def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Hub:
    """ovra started once in folder wd, and a socket there through which one shim at a time
    talks to it. Every line either way goes to wd/transcript.log; ovra's lines while no shim
    is connected are kept in stray. The resident memory is sampled after every game: at a
    "new" or at the shim's end, when a move was made since the last sample."""

    def __init__(self, wd):
        self.wd = wd
        self.proc = subprocess.Popen(["./ovra"], cwd=wd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.path = os.path.join(wd, "ovra.sock")
        if os.path.exists(self.path):
            os.remove(self.path)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(1)
        self.lock = threading.Lock()
        self.conn = None
        self.moved = False
        self.samples = []      # (run number, VmRSS in kB) after each game
        self.run = 0
        self.connections = 0
        self.stray = []        # (shims connected so far, line)
        self.errors = []       # ovra's error lines, in or out of a game
        self.start = time.monotonic()
        self.log = open(os.path.join(wd, "transcript.log"), "w", buffering=1)
        self.gone = threading.Event()
        threading.Thread(target=self._from_ovra, daemon=True).start()
        threading.Thread(target=self._serve, daemon=True).start()

    def _note(self, direction, line):
        self.log.write(f"{time.monotonic() - self.start:10.3f} {direction} {line}\n")

    def _sample(self):
        if self.moved:
            self.moved = False
            self.samples.append((self.run, resident_kb(self.proc.pid)))

    def _from_ovra(self):
        for raw in iter(self.proc.stdout.readline, b""):
            text = raw.decode(errors="replace").rstrip("\r\n")
            with self.lock:
                self._note("<", text)
                if text.startswith("move "):
                    self.moved = True
                if re.match(r"Illegal move|Error", text) or "Sanitizer" in text or "runtime error" in text:
                    self.errors.append(text)
                if self.conn is None:
                    self.stray.append((self.connections, text))
                    continue
                try:
                    self.conn.sendall(raw)
                except OSError:
                    pass
        with self.lock:
            self._note("!", "ovra's output ended")
            self.gone.set()
            if self.conn is not None:
                try:
                    self.conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def _serve(self):
        while True:
            conn, _ = self.server.accept()
            with self.lock:
                self.conn = conn
                self.connections += 1
                self._note("!", f"interface of run {self.run} connected")
            try:
                for raw in conn.makefile("rb"):
                    self._forward(raw)
            except OSError:
                pass  # the interface killed its engine (the shim) instead of letting it end
            with self.lock:
                self.conn = None
                self._sample()
                self._note("!", f"interface of run {self.run} gone")
            conn.close()

    def _forward(self, raw):
        text = raw.decode(errors="replace").rstrip("\r\n")
        with self.lock:
            self._note(">", text)
            if text == "new":
                self._sample()
            elif match.MOVE_SENT.match(text):
                self.moved = True
            try:
                self.proc.stdin.write(raw)
                self.proc.stdin.flush()
            except OSError:
                pass

    def alive(self):
        return self.proc.poll() is None and not self.gone.is_set()

    def finish(self, wait=10):
        """Closes ovra's input, which ends it; returns its exit status, or None when it was
        still running after wait seconds (then it is killed)."""
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            return self.proc.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
            return None


# --- Controls -----------------------------------------------------------------------------

def seconds_of(base):
    """XBoard's minutes[:seconds] in seconds."""
    minutes, _, secs = base.partition(":")
    return float(minutes or 0) * 60 + float(secs or 0)


def parse_control(text):
    """A control as (label, XBoard's -tc, -mps and -inc, other XBoard options, a bound in
    seconds on one game of 200 moves)."""
    t = text.strip()
    m = re.fullmatch(r"st\s+(\d+)", t)
    if m:
        n = int(m.group(1))
        return f"st {n}", "1", 40, "-1", ["-st", f"{n // 60}:{n % 60:02d}"], 400 * n
    m = re.fullmatch(r"(\d+)/([\d:.]+)", t)
    if m:
        moves, base = int(m.group(1)), m.group(2)
        return f"{moves} moves in {base}", base, moves, "-1", [], 2 * math.ceil(200 / moves) * seconds_of(base)
    m = re.fullmatch(r"([\d:.]+)(?:\+([\d.]+))?", t)
    if m:
        base, inc = m.group(1), m.group(2)
        if inc is None:
            return f"{base} sudden death", base, 40, "0", [], 2 * seconds_of(base)
        return f"{base} + {inc} s", base, 40, inc, [], 2 * (seconds_of(base) + 200 * float(inc))
    raise SystemExit(f"not a control: {text!r} (st N, B+I, B or M/B)")


# --- The soak -----------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--shim", metavar="SOCKET", help=argparse.SUPPRESS)
    ap.add_argument("--build", default=os.path.join(match.ROOT, "build"), help="folder of ovra and its data files")
    ap.add_argument("--engine", default="fairymax", help="fairymax, hoichess, phalanx, gnuchess or a command")
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--per-run", type=int, default=2,
                    help="games of one XBoard run (one control); an even number plays each line with both colours")
    ap.add_argument("--controls", nargs="+", default=DEFAULT_CONTROLS, help="controls taken in turn, run by run")
    ap.add_argument("--plies", type=int, default=8, help="half-moves of each opening line")
    ap.add_argument("--seed", type=int, default=1, help="choice of opening lines")
    ap.add_argument("--rc", help="an ovra.rc to play with (default: the build folder's, the shipped "
                    "settings; none: no file, the built-in settings)")
    ap.add_argument("--dir", help="working folder (default: a new temporary one, kept)")
    ap.add_argument("--run-timeout", type=float,
                    help="stop a run after this many seconds (default: from the control, for games of 200 moves)")
    args = ap.parse_args()
    if args.shim:
        sys.exit(shim(args.shim))

    match.need_ovra(args.build)
    match.need_programs((match.XBOARD, "xboard xvfb xauth"),
                        (match.ENGINES.get(args.engine, args.engine).split()[0],
                         args.engine if args.engine in match.ENGINES else None))
    controls = [parse_control(c) for c in args.controls]
    per_run = max(1, args.per_run)
    runs = math.ceil(args.games / per_run)
    lines_a_run = (per_run + 1) // 2
    lines = match.opening_lines(os.path.join(match.ROOT, "data", "mainbook.txt"), runs * lines_a_run,
                                args.plies, args.seed)

    wd = os.path.abspath(match.engine_folder(args.build, args.dir, args.rc))
    hub = Hub(wd)
    # XBoard names a protocol-1 engine after its program, and the games are read by that name.
    os.makedirs(os.path.join(wd, "shim"), exist_ok=True)
    fcp = os.path.join(wd, "shim", "ovra")
    with open(fcp, "w") as f:
        f.write(f"#!/bin/sh\nexec {sys.executable} {os.path.abspath(__file__)} --shim {hub.path}\n")
    os.chmod(fcp, 0o755)
    print(f"ovra (pid {hub.proc.pid}) against {args.engine}: {args.games} games in {runs} runs of {per_run}, "
          f"controls {', '.join(c[0] for c in controls)}; folder {wd}", flush=True)

    per_control = {c[0]: [] for c in controls}   # label -> [(game number, Game)]
    problems = []    # incidents outside the games (crash, hang, missing games, end of ovra)
    number = 0
    wall = {c[0]: 0.0 for c in controls}
    for r in range(runs):
        label, tc, mps, inc, options, bound = controls[r % len(controls)]
        games = min(per_run, args.games - r * per_run)
        run_dir = os.path.join(wd, f"run{r + 1:03d}")
        os.makedirs(run_dir, exist_ok=True)
        with hub.lock:
            hub.run = r + 1
        started = time.monotonic()
        played, output, hung = match.play_xboard(
            run_dir, args.engine, games, tc, mps, inc, lines[r * lines_a_run:(r + 1) * lines_a_run], fcp=fcp,
            timeout=args.run_timeout or games * bound + 60, extra=options + ["-xponder"])
        wall[label] += time.monotonic() - started
        for g in played:
            number += 1
            per_control[label].append((number, g))
            print("\n".join(match.game_lines(f"game {number} ({label})", g)), flush=True)
        rss = [kb for run, kb in hub.samples if run == r + 1]
        print(f"run {r + 1} ({label}): {len(played)} of {games} games in {time.monotonic() - started:.0f} s, "
              f"ovra's memory {str(rss[-1]) + ' kB' if rss and rss[-1] else 'unknown'}", flush=True)
        if hung:
            problems.append(f"run {r + 1} ({label}) did not end within its time and was stopped")
        if len(played) != games:
            problems.append(f"run {r + 1} ({label}): {len(played)} of {games} games saved; XBoard said: "
                            + output[-1500:].strip())
        if hung:
            break    # its shim may still hold the connection
        if not hub.alive():
            time.sleep(0.5)
            status = hub.proc.poll()
            problems.append(f"crash: ovra ended during run {r + 1} ({label}), exit status {status}"
                            + (f" ({signal.Signals(-status).name})" if status is not None and status < 0 else ""))
            break

    alive = hub.alive()
    status = hub.finish() if alive else hub.proc.poll()
    if alive and status is None:
        problems.append("ovra did not end within 10 s of the end of its input (killed)")
    elif alive and status != 0:
        problems.append(f"ovra ended with exit status {status} at the end of its input")
    all_games = sorted((x for games in per_control.values() for x in games), key=lambda x: x[0])
    # Error lines that no game's log holds (an answer to XBoard's start-up lines comes before
    # the first game, or one between runs).
    said = collections.Counter(x.split(": ", 1)[1] for _, g in all_games for x in g.incidents
                               if x.startswith(("ovra said: ", "ovra reported: ")))
    for text in hub.errors:
        if said[text] > 0:
            said[text] -= 1
        else:
            problems.append(f"ovra said outside a game: {text}")
    stray = [f"after run {run}: {text}" for run, text in hub.stray if run and text.strip()]   # 0: the banner

    # The summary.
    print()
    for label, games in per_control.items():
        print(summary(label, games, wall[label]))
        for n, g in games:
            for incident in g.incidents:
                print(f"  game {n}: {incident}")
    print(summary("total", all_games, sum(wall.values())))
    incidents = sum(len(g.incidents) for _, g in all_games) + len(problems)
    print(f"incidents: {incidents}")
    for n, g in all_games:
        for incident in g.incidents:
            print(f"  game {n}: {incident}")
    for p in problems:
        print(f"  {p}")
    if stray:
        print(f"ovra's lines after a run's end, read by no one: {len(stray)}")
        for s in stray[:20]:
            print(f"  {s}")
    samples = [kb for _, kb in hub.samples if kb is not None]
    if samples:
        print(f"ovra's resident memory: {samples[0]} kB after the first game, {samples[-1]} kB after the last "
              f"(game {len(samples)}), ratio {samples[-1] / samples[0]:.3f}; least {min(samples)} kB, "
              f"most {max(samples)} kB")
    print(f"transcript of ovra's lines: {os.path.join(wd, 'transcript.log')}")
    complete = len(all_games) == args.games
    sys.exit(0 if incidents == 0 and complete else 1)


def summary(label, games, seconds):
    _, wins, draws, losses = match.tally(g for _, g in games)
    bad = sum(len(g.incidents) for _, g in games)
    return (f"{label}: {len(games)} games, ovra +{wins} ={draws} -{losses}, {bad} incidents, "
            f"{seconds / 60:.1f} min")


if __name__ == "__main__":
    main()
