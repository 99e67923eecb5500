#!/usr/bin/env python3
"""Runs an EPD test suite through ovra's "test" command and counts the positions solved.

ovra runs in a folder of its own holding the build's data files and settings (ovra.rc, the
shipped settings, unless --rc names another or "none"). A position counts as solved when the
move ovra chose is one of its "bm" moves (same piece, same destination square); the
positions not solved are listed. While the suite runs, a progress line every --progress
seconds (10 by default) gives the positions done, the number solved so far and the time left.

    tools/epd_suite.py tests/data/epd/wac.epd              # every position, 1 s each
    tools/epd_suite.py --time 5 --count 24 tests/data/epd/bk.epd
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402  (the engine's folder, as a match makes it)


def move_key(move):
    """(piece letter, destination square) of a move written as SAN ("Qxh8+", "exd5", "O-O")
    or as ovra prints it ("Qd8h8+", "g6"); castling counts as the king's move."""
    move = move.rstrip("+#!?").split("=")[0]
    if move.startswith("O-O-O"):
        return ("K", "c")
    if move.startswith("O-O"):
        return ("K", "g")
    piece = move[0] if move[0] in "KQRBN" else "P"
    squares = re.findall(r"[a-h][1-8]", move)
    dest = squares[-1] if squares else move
    if piece == "K" and len(squares) == 2 and abs(ord(squares[0][0]) - ord(dest[0])) == 2:
        return ("K", dest[0])  # castling written as a king's move of two files
    return (piece, dest)


def best_moves(line):
    m = re.search(r"\bbm ([^;]+);", line)
    return m.group(1).split() if m else []


def solved(line, chosen):
    """Whether the move chosen is one of the line's best moves."""
    return any(move_key(b) == move_key(chosen) for b in best_moves(line))


def read_log(log, chosen):
    """Adds the positions the log reports done to chosen (number: move)."""
    if os.path.exists(log):
        for l in open(log, errors="replace"):
            m = re.match(r"(\d+):(\S+)", l)
            if m:
                chosen[int(m.group(1))] = m.group(2)


def progress_line(chosen, lines, count, seconds_each, started):
    done = len(chosen)
    good = sum(1 for i, move in chosen.items() if i <= len(lines) and solved(lines[i - 1], move))
    left = (count - done) * ((time.time() - started) / done if done else seconds_each)
    return f"{done} of {count} positions done, {good} solved, about {left:.0f} s left"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("epd")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--time", type=int, default=1, help="seconds a position")
    ap.add_argument("--count", type=int, default=0, help="positions from the start (default: all)")
    ap.add_argument("--rc", help="an ovra.rc (default: the build's; none: no file)")
    ap.add_argument("--progress", type=float, default=10, help="seconds between two progress lines")
    args = ap.parse_args()

    if not os.path.isfile(args.epd):
        raise SystemExit(f"epd_suite.py: no EPD file {args.epd}")
    lines = [l for l in open(args.epd, errors="replace") if l.strip()]
    if not lines:
        raise SystemExit(f"epd_suite.py: {args.epd} holds no position")
    count = min(args.count or len(lines), len(lines))
    wd = match.engine_folder(args.build, tempfile.mkdtemp(prefix="ovra-epd-"), args.rc)
    shutil.copy2(args.epd, os.path.join(wd, "suite.epd"))

    # The runner stops at a waiting command, so "bye" goes in only once the log is complete.
    p = subprocess.Popen(["./ovra"], cwd=wd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    p.stdin.write(f"test suite.epd {args.time} {count}\n")
    p.stdin.flush()
    log = os.path.join(wd, "ovra.log")
    chosen = {}
    started = time.time()
    deadline = started + count * (args.time + 5) + 30
    last_report = started
    print(f"{os.path.basename(args.epd)}: {count} positions at {args.time} s a position", flush=True)
    while time.time() < deadline and len(chosen) < count and p.poll() is None:
        time.sleep(min(1, max(0.1, args.progress)))
        read_log(log, chosen)
        if time.time() - last_report >= args.progress and len(chosen) < count:
            last_report = time.time()
            print(progress_line(chosen, lines, count, args.time, started), flush=True)
    p.stdin.write("bye\n")
    p.stdin.flush()
    p.wait(timeout=30)

    good, missed = 0, []
    for i in range(1, count + 1):
        if i not in chosen:
            continue
        if solved(lines[i - 1], chosen[i]):
            good += 1
        else:
            missed.append(f"{i}: {chosen[i]} (bm {' '.join(best_moves(lines[i - 1]))})")
    for m in missed:
        print("not solved", m)
    print(f"{os.path.basename(args.epd)}: {good} of {len(chosen)} solved at {args.time} s a position")
    shutil.rmtree(wd, True)


if __name__ == "__main__":
    sys.exit(main())
