#!/usr/bin/env python3
"""Writes ovra's logo for XBoard's engine list: a 100x50 RGB PNG, the name over a strip of
board squares, drawn from a small bitmap font (no image library: zlib and struct alone).

    tools/logo.py OUT.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 100, 50
BACKGROUND = (28, 36, 64)
LIGHT_SQUARE, DARK_SQUARE = (240, 217, 181), (181, 136, 99)
# The letters of the name, 5 columns by 7 rows, with the colours of the program's banner:
# the first letter blue, the last red.
GLYPHS = {
    "o": ".....|.....|.###.|#...#|#...#|#...#|.###.",
    "v": ".....|.....|#...#|#...#|#...#|.#.#.|..#..",
    "r": ".....|.....|#.##.|##..#|#....|#....|#....",
    "a": ".....|.....|.###.|....#|.####|#...#|.####",
}
NAME = [("o", (70, 130, 240)), ("v", (235, 235, 235)), ("r", (235, 235, 235)), ("a", (225, 60, 60))]
SCALE, LEFT, TOP = 4, 4, 2
STRIP_TOP, STRIP_SQUARE = 38, 8


def pixels():
    """The picture as rows of (r, g, b)."""
    rows = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    for i, (letter, colour) in enumerate(NAME):
        for gy, line in enumerate(GLYPHS[letter].split("|")):
            for gx, mark in enumerate(line):
                if mark != "#":
                    continue
                for y in range(TOP + gy * SCALE, TOP + (gy + 1) * SCALE):
                    x0 = LEFT + (i * 6 + gx) * SCALE
                    rows[y][x0:x0 + SCALE] = [colour] * SCALE
    left = (WIDTH - WIDTH // STRIP_SQUARE * STRIP_SQUARE) // 2
    for y in range(STRIP_TOP, STRIP_TOP + STRIP_SQUARE):
        for x in range(left, WIDTH - left):
            light = ((x - left) // STRIP_SQUARE) % 2 == 0
            rows[y][x] = LIGHT_SQUARE if light else DARK_SQUARE
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit("usage: logo.py OUT.png")
    with open(sys.argv[1], "wb") as f:
        f.write(png(pixels()))
