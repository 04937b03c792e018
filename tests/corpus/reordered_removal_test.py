#!/usr/bin/env python3
"""The corpus catches a reordered removal: a record whose two removals after one move are
swapped (the same stones taken, in the other order) must make the run that replays it differ,
and the run must match with the record as it was.

    reordered_removal_test.py CORPUS_CHECK TESTS_DIR
"""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

RUN = "play-records"
RECORD = "even_capture.gib"


def main():
    check, tests = Path(sys.argv[1]), Path(sys.argv[2])
    corpus = tests / "corpus"
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        for part in ("runs", "expected"):
            (work / part).mkdir()
            shutil.copy(corpus / part / (RUN + ".txt"), work / part)
        command = [str(check), str(work), "--files", str(tests / "data"), "--files", str(corpus / "files")]
        same = subprocess.run(command + [RUN], capture_output=True, text=True)
        if same.returncode != 0:
            print("the run does not match with the record as it is:\n" + same.stderr)
            return 1
        lines = (tests / "data" / RECORD).read_bytes().split(b"\r\n")
        # A removal is a point alone, without a colour's fraction: the first two in a row.
        removal = re.compile(rb"^ \d+ $")
        at = next(i for i in range(1, len(lines) - 1)
                  if removal.match(lines[i]) and removal.match(lines[i + 1]) and lines[i] != lines[i + 1])
        lines[at], lines[at + 1] = lines[at + 1], lines[at]
        (work / "files").mkdir()
        (work / "files" / RECORD).write_bytes(b"\r\n".join(lines))
        swapped = subprocess.run(command + ["--files", str(work / "files"), RUN], capture_output=True, text=True)
        print(swapped.stderr, end="")
        if swapped.returncode != 1 or "differs at checkpoint" not in swapped.stderr:
            print("the removals of lines %d and %d swapped were not caught" % (at + 1, at + 2))
            return 1
    print("caught")
    return 0


if __name__ == "__main__":
    sys.exit(main())
