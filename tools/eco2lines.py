#!/usr/bin/env python3
"""Extracts the move sequences of an opening classification file (named lines in
algebraic notation, each ended by '*') into the book's line format: one line of moves
per text line, without move numbers.

The lines are merged into a tree; at every position the moves are ordered by how much
theory follows them (the number of named lines below), since the book offers earlier
moves with higher weights, and only the first MAX_BREADTH are kept: the book gives no
weight to moves past the thirteenth. One text line is written per leaf of the tree, in
depth-first order.

    python3 tools/eco2lines.py /usr/share/scid/data/scid.eco > data/mainbook.txt
"""
import os
import re
import sys

MAX_BREADTH = 13


def read_lines(path):
    text = open(path, encoding="latin-1").read()
    body = "\n".join(l for l in text.split("\n") if not l.startswith("#"))
    for moves in re.findall(r'^[A-E]\d\d\S*\s+"[^"]*"\s+(.*?)\*', body, re.S | re.M):
        line = []
        for tok in moves.split():
            tok = re.sub(r"^\d+\.+", "", tok)
            if tok:
                line.append(tok)
        if line:
            yield line


class Node:
    def __init__(self):
        self.children = {}  # move text -> Node, in order of first appearance
        self.weight = 0     # named lines ending at or below this node


def build(lines):
    root = Node()
    for line in lines:
        node = root
        node.weight += 1
        for mv in line:
            node = node.children.setdefault(mv, Node())
            node.weight += 1
    return root


def leaves(node, path, out):
    if not node.children:
        if path:
            out.append(" ".join(path))
        return
    ranked = sorted(node.children.items(), key=lambda kv: -kv[1].weight)  # stable
    for mv, child in ranked[:MAX_BREADTH]:
        leaves(child, path + [mv], out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: eco2lines.py <file.eco>")
    if not os.path.isfile(sys.argv[1]):
        sys.exit(f"eco2lines.py: no file {sys.argv[1]}")
    out = []
    leaves(build(read_lines(sys.argv[1])), [], out)
    print("# Opening lines of established theory, extracted from an opening classification")
    print("# file (Scid's scid.eco, GPL) by tools/eco2lines.py.")
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
