#!/usr/bin/env python3
"""The corpus of recorded games: makes its runs, records what they do, or checks them.

    python3 tests/corpus/make_corpus.py BUILD [RUN...]    check every run, or those named (ctest -L corpus)
    python3 tests/corpus/make_corpus.py BUILD --update    record the expected values again
    python3 tests/corpus/make_corpus.py BUILD --scripts   make the runs again, then record them

BUILD is a build folder (build/tests/corpus_check, the test programs). --update is for a commit
that means to change what a player sees, hears or saves: its message says why. --scripts only
when the corpus itself grows.

A run is a script of the headless driver (tests/corpus/runs/NAME.txt), played in a folder of its
own holding the files of tests/data and tests/corpus/files and an empty folder "sub". The runs:
  random-SEED   seeded random play (tests/robust/random_play_test.cpp, KALMIRO_RANDOM_SCRIPTS),
                the runs of at most MAX_KEYS keys from the seeds from FIRST_SEED on;
  suite-...     the scripts of the window and page tests, and every whole game the C++ tests play
                through test::Play (KALMIRO_KEEP_SCRIPTS), named by their test;
  play-...      the games written here, for what random keys seldom reach: the quit question,
                loss on time on each side, overtime, the layouts, the records of tests/data and
                bad files.
A "state atLINE.json" line every CHECKPOINT_KEYS keys (LINE its own line) marks a checkpoint;
random play has its keys merged into long "keys" lines. The runs are committed, not made at
test time: they were made by the game as it stood, and a game that behaves otherwise must not
be able to change them. So are the bad records of tests/corpus/files (bad_files below), for the
same reason: the inputs a run was recorded with stay as they were.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
ROOT = TESTS.parent
RUNS = HERE / "runs"
EXPECTED = HERE / "expected"
FILES = HERE / "files"

FIRST_SEED = 21000
RANDOM_RUNS = 270
MAX_KEYS = 1800
CHECKPOINT_KEYS = 40
JOBS = 4


def key_count(line):
    words = line.split()
    if not words:
        return 0
    if words[0] in ("keys", "press", "ahead"):
        return len(words) - 1
    if words[0] in ("type", "line", "write"):
        return max(1, len(line) - len(words[0]) - 3)
    return 1 if words[0] in ("close", "hold") else 0


def with_checkpoints(text, merge):
    """The script with its "keys" lines merged (when `merge`) and a checkpoint every few keys."""
    lines = []
    for line in text.splitlines():
        if merge and line.startswith("keys ") and lines and lines[-1].startswith("keys ") and len(lines[-1]) < 120:
            lines[-1] += line[4:]
        else:
            lines.append(line)
    out, keys = [], 0
    for i, line in enumerate(lines):
        out.append(line)
        keys += key_count(line)
        if keys >= CHECKPOINT_KEYS and i + 1 < len(lines):
            out.append("state at%d.json" % (len(out) + 1))
            keys = 0
    return "\n".join(out) + "\n"


def random_runs(build, folder):
    """The scripts of seeded random play: the short runs, as many as the corpus takes."""
    env = dict(os.environ, KALMIRO_RANDOM_SCRIPTS=str(folder), KALMIRO_RANDOM_SEED=str(FIRST_SEED),
               KALMIRO_RANDOM_GAMES="300")
    subprocess.run([str(build / "tests" / "robust_tests"), "--gtest_filter=Shards/RandomPlay.*"], env=env,
                   check=True, stdout=subprocess.DEVNULL, cwd=folder)
    runs = []
    for script in sorted(folder.glob("random-*.txt"), key=lambda p: int(p.stem.split("-")[1])):
        text = script.read_text()
        keys = int(re.search(r" (\d+) keys;", text.splitlines()[0]).group(1))
        if keys <= MAX_KEYS and len(runs) < RANDOM_RUNS:
            runs.append((script.stem, with_checkpoints(text, merge=True)))
    return runs


def test_name(name):
    return re.sub(r"[^A-Za-z0-9.-]+", "-", name).strip("-")


def suite_runs(build, folder):
    """The window and page tests' scripts, and every whole game the C++ tests play."""
    runs = []
    for name, parts in [("suite-window-game", ["window/game.txt"]), ("suite-window-play", ["window/play.txt"]),
                        ("suite-web-game-replay", ["web/game.txt", "web/replay.txt"])]:
        runs.append((name, with_checkpoints("".join((TESTS / p).read_text() for p in parts), merge=False)))
    data = str(TESTS / "data") + "/"
    programs = sorted(p for p in (build / "tests").glob("*_tests") if p.name != "robust_tests")
    programs.append(build / "tests" / "robust_tests")
    cases = []
    for program in programs:
        listing = subprocess.run([str(program), "--gtest_list_tests"], check=True, capture_output=True,
                                 text=True).stdout
        suite = None
        for line in listing.splitlines():
            if not line.startswith(" "):
                suite = line.split()[0]
            else:
                case = suite + line.split()[0]
                if not case.startswith(("WithGnuGo.", "Shards/")):
                    cases.append((program, case))

    def keep(item):
        program, case = item
        kept = folder / test_name(case)
        (kept / "cwd").mkdir(parents=True)
        env = dict(os.environ, KALMIRO_KEEP_SCRIPTS=str(kept), KALMIRO=str(build / "kalmiro"))
        subprocess.run([str(program), "--gtest_filter=" + case], env=env, cwd=kept / "cwd",
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = []
        for script in sorted(kept.glob("*.txt"), key=lambda p: int(p.stem)):
            text = script.read_text().replace(data, "")
            # A script naming a place outside its folder would not play the same elsewhere.
            if re.search(r'^[^#]*["\s]/', text, re.M):
                continue
            found.append(("suite-%s-%s" % (test_name(case), script.stem), with_checkpoints(text, merge=False)))
        return found

    seen = set()
    with ThreadPoolExecutor(JOBS) as pool:
        for found in pool.map(keep, cases):
            for name, text in found:
                if text not in seen:  # the same game played by two tests is one run
                    seen.add(text)
                    runs.append((name, text))
    return runs


def even(black="KIM", white="LEE", limit="00:30:00"):
    return 'keys 1\nline "%s"\nline "%s"\nline "%s"\n' % (black, white, limit)


def handicap(stones, limit="00:30:00"):
    return 'keys 2\nline "KIM"\nline "LEE"\nline "%s"\nline "%d"\n' % (limit, stones)


# A capture that leaves a ko, the refused retake and a take-back (the page's game).
KO = """keys W SPACE
keys KP6 SPACE
keys Z A A SPACE
keys KP6 KP6 KP6 SPACE
keys Z A A SPACE
keys KP6 SPACE
keys Z Z S S SPACE
keys KP8 KP8 KP8 KP4 KP4 KP4 SPACE
keys S SPACE
keys KP4 SPACE
keys KP6 KP6 KP6 KP6 KP6 SPACE
keys C
"""


def replay_to_end(name, steps=40):
    return 'keys 3\nline "%s"\n%s\nkeys X\n' % (name, "keys" + " SPACE" * steps)


def written_runs():
    """The games written here, each for something random keys seldom reach."""
    records = ["even_capture.gib", "handicap_count.gib", "no_moves.gib"]
    bad = ["short.gib", "header.gib", "point.gib", "removal.gib", "notanumber.gib", "sub", "missing.gib", ""]
    runs = {
        # Every record of tests/data replayed step by step, then automatically, then left.
        "play-records": "".join(replay_to_end(r) for r in records)
        + "".join('keys 3\nline "%s"\nkeys A\nwait 40\nkeys X X\n' % r for r in records)
        + 'keys 3\nline "even_capture.gib"\nkeys SPACE SPACE ESC\nkeys X\nkeys 4\n',
        # Records that do not load, and two that load though written by hand.
        "play-bad-files": "".join('keys 3\nline "%s"\nkeys X\n' % b for b in bad)
        + replay_to_end("bom.gib") + replay_to_end("noend.gib") + "keys 4\n",
        # Black's time runs out, then White's; each game saved.
        "play-loss-on-time": even(limit="00:00:03") + 'wait 70\nkeys Y\nline "black.gib"\nkeys X\n'
        + even(limit="00:00:03") + 'keys SPACE\nwait 4\nkeys 6 SPACE\nwait 66\nkeys Y\nline "white.gib"\nkeys X\n'
        + replay_to_end("black.gib", 4) + replay_to_end("white.gib", 6) + "keys 4\n",
        # Overtime on both sides: moves with a minute a move, the last ten seconds ticking.
        "play-overtime": even(limit="00:00:02") + "wait 5\nkeys SPACE\nwait 55\nkeys 6 SPACE\nwait 52\n"
        + "keys S SPACE\nwait 30\nkeys 6 SPACE\nwait 59.5\nkeys S SPACE\nwait 3\nkeys ESC\nwait 2\nkeys N\n"
        + "wait 2\nkeys Y\nwait 9\nkeys Y\nline \"over.gib\"\nkeys X\n" + replay_to_end("over.gib", 8) + "keys 4\n",
        # A ko game resigned by White, saved, replayed.
        "play-ko-resign": even() + KO + "keys ESC N Y\nwait 9\nkeys Y\nline \"ko.gib\"\nkeys X\n"
        + replay_to_end("ko.gib", 20) + "keys 4\n",
        # Handicap stones, a short game ended in the counting with claims on both sides.
        "play-handicap-count": handicap(5) + "keys 6 SPACE\nkeys W SPACE\nkeys 2 SPACE\nkeys ESC N N\n"
        + "wait 2\nkeys W W SPACE A A A SPACE ESC\nkeys 8 8 SPACE 4 SPACE ESC\nwait 12\nkeys Y\n"
        + 'line "count.gib"\nkeys X\n' + replay_to_end("count.gib", 12) + "keys 4\n",
        # The close button in a turn answered N, then at the end-of-game question Y.
        "play-quit-turn": even() + "keys W SPACE\nclose\nkeys N\nkeys 8 SPACE\nclose\nkeys X N\nkeys ESC\nclose\nkeys Y\n",
        # The close button at the save question and its file name: "Quit without saving?".
        "play-quit-save": even() + "keys SPACE\nkeys ESC Y\nwait 9\nclose\nkeys N\nkeys Y\ntype \"AB\"\nclose\n"
        + "keys N\nkeys BACKSPACE\nline \"C\"\nkeys X\nkeys 1\nline \"A\"\nline \"B\"\nline \"\"\nkeys ESC Y\nwait 9\n"
        + "close\nkeys Y\n",
        # The close button at the menu, in a replay and at "Press any key" ends at once.
        "play-quit-menu": "wait 2\nclose\n",
        "play-quit-replay": 'keys 3\nline "even_capture.gib"\nkeys SPACE SPACE\nclose\n',
        "play-quit-any-key": 'keys 3\nline "missing.gib"\nclose\n',
        # A German and a French keyboard: the diamond by place, names as typed, a held key.
        "play-layouts": "layout de\npress Digit1\nwrite \"Jörg\"\npress Enter\nlayout fr\nwrite \"Zoé\"\n"
        + "press Enter\nwrite \"00:30:00\"\npress Enter\npress KeyW KeyA KeyS Space\nhold Numpad8 1.5\n"
        + "press Space\npress Shift+KeyC\npress KeyC\nhold Space 2\npress Escape\npress KeyY\nwait 9\n"
        + "press KeyN\nlayout us\npress Digit4\n",
        # Keys typed ahead, past the buffer's fifteen, and dropped by a flush.
        "play-typed-ahead": even() + "ahead W W W W W W W W W W W W W W W W W W SPACE\nwait 1\n"
        + "keys SPACE\nahead 8 8 SPACE SPACE\nwait 2\nkeys ESC Y\nwait 9\nkeys N\nkeys X\nkeys 4\n",
    }
    return [(name, with_checkpoints(text, merge=False)) for name, text in runs.items()]


def bad_files():
    """Records written by hand: broken ones, and two that load though not as the game writes them."""
    good = (TESTS / "data" / "even_capture.gib").read_bytes()
    lines = good.split(b"\r\n")
    files = {
        "short.gib": b"\r\n".join(lines[:20]) + b"\r\n",
        "header.gib": b" 1 ,KIM\r\n" + b"\r\n".join(lines[1:]),
        "point.gib": b"\r\n".join(lines[:3] + [b" 400.1 "] + lines[4:]),
        "removal.gib": b"\r\n".join(lines[:2] + [b" 300 "] + lines[3:]),
        "notanumber.gib": b"\r\n".join(lines[:5] + [b" twelve "] + lines[6:]),
        "bom.gib": b"\xef\xbb\xbf" + good,
        "noend.gib": b"\r\n".join(line.replace(b" 99.9 ", b" 0 ") for line in lines),
    }
    FILES.mkdir(exist_ok=True)
    for name, data in files.items():
        (FILES / name).write_bytes(data)


def check(build, update, names=()):
    command = [str(build / "tests" / "corpus_check"), str(HERE), "--files", str(TESTS / "data"), "--files", str(FILES)]
    return subprocess.run(command + (["--update"] if update else []) + list(names)).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("runs", nargs="*", help="the runs to check (default: all)")
    parser.add_argument("--update", action="store_true", help="record the expected values again")
    parser.add_argument("--scripts", action="store_true", help="make the runs again, then record them")
    args = parser.parse_args()
    build = args.build.resolve()
    if args.scripts:
        with tempfile.TemporaryDirectory() as work:
            work = Path(work)
            (work / "random").mkdir()
            (work / "suite").mkdir()
            runs = random_runs(build, work / "random") + suite_runs(build, work / "suite") + written_runs()
        bad_files()
        shutil.rmtree(RUNS, ignore_errors=True)
        shutil.rmtree(EXPECTED, ignore_errors=True)
        RUNS.mkdir()
        EXPECTED.mkdir()
        for name, text in runs:
            (RUNS / (name + ".txt")).write_text(text)
        print("%d runs" % len(runs))
    return check(build, args.update or args.scripts, [] if args.scripts else args.runs)


if __name__ == "__main__":
    sys.exit(main())
