#!/usr/bin/env python3
"""The companion programs say what failed: a missing file or folder, or a wrong command line,
gets one line on the error output and a non-zero status; egbbgen's help and dry run; the EPD
suite's progress lines; the match's Elo bound when every game had the same result."""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "lib"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from ovra import Failures  # noqa: E402
import match  # noqa: E402

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
t = Failures()
scratch = tempfile.mkdtemp(prefix="ovra-tools-")
atexit.register(shutil.rmtree, scratch, True)
missing = os.path.join(scratch, "none")
empty = os.path.join(scratch, "empty")
os.mkdir(empty)


def run(cmd, timeout=120):
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, cwd=scratch)
    return p.returncode, p.stdout, p.stderr


def tool(name):
    return [sys.executable, os.path.join(ROOT, "tools", name)]


# One line each, and the status that says it failed.
for cmd, said in [
        ([build + "/egbbgen", "--bogus", empty, "3"], "egbbgen: no option --bogus"),
        ([build + "/egbbgen", empty], "egbbgen: no MATERIAL given"),
        ([build + "/egbbgen", empty, "kzk"], "egbbgen: kzk is not a table"),
        ([build + "/egbbbench", missing], "egbbbench: no folder " + missing),
        ([build + "/egbbbench", empty], "egbbbench: " + empty + " lacks kqkr.w.cmp"),
        ([build + "/bookbench", missing], "bookbench: cannot enter the folder " + missing),
        (tool("epd_suite.py") + ["--build", build, missing + ".epd"], "epd_suite.py: no EPD file"),
        (tool("epd_suite.py") + ["--build", empty, os.path.join(ROOT, "tests/data/epd/wac.epd")],
         "epd_suite.py: no ovra program in " + empty),
        (tool("epd_suite.py") + ["--build", missing, os.path.join(ROOT, "tests/data/epd/wac.epd")],
         "epd_suite.py: no folder " + missing),
        (tool("match.py") + ["--build", empty], "match.py: no ovra program in " + empty),
        (tool("match.py") + ["--build", build, "--rc", missing + ".rc", "--engine", "/bin/true"],
         "match.py: no settings file"),
        (tool("nps.py") + ["--build", empty], "nps.py: no ovra program in " + empty),
        (tool("soak.py") + ["--build", empty], "soak.py: no ovra program in " + empty),
        (tool("eco2lines.py") + [missing + ".eco"], "eco2lines.py: no file")]:
    status, out, err = run(cmd)
    t.check(status != 0 and err.startswith(said) and err.count("\n") == 1 and "Traceback" not in err,
            "one line: " + said, f"status {status}\n{out}{err}")

# egbbgen --help: the usage on standard output, status 0.
status, out, err = run([build + "/egbbgen", "--help"])
t.check(status == 0 and out.startswith("usage: egbbgen [--list|") and "--list" in out and err == "",
        "egbbgen --help", out + err)


def plan(*args):
    """egbbgen --list: its status, the tables listed (name: columns) and the total's columns."""
    status, out, err = run([build + "/egbbgen", "--list"] + list(args))
    rows = {}
    order = []
    total = None
    for line in out.splitlines():
        m = re.match(r"(k[qrbnpk]+|total) +([\d,]+) +(\S+ \S+) +(\S+ \S+) +(\S+ \S+)$", line)
        if m and m.group(1) == "total":
            total = m.groups()[1:]
        elif m:
            rows[m.group(1)] = m.groups()[1:]
            order.append(m.group(1))
    return status, out + err, order, rows, total


# A dry run makes nothing, not even its folder; every table of three and four men is listed,
# the positions of the total are the sum of the tables'.
fresh = os.path.join(scratch, "fresh")
status, out, order, rows, total = plan(fresh, "3", "4")
t.check(status == 0 and len(order) == 35 and not os.path.exists(fresh), "--list 3 4 in a new folder", out)
t.check("positions a side to move" in out and "processor time" in out and "peak memory" in out and "disk" in out,
        "the columns name what they count", out)
t.check(total is not None and int(total[0].replace(",", "")) == sum(int(r[0].replace(",", "")) for r in rows.values()),
        "total of the positions", out)
t.check("0 present" in out and rows.get("kqk", ("",))[0] == "28,644", "kqk listed with its positions", out)

# krpkr beside the build's tables: the four tables its promotions lead into first, then itself;
# its peak memory near the 1019 MB of the measured run.
status, out, order, rows, total = plan(os.path.join(build, "egbb"), "krpkr")
t.check(order == ["kqrkr", "krrkr", "krbkr", "krnkr", "krpkr"] and "15 present" in out, "krpkr's tables in order",
        out)
peak = re.match(r"(\d+) MB", rows.get("krpkr", ("", "", "0 MB"))[2])
t.check(peak is not None and 900 <= int(peak.group(1)) <= 1100, "krpkr's peak memory near the measured one", out)
t.check(total is not None and total[2] == rows["krpkr"][2], "the total's peak is the largest table's", out)
status, out, order, rows, total = plan("--fresh", os.path.join(build, "egbb"), "kqk")
t.check(order == ["kqk"] and "0 present" in out, "--fresh lists a present table", out)

# The EPD suite: a progress line while it runs, then its result.
suite = os.path.join(scratch, "two.epd")
with open(os.path.join(ROOT, "tests/data/epd/wac.epd")) as f, open(suite, "w") as g:
    g.write("".join(f.readlines()[:2]))
status, out, err = run(tool("epd_suite.py") + ["--build", build, "--progress", "0.2", suite])
t.check(status == 0 and re.search(r"\n\d of 2 positions done, \d solved, about \d+ s left\n", out) is not None
        and re.search(r"\ntwo.epd: \d of 2 solved at 1 s a position\n", out) is not None, "EPD suite progress",
        out + err)

# The match's Elo: a bound when every game was won or lost, an error otherwise.
for scores, text in [([1.0, 1.0], "Elo above -216 (95 %, 2 of 2 won)"),
                     ([0.0] * 10, "Elo below -183 (95 %, 10 of 10 lost)"),
                     ([1.0] * 100, "Elo above +607 (95 %, 100 of 100 won)"),
                     ([1.0, 0.0], "Elo +0 +/- "),
                     ([1.0, 0.5, 0.5, 0.0], "Elo +0 +/- ")]:
    got = match.elo_text(scores)
    t.check(got.startswith(text) and "+/- 0 " not in got, f"Elo of {scores[:4]}", got)

t.finish()
