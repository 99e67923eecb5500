#!/usr/bin/env python3
"""A target's standard error appended to a log that is already past the one-megabyte cap
the targets set on the files they write: every line must still reach the log, and the
run must succeed (a libFuzzer program ends as a failure when its output cannot be
written, which is how a long CI log once failed the corpus replays).

Usage: stderr_log_test.py REPLAY_PROGRAM INPUT"""
import os
import subprocess
import sys
import tempfile
import time

# The replay program's last line for a single input.
LAST_LINE = "1 inputs replayed"


def main():
    program, one_input = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "run.log")
        filler = b"earlier output\n" * 100000  # 1.5 MB
        with open(log_path, "wb") as log:
            log.write(filler)
        with open(log_path, "ab") as log:
            rc = subprocess.run([program, one_input], stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log, timeout=120).returncode
        # The relay may pass on the last lines just after the program has ended.
        deadline = time.monotonic() + 10
        while True:
            with open(log_path, "rb") as log:
                log.seek(len(filler))
                tail = log.read().decode("utf-8", "replace")
            if LAST_LINE in tail or time.monotonic() > deadline:
                break
            time.sleep(0.05)
    print(tail)
    if rc != 0:
        sys.exit(f"exit code {rc}")
    if LAST_LINE not in tail:
        sys.exit("the run's last line is missing from the log")


if __name__ == "__main__":
    main()
