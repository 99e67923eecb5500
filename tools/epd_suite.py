#!/usr/bin/env python3
"""Runs an EPD test suite through ovra's "test" command and counts the positions solved.

ovra runs in a folder of its own holding the build's data files and settings (ovra.rc, the
shipped settings, unless --rc names another or "none"). A position counts as solved when the
move ovra chose is one of its "bm" moves (same piece, same destination square); the
positions not solved are listed.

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


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("epd")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--time", type=int, default=1, help="seconds a position")
    ap.add_argument("--count", type=int, default=0, help="positions from the start (default: all)")
    ap.add_argument("--rc", help="an ovra.rc (default: the build's; none: no file)")
    args = ap.parse_args()

    lines = [l for l in open(args.epd) if l.strip()]
    count = args.count or len(lines)
    wd = match.engine_folder(args.build, tempfile.mkdtemp(prefix="ovra-epd-"), args.rc)
    shutil.copy2(args.epd, os.path.join(wd, "suite.epd"))

    # The runner stops at a waiting command, so "bye" goes in only once the log is complete.
    p = subprocess.Popen(["./ovra"], cwd=wd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    p.stdin.write(f"test suite.epd {args.time} {count}\n")
    p.stdin.flush()
    log = os.path.join(wd, "ovra.log")
    chosen = {}
    deadline = time.time() + count * (args.time + 5) + 30
    while time.time() < deadline and len(chosen) < min(count, len(lines)) and p.poll() is None:
        time.sleep(1)
        if os.path.exists(log):
            for l in open(log, errors="replace"):
                m = re.match(r"(\d+):(\S+)", l)
                if m:
                    chosen[int(m.group(1))] = m.group(2)
    p.stdin.write("bye\n")
    p.stdin.flush()
    p.wait(timeout=30)

    solved, missed = 0, []
    for i in range(1, count + 1):
        if i > len(lines) or i not in chosen:
            continue
        bm = best_moves(lines[i - 1])
        if any(move_key(b) == move_key(chosen[i]) for b in bm):
            solved += 1
        else:
            missed.append(f"{i}: {chosen[i]} (bm {' '.join(bm)})")
    for m in missed:
        print("not solved", m)
    print(f"{os.path.basename(args.epd)}: {solved} of {len(chosen)} solved at {args.time} s a position")
    shutil.rmtree(wd, True)


if __name__ == "__main__":
    sys.exit(main())
