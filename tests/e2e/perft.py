#!/usr/bin/env python3
"""The move generator's proof: the perft tool against published counts.

Every position of perftsuite.epd at the deepest depth whose count stays under a node budget,
and the well-known positions of perft.txt (en-passant FENs among them) likewise, with the start
position to depth 5, the second position to depth 4 and the third to depth 5 always included.
"""
import os
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "."
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
BUDGET = int(os.environ.get("OVRA_PERFT_BUDGET", "1000000"))
ALWAYS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1": 5,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1": 4,
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1": 5,
}


def cases(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#") or ";D" not in line:
                continue
            fields = line.split(";")
            fen = fields[0].strip()
            counts = {}
            for c in fields[1:]:
                c = c.strip()
                if c.startswith("D"):
                    d, n = c[1:].split()
                    counts[int(d)] = int(n)
            yield fen, counts


def perft(fen, depth):
    out = subprocess.run([os.path.join(build, "perft"), fen, str(depth)], capture_output=True, text=True,
                         timeout=600)
    lines = out.stdout.strip().splitlines()
    if out.returncode != 0 or not lines or not lines[-1].startswith("total "):
        return None, out.stdout + out.stderr
    per_move = sum(int(l.split()[1]) for l in lines[:-1])
    total = int(lines[-1].split()[1])
    return total, "" if per_move == total else "root moves do not add up to the total"


failures = 0
runs = 0
seen = set()
for name in ("perftsuite.epd", "perft.txt"):
    for fen, counts in cases(os.path.join(data, name)):
        key = " ".join(fen.split()[:4])
        if key in seen:
            continue
        seen.add(key)
        depth = max((d for d, n in counts.items() if n <= BUDGET), default=None)
        if fen in ALWAYS:
            depth = ALWAYS[fen]
        if depth is None:
            continue
        total, err = perft(fen, depth)
        runs += 1
        if total != counts[depth] or err:
            failures += 1
            print(f"FAIL {fen} depth {depth}: expected {counts[depth]}, got {total} {err}")

print(f"{runs - failures} passed, {failures} failed")
sys.exit(1 if failures or runs < 100 else 0)
