#!/usr/bin/env python3
"""Bitbases at the console: with EGBB=1 the start-up loads the build's tables (egbb/) after
the settings line, with the loader's lines in order; a search of a King-and-Rook-against-
King position then counts tablebase hits, which "stat" shows."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, in_order, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

RC = ("HASH=4\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=1\nMTDF=0\nABWINDOW=100\nFUTILITY=0\nRAZOR=0\n"
      "DELTA=0\nLMR=0\nEGBB=1\nEGBBCACHE=2\nEGBBPATH=./egbb/\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-1000\nBOOK=0\n")


def with_tables(rc=RC):
    d = workdir(build, rc)
    os.symlink(os.path.abspath(os.path.join(build, "egbb")), os.path.join(d, "egbb"))
    return d


def start_up(cwd):
    """The output up to the first prompt, carriage returns kept, and the exit status."""
    e = Engine(build, cwd=cwd)
    out = e.read_until("0>ovra# ")
    e.send("bye")
    return out, e.close()


out, status = start_up(with_tables())
t.check(in_order(out, ["egbb=true, egbb_5men=false,", "\n\nPath for EGBB: ./egbb/\n",
                       "ZovuDezod 3.1 by Oren Tallis\n", "Cache Size = 2 Mb (258 entries)\n",
                       "Loading egbbs....\rEgbbs loaded !      \n", "0>ovra# "]), "start-up lines in order", out)
t.check(status == 0, "bye exits 0")

t.check("Egbbs loaded !      \nBitbase tables found in ./egbb/: 5 three-man, 30 four-man, 0 five-man (70 files)\n"
        in out and "Warning" not in out, "the build's tables counted", out)

# A folder that holds no tables: the same lines, and the engine goes on without them; the
# line after the loader's says why nothing was found.
for folder, warning in [("./none/", "Warning: the bitbase folder ./none/ does not exist; no table loaded\n"),
                        ("./empty/", "Warning: no bitbase table (*.w.cmp, *.b.cmp) in ./empty/\n")]:
    d = workdir(build, RC.replace("./egbb/", folder))
    os.mkdir(os.path.join(d, "empty"))
    out, _ = start_up(d)
    t.check(in_order(out, ["Path for EGBB: " + folder + "\n", "Loading egbbs....\rEgbbs loaded !      \n" + warning,
                           "0>ovra# "]), "no tables in " + folder, out)

# 5MEN on with the build's tables, which hold no five-man table.
out, _ = start_up(with_tables(RC.replace("5MEN=0", "5MEN=1")))
t.check(in_order(out, ["egbb_5men=true", "Bitbase tables found in ./egbb/: 5 three-man, 30 four-man, 0 five-man",
                       "Warning: 5MEN=1, but ./egbb/ holds no five-man table\n", "0>ovra# "]),
        "5MEN without five-man tables", out)

# KRK: a search deep enough to reach the bitbases, then stat (no pondering, which would
# start a fresh search and its counters).
e = Engine(build, cwd=with_tables())
e.read_until("0>ovra# ")
e.send("easy")
e.read_until(">ovra# ")
e.send("fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1")
e.read_until(">ovra# ")
e.send("sd 9")
e.read_until(">ovra# ")
e.send("on")
got = e.read_until("Computer's move: ", timeout=120)
e.send("off")
e.read_until(">ovra# ")
e.send("stat")
got = e.read_until("Tablebases hit\n")
m = re.search(r"\n(\d+) Tablebases hit\n", got)
t.check(m is not None and int(m.group(1)) > 0, "stat shows tablebase hits after a KRK search", got)
e.send("bye")
t.check(e.close() == 0, "bye after the search")

# With EGBB=0 the same search has no tablebase hits.
e = Engine(build, cwd=with_tables(RC.replace("EGBB=1", "EGBB=0")))
e.read_until("0>ovra# ")
e.send("easy")
e.send("fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1")
e.send("sd 9")
e.send("on")
e.read_until("Computer's move: ", timeout=120)
e.send("off")
e.send("stat")
got = e.read_until("Tablebases hit\n")
t.check("\n0 Tablebases hit\n" in got, "no hits without bitbases", got)
e.send("bye")
e.close()

t.finish()
