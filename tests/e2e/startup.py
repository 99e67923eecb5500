#!/usr/bin/env python3
"""Start-up: the banner, the book, the hash tables, the settings line, in order; the
settings file's stop-at-first-mismatch rule; the missing-book exit."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Engine, Failures, in_order, session, workdir  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "."
t = Failures()

DEFAULT_LINE = ("hash=4MB, hashpawn=1024KB, check_nodes=10000n, null move=false, mtdf=false, alpha/beta "
                "window=100cp, fut=false, razor=false, delta=false, delta margin=0cp, Late Move Reduction=false, "
                "egbb=false, egbb_5men=false, learing=false, resign=-1000, book=true\n\n")

out, status = session(build, "bye\n")
t.check(in_order(out, ["version 3.9#, 10/08/2011\n", "displays a list of commands.\n\n",
                       "Chargement du rebel book: tourbook.bin mainbook.bin...\n",
                       "Could not load initialization file!\n",
                       "4096 ko for HASH (262144 entries)\n", "1024 ko for PAWN HASH (65536 entries)\n",
                       DEFAULT_LINE + "0>ovra# "]), "start-up order with the defaults", out)
t.check(status == 0, "bye exits 0")

# The third key misspelt: HASH and HPAWN are taken, the rest keep their values.
rc = "HASH=8\nHPAWN=512\nCHECKNODE=5000\nNULLMOVE=1\n"
out, _ = session(build, "bye\n", cwd=workdir(build, rc))
t.check("8192 ko for HASH (524288 entries)\n512 ko for PAWN HASH (32768 entries)\n" in out, "HASH and HPAWN taken",
        out)
t.check("hash=8MB, hashpawn=512KB, check_nodes=10000n, null move=false," in out, "the rest keep their values", out)
t.check("Could not load initialization file!" not in out, "the file was read", out)

rc = ("HASH=4\nHPAWN=1024\nCHECKNODES=10000\nNULLMOVE=0\nMTDF=0\nABWINDOW=100\nFUTILITY=0\nRAZOR=0\nDELTA=150\n"
      "LMR=0\nEGBB=0\nEGBBCACHE=1\nEGBBPATH=./\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-700\nBOOK=0\n")
out, _ = session(build, "bye\n", cwd=workdir(build, rc))
t.check("delta=true, delta margin=150cp," in out and "resign=-700, book=false\n" in out, "DELTA=150 and the rest",
        out)

# A file the reader cannot take to its end: the first line it could not take is named, with
# the key from which the built-in values stand, at start-up; "new" says it again, of the
# values in force. The reading itself is unchanged.
FULL = ("HASH=8\nHPAWN=512\nCHECKNODES=10000\nNULLMOVE=1\nMTDF=0\nABWINDOW=50\nFUTILITY=1\nRAZOR=1\nDELTA=200\n"
        "LMR=1\nEGBB=0\nEGBBCACHE=1\nEGBBPATH=./\n5MEN=0\nLEARN=0\nRESIGN_VALUE=-1000\nBOOK=1\n")
KEEP = " and every key after it keep their built-in values\n"
for rc, said, line in [
        ("# my settings\n" + FULL, 'ovra.rc line 1: "# my settings" not understood (expected HASH=<number>;', "hash=4MB,"),
        (FULL.replace("HASH=8\nHPAWN=512", "HPAWN=512\nHASH=8"),
         'ovra.rc line 1: "HPAWN=512" not understood (expected HASH=<number>;', "hash=4MB, hashpawn=1024KB,"),
        (FULL.replace("NULLMOVE=1", "NULLMOVE = 1"),
         'ovra.rc line 4: "NULLMOVE = 1" not understood (expected NULLMOVE=<number>;', "hash=8MB, hashpawn=512KB, "
         "check_nodes=10000n, null move=false,"),
        (FULL[:FULL.index("LMR")], "ovra.rc ends before LMR: LMR", "delta margin=200cp, Late Move Reduction=false,")]:
    d = workdir(build, rc)
    e = Engine(build, cwd=d)
    out = e.read_until("0>ovra# ")
    t.check(in_order(out, ["Chargement du rebel book: ", said, KEEP, " for HASH (", line]), "start-up names: " + said,
            out)
    e.send("new")
    out = e.read_until("0>ovra# ")
    t.check(said in out and " and every key after it keep the values in force\n" in out, "new names: " + said, out)
    e.send("bye")
    e.close()
out, _ = session(build, "new\nbye\n", cwd=workdir(build, FULL))
t.check("ovra.rc" not in out and "hash=8MB, hashpawn=512KB," in out, "a whole file: no word of it", out)

# HASH=0: no tables at all, and the engine still plays.
out, _ = session(build, "sd 2\nbook\non\n", cwd=workdir(build, "HASH=0\n"))
t.check("ko for HASH" not in out and "Computer's move: " in out, "HASH=0 plays without tables", out)

# Margins at the ends of the int range: the window is brought into the score range, the
# delta margin is summed without overflow, and the engine plays with both.
for delta in ("2147483647", "-2147483648"):
    rc = ("HASH=1\nHPAWN=64\nCHECKNODES=10000\nNULLMOVE=1\nMTDF=0\nABWINDOW=2147483647\nFUTILITY=1\nRAZOR=1\n"
          "DELTA=" + delta + "\n")
    out, status = session(build, "sd 4\nbook\non\n", cwd=workdir(build, rc))
    t.check("ABWINDOW=2147483647 is too large; using 10000\n" in out and "window=10000cp," in out
            and "delta margin=" + delta + "cp," in out and "Computer's move: " in out and status == 0,
            "ABWINDOW and DELTA=" + delta, out)

# A missing key file ends the program with status 1.
d = workdir(build)
os.remove(os.path.join(d, "random1.bin"))
out, status = session(build, "bye\n", cwd=d)
t.check(status == 1 and out.endswith("Missing obliged file(s) RANDOM1.BIN and/or RANDOM2.BIN"),
        "missing random1.bin", out)

# "new" reads the settings again.
d = workdir(build)
e = Engine(build, cwd=d)
e.read_until("0>ovra# ")
with open(os.path.join(d, "ovra.rc"), "w") as f:
    f.write("HASH=1\nHPAWN=64\n")
e.send("new")
got = e.read_until("0>ovra# ")
t.check("1024 ko for HASH (65536 entries)\n64 ko for PAWN HASH (4096 entries)\n" in got, "new re-reads ovra.rc", got)
e.send("bye")
t.check(e.close() == 0, "exit after new")

t.finish()
