"""Drives the real program through pipes for the end-to-end tests."""
import atexit
import glob
import os
import select
import shutil
import subprocess
import tempfile
import time


class Failures:
    """Collects failed checks and prints the closing count line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {what}")
            if detail:
                print("---- output ----")
                print(detail)
                print("----------------")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        raise SystemExit(1 if self.failed else 0)


# A test that needs a program from a package it may lack ends with this status, which
# CTest reports as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def find_program(name, paths=("/usr/games",)):
    """The path of an installed program (on PATH or in one of paths), or None. Names listed
    in OVRA_ABSENT (comma-separated) count as absent, to try a machine without them."""
    if name in os.environ.get("OVRA_ABSENT", "").split(","):
        return None
    return shutil.which(name) or shutil.which(name, path=os.pathsep.join(paths))


def require_programs(names, install):
    """Ends the test as skipped, naming the command that installs them, unless every
    program of names is installed; returns their paths otherwise."""
    found = {n: find_program(n) for n in names}
    missing = [n for n, p in found.items() if p is None]
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not installed; install with: {install}")
        raise SystemExit(SKIPPED)
    return found


# The keys of ovra.rc in the order the file must give them, and the built-in values.
SETTINGS_KEYS = ["HASH", "HPAWN", "CHECKNODES", "NULLMOVE", "MTDF", "ABWINDOW", "FUTILITY", "RAZOR", "DELTA",
                 "LMR", "EGBB", "EGBBCACHE", "EGBBPATH", "5MEN", "LEARN", "RESIGN_VALUE", "BOOK"]
SETTINGS_DEFAULTS = {"HASH": 4, "HPAWN": 1024, "CHECKNODES": 10000, "NULLMOVE": 0, "MTDF": 0, "ABWINDOW": 100,
                     "FUTILITY": 0, "RAZOR": 0, "DELTA": 0, "LMR": 0, "EGBB": 0, "EGBBCACHE": 1, "EGBBPATH": "./",
                     "5MEN": 0, "LEARN": 0, "RESIGN_VALUE": -1000, "BOOK": 1}


def rc(**changes):
    """The text of an ovra.rc with the built-in values but for the changes (FIVEMEN for 5MEN)."""
    values = dict(SETTINGS_DEFAULTS, **{k.replace("FIVE", "5"): v for k, v in changes.items()})
    return "\n".join(f"{k}={values[k]}" for k in SETTINGS_KEYS) + "\n"


def workdir(build, rc=None):
    """A fresh working directory holding the data files of the build folder; removed at exit
    unless OVRA_KEEP_WORKDIRS is set (to look at what a failed run left)."""
    d = tempfile.mkdtemp(prefix="ovra-e2e-")
    if not os.environ.get("OVRA_KEEP_WORKDIRS"):
        atexit.register(shutil.rmtree, d, True)
    for f in glob.glob(os.path.join(build, "*.bin")):
        os.symlink(os.path.abspath(f), os.path.join(d, os.path.basename(f)))
    if rc is not None:
        with open(os.path.join(d, "ovra.rc"), "w") as f:
            f.write(rc)
    return d


def program(build):
    return os.path.abspath(os.path.join(build, "ovra"))


def session(build, text, cwd=None, timeout=120):
    """Runs the program on the whole input at once; returns (stdout, exit status)."""
    cwd = cwd or workdir(build)
    p = subprocess.run([program(build)], input=text, capture_output=True, text=True, cwd=cwd,
                       timeout=timeout)
    return p.stdout, p.returncode


def in_order(out, pieces):
    """True when every piece occurs in out, each after the previous one."""
    at = 0
    for piece in pieces:
        i = out.find(piece, at)
        if i < 0:
            return False
        at = i + len(piece)
    return True


class Engine:
    """An interactive run: send lines, wait for output, keep the input open."""

    def __init__(self, build, cwd=None):
        self.cwd = cwd or workdir(build)
        self.p = subprocess.Popen([program(build)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, cwd=self.cwd, bufsize=0)
        self.out = b""

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()

    def read_until(self, text, timeout=30):
        """Reads until text appears in the output after what was consumed; returns that output."""
        deadline = time.time() + timeout
        want = text.encode()
        while want not in self.out:
            left = deadline - time.time()
            if left <= 0:
                raise TimeoutError(f"no {text!r} within {timeout}s; got:\n{self.out.decode(errors='replace')}")
            r, _, _ = select.select([self.p.stdout], [], [], left)
            if r:
                chunk = os.read(self.p.stdout.fileno(), 65536)
                if not chunk:
                    raise EOFError(f"program ended before {text!r}; got:\n{self.out.decode(errors='replace')}")
                self.out += chunk
        i = self.out.index(want) + len(want)
        got, self.out = self.out[:i], self.out[i:]
        return got.decode(errors="replace")

    def close(self, timeout=30):
        try:
            self.p.stdin.close()
        except BrokenPipeError:
            pass
        rest = self.p.stdout.read()
        self.out += rest or b""
        return self.p.wait(timeout=timeout)

    def cleanup(self):
        shutil.rmtree(self.cwd, ignore_errors=True)
