#!/usr/bin/env python3
"""Runs build/bench at one depth and compares its node count with the one recorded in
tests/bench_signature.txt: a change of the search's behaviour fails here until it is recorded.

Usage: bench_signature.py <build folder> <depth>"""
import os
import re
import subprocess
import sys

build, depth = sys.argv[1], sys.argv[2]
recorded = {}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_signature.txt")) as f:
    for line in f:
        words = line.split()
        if words and not words[0].startswith("#"):
            recorded[words[0]] = int(words[1])
if depth not in recorded:
    print(f"FAIL no node count recorded for depth {depth}")
    sys.exit(1)

out = subprocess.run([os.path.join(build, "bench"), depth], capture_output=True, text=True, timeout=600).stdout
last = out.strip().splitlines()[-1] if out.strip() else ""
m = re.fullmatch(r"bench (\d+) nodes \d+ nps", last)
if not m:
    print(f"FAIL the bench's last line is not a signature: {last!r}")
    sys.exit(1)
nodes = int(m.group(1))
if nodes != recorded[depth]:
    print(f"FAIL bench at depth {depth}: {nodes} nodes, {recorded[depth]} recorded in tests/bench_signature.txt")
    sys.exit(1)
print(f"bench at depth {depth}: {nodes} nodes, as recorded")
