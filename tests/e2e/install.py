"""ovra as installed: `cmake --install` into a temporary prefix, then everything from the
installed files alone.

- The layout: the command, the engine, the shared data, the XBoard plugin and logo, the
  manual page, the bitbase module with its header and pkg-config file.
- The command's working directory: run from a folder without ovra.rc, it makes the user's
  folder ($XDG_DATA_HOME/ovra: a copy of ovra.rc, links to the books and tables) and runs
  there; the EPD report ovra.log and the learning file ovra.lrn land in it. A short game
  under XBoard, with ovra started by the command line of the plugin file, then writes its
  learning into that folder (the user's ovra.rc turned LEARN on, and the copy is kept).
  Run from a folder holding its own ovra.rc, it uses that folder. Nothing of the installed
  tree changes.
- `man --warnings -l` formats the manual page without a warning.
- A C program built with `pkg-config --cflags --libs ovra-egbb` probes KRK positions.
- `cpack -G DEB` packages the same files under /usr, with no maintainer scripts.
"""
import os
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from ovra import Failures, require_programs  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import match  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
t = Failures()

found = require_programs(["xboard", "fairymax", "xvfb-run", "man", "pkg-config", "cc", "dpkg-deb"],
                         "sudo apt-get install xboard fairymax xvfb xauth man-db groff-base pkg-config gcc")

top = tempfile.mkdtemp(prefix="ovra-e2e-install-")
prefix = os.path.join(top, "prefix")
home = os.path.join(top, "home")
xdg = os.path.join(top, "xdg")
user = os.path.join(xdg, "ovra")
elsewhere = os.path.join(top, "elsewhere")  # a folder without ovra.rc: XBoard's and the runs'
for d in (home, xdg, elsewhere):
    os.makedirs(d)
os.environ.update(HOME=home, XDG_DATA_HOME=xdg, LC_ALL="C.UTF-8",
                  PATH=os.path.join(prefix, "games") + os.pathsep + os.environ["PATH"])


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=kw.pop("timeout", 120), **kw)


def console(cwd, text, until, timeout=60):
    """Runs the installed command in cwd on text, waits for until in its output (a pending
    line would stop the EPD runner's search), then says bye; returns (output, status)."""
    p = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         cwd=cwd)
    p.stdin.write(text.encode())
    p.stdin.flush()
    out, deadline = b"", time.time() + timeout
    while until.encode() not in out and time.time() < deadline:
        if select.select([p.stdout], [], [], 1)[0]:
            chunk = os.read(p.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
    try:
        p.stdin.write(b"bye\n")
        p.stdin.close()
    except BrokenPipeError:
        pass
    out += p.stdout.read()
    return out.decode(errors="replace"), p.wait(timeout=30)


def snapshot(root):
    """Every file and folder under root with its size and modification time."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return seen


# --- The installed tree -------------------------------------------------------------------
p = run(["cmake", "--install", build, "--prefix", prefix])
t.check(p.returncode == 0, "cmake --install succeeds", p.stdout + p.stderr)

share = os.path.join(prefix, "share", "games", "ovra")
tables = sorted(os.listdir(os.path.join(share, "egbb"))) if os.path.isdir(os.path.join(share, "egbb")) else []
t.check(len(tables) == 70 and all(re.fullmatch(r"k[qrbnp]*k[qrbnp]*\.[wb]\.cmp", f) for f in tables),
        f"the 35 materials of 3 and 4 men, both sides, in share/games/ovra/egbb ({len(tables)} files)",
        " ".join(tables))
for rel in ["games/ovra", "games/ovra-egbbgen", "libexec/ovra/ovra"]:
    t.check(os.access(os.path.join(prefix, rel), os.X_OK), f"{rel} is installed and runs")
for rel in ["share/games/ovra/" + f for f in ("random1.bin", "random2.bin", "tourbook.bin", "mainbook.bin")] + [
        "libexec/ovra/ovra39-x64.so", "include/ovra/egbbdll.h", "lib/pkgconfig/ovra-egbb.pc",
        "share/man/man6/ovra.6"]:
    t.check(os.path.isfile(os.path.join(prefix, rel)), f"{rel} is installed")
shipped = open(os.path.join(HERE, "..", "..", "data", "ovra.rc")).read()
t.check(open(os.path.join(share, "ovra.rc")).read() == shipped, "the shipped ovra.rc is installed")

eng = os.path.join(prefix, "share", "games", "plugins", "xboard", "ovra.eng")
eng_lines = open(eng).read().splitlines() if os.path.exists(eng) else []
t.check(len(eng_lines) == 3 and eng_lines[0] == "plugin spec 0.0" and eng_lines[2] == "chess",
        "the plugin file: its format line, the command line, chess", "\n".join(eng_lines))
command = eng_lines[1] if len(eng_lines) > 1 else "ovra"
logo = os.path.join(prefix, "share", "games", "plugins", "logos", "ovra.png")
head = open(logo, "rb").read(24) if os.path.exists(logo) else b""
size = struct.unpack(">II", head[16:24]) if len(head) == 24 and head[:8] == b"\x89PNG\r\n\x1a\n" else None
t.check(size in ((100, 50), (130, 65)), f"the logo is a PNG of 100x50 or 130x65 ({size})")

before = snapshot(prefix)

# --- The user's folder: made on the first run, holding the files the engine writes --------
epd = os.path.join(top, "one.epd")
with open(epd, "w") as f:
    f.write("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"back rank\";\n")
out, status = console(elsewhere, f"create_learn_file 4096\ntest {epd} 1 1\n", "nps")
t.check(status == 0 and "Enjoy your life!" in out, "the command runs the engine from a folder without ovra.rc",
        out[-2000:])
t.check(os.path.isfile(os.path.join(user, "ovra.rc")) and not os.path.islink(os.path.join(user, "ovra.rc"))
        and open(os.path.join(user, "ovra.rc")).read() == shipped, "the user's folder holds a copy of ovra.rc")
links = [os.path.join(user, f) for f in ("random1.bin", "random2.bin", "tourbook.bin", "mainbook.bin")] + [
    os.path.join(user, "egbb", f) for f in tables]
t.check(all(os.path.islink(f) and os.path.realpath(f).startswith(os.path.realpath(share)) for f in links),
        "the user's folder links to the shared books and tables", " ".join(sorted(os.listdir(user))))
log = os.path.join(user, "ovra.log")
t.check(os.path.isfile(log) and re.match(r"1:R\S*a8", open(log).read()), "the EPD report ovra.log is in the user's folder",
        open(log).read() if os.path.exists(log) else out[-2000:])
lrn = os.path.join(user, "ovra.lrn")
t.check(os.path.isfile(lrn) and os.path.getsize(lrn) == 4096 * 12, "the learning file ovra.lrn is in the user's folder")
t.check(not any(f.startswith("ovra") for f in os.listdir(elsewhere)), "nothing written where the command started",
        " ".join(os.listdir(elsewhere)))

# The user's own settings: learning on; the next runs must keep this copy.
with open(os.path.join(user, "ovra.rc"), "w") as f:
    f.write(shipped.replace("LEARN=0", "LEARN=1"))

# --- A short game under XBoard, ovra started as the plugin file says ----------------------
lines = match.opening_lines(os.path.join(HERE, "..", "..", "data", "mainbook.txt"), 1, 6, 1)
games, xb_out, hung = match.play_xboard(elsewhere, "fairymax", 1, "0:10", 40, -1, lines, fcp=command,
                                          max_moves=16, timeout=180)
t.check(not hung and len(games) == 1, "XBoard plays the game with the installed ovra", xb_out[-2000:])
for g in games:
    t.check("ovra" in (g.white + g.black).lower(), f"ovra plays ({g.white} - {g.black})")
    t.check(not g.incidents, f"the game ends by the rules or by XBoard's move limit ({g.reason!r})",
            "\n".join(g.incidents))
learned = open(lrn, "rb").read() if os.path.exists(lrn) else b""
records = sum(1 for i in range(0, len(learned), 12) if learned[i:i + 12].strip(b"\0"))
print(f"game: {' - '.join((g.white, g.black, g.result, g.reason)) if games else 'none'}; "
      f"{records} learning records written")
t.check(records > 0, "the game's searches wrote their learning into the user's folder")
t.check("LEARN=1" in open(os.path.join(user, "ovra.rc")).read(), "the user's ovra.rc is kept")
t.check(not any(f.startswith("ovra") for f in os.listdir(elsewhere)), "nothing of ovra in XBoard's folder",
        " ".join(os.listdir(elsewhere)))

# --- A folder with its own ovra.rc is used as it is -----------------------------------------
own = os.path.join(top, "own")
os.makedirs(own)
for f in ("random1.bin", "random2.bin", "tourbook.bin", "mainbook.bin"):
    os.symlink(os.path.join(share, f), os.path.join(own, f))
with open(os.path.join(own, "ovra.rc"), "w") as f:
    f.write(shipped.replace("EGBB=1", "EGBB=0"))
log_stamp = os.stat(log).st_mtime_ns if os.path.exists(log) else None
out, status = console(own, f"test {epd} 1 1\n", "nps")
t.check(status == 0 and "egbb=false" in out, "a folder with its own ovra.rc runs with those settings", out[-2000:])
t.check(os.path.isfile(os.path.join(own, "ovra.log"))
        and (os.stat(log).st_mtime_ns if os.path.exists(log) else None) == log_stamp,
        "its report goes to that folder, not to the user's")

after = snapshot(prefix)
changed = sorted(set(before.items()) ^ set(after.items()))
t.check(not changed, "nothing written into the installed tree", "\n".join(str(c) for c in changed[:20]))

# --- An update of the shared files: links to what went are dropped, new ones made ---------
table = os.path.join(share, "egbb", "kqk.w.cmp")
link = os.path.join(user, "egbb", "kqk.w.cmp")
mine = os.path.join(user, "egbb", "krpkr.w.cmp")  # a table of the user's own
with open(mine, "w") as f:
    f.write("user's table")
os.rename(table, table + ".gone")
console(elsewhere, "", "ovra#")
t.check(not os.path.lexists(link), "a link to a shared table that is gone is removed")
os.rename(table + ".gone", table)
console(elsewhere, "", "ovra#")
t.check(os.path.islink(link) and os.path.samefile(link, table), "a link to a shared table that came is made")
t.check(open(mine).read() == "user's table", "the user's own tables are left alone")

# --- The manual page ------------------------------------------------------------------------
page = os.path.join(prefix, "share", "man", "man6", "ovra.6")
p = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
t.check(p.returncode == 0 and p.stderr == "", "man --warnings -l formats the page without a warning", p.stderr)
text = re.sub(r".\x08", "", p.stdout)
flat = re.sub(r"\s+", "", text)  # long paths may be cut at a "/"
t.check(all(s in text for s in ("CONSOLE COMMANDS", "create_learn_file", "EGBBPATH", "RESIGN_VALUE",
                                "-autoInstall chess", "ovra-egbbgen", "ovra.lrn"))
        and share in flat,
        "the page covers commands, settings, XBoard, the bitbases and the installed paths", text[:3000])

# --- A C program against the installed module, built with pkg-config ------------------------
env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, "lib", "pkgconfig"))
flags = run(["pkg-config", "--cflags", "--libs", "ovra-egbb"], env=env)
folder = run(["pkg-config", "--variable=tables", "ovra-egbb"], env=env).stdout.strip()
module = run(["pkg-config", "--variable=module", "ovra-egbb"], env=env).stdout.strip()
t.check(flags.returncode == 0 and os.path.samefile(module, os.path.join(prefix, "libexec", "ovra", "ovra39-x64.so")),
        "pkg-config knows ovra-egbb and its module", flags.stdout + flags.stderr + module)
probe = os.path.join(top, "egbb_pkgconfig")
# A sanitized build's module needs its runtime in the program too.
cache = open(os.path.join(build, "CMakeCache.txt")).read()
sanitize = ["-fsanitize=address,undefined"] if re.search(r"^OVRA_SANITIZE:BOOL=ON$", cache, re.M) else []
p = run([found["cc"], "-Wall", "-Wextra", *sanitize, "-o", probe, os.path.join(HERE, "..", "egbb_pkgconfig.c")]
        + flags.stdout.split(), env=env)
t.check(p.returncode == 0 and p.stderr == "", "the C program builds with the flags of pkg-config",
        p.stdout + p.stderr)
if p.returncode == 0:
    p = run([probe, folder], env=env)
    t.check(p.returncode == 0, "it probes KRK positions through the installed module", p.stdout + p.stderr)

# --- The Debian package: the same files under /usr, no maintainer scripts ------------------
pkg = os.path.join(top, "package")
p = run(["cpack", "-G", "DEB", "-B", pkg, "--config", os.path.join(build, "CPackConfig.cmake")], timeout=300)
debs = [f for f in os.listdir(pkg) if f.endswith(".deb")] if os.path.isdir(pkg) else []
t.check(p.returncode == 0 and len(debs) == 1, "cpack -G DEB makes the package", p.stdout[-2000:] + p.stderr)
if debs:
    deb = os.path.join(pkg, debs[0])
    listing = run(["dpkg-deb", "-c", deb]).stdout
    packaged = sorted(line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d"))
    installed = sorted("/usr/" + rel for rel, _ in before.items() if not os.path.isdir(os.path.join(prefix, rel)))
    t.check(packaged == installed, "the package holds the installed files under /usr",
            "\n".join(sorted(set(packaged) ^ set(installed))[:20]))
    control = run(["dpkg-deb", "-I", deb]).stdout
    t.check(not re.search(r"\b(preinst|postinst|prerm|postrm)\b", control),
            "no maintainer scripts (apt remove leaves nothing behind)", control)
    t.check(re.search(r"^ Package: ovra$", control, re.M) and re.search(r"^ Section: games$", control, re.M),
            "the package is ovra, in games", control)
    manual = run(["sh", "-c", f"dpkg-deb --fsys-tarfile '{deb}' | tar -xO ./usr/share/man/man6/ovra.6"]).stdout
    t.check(r"/\:usr/\:share/\:games/\:ovra" in manual and top not in manual, "the packaged manual names /usr")

if t.failed:
    print(f"files kept in {top}")
else:
    shutil.rmtree(top, ignore_errors=True)
t.finish()
