#!/usr/bin/env python3
"""A GTP engine that goes wrong on purpose, for the tests of a side played by an engine.

fake_gtp.py MODE [N [LOG]]
  plays    answers every command; genmove takes the first free point from the top left
  kgs      as plays, but lists kgs-time_settings among its commands, and takes it
  die N    as plays, but ends without a word at a genmove once N stones are on its board
  refuse   refuses every play and every loadsgf, as an engine does a move it finds illegal
  position refuses every play, but takes the position from loadsgf
  silent   never answers genmove
  nonsense answers genmove with a line that is not GTP
  twice    answers every genmove twice
  unasked  after every answer to genmove, an unnumbered answer nobody asked for
  noids    as plays, but never numbers its answers
  chatty   answers genmove with an answer that never ends, a few bytes at a time
  endless  answers genmove with an answer that never ends, as fast as it can
  slow N   waits N seconds before its first answer
  thinks N as plays, but takes N seconds over every genmove
  hangs C  as plays, but falls asleep for good at the command C (play, final_score...)
With LOG, it first starts a program of its own that holds its output for a minute, and writes
"start PID" (that program's) to LOG, then "genmove" there for every genmove asked, and every
time_settings, kgs-time_settings and time_left as it came; "asleep C" as it falls asleep.
It does not capture: it only needs free points, and captures only free more of them.
"""
import re
import subprocess
import sys
import time

COLUMNS = "ABCDEFGHJKLMNOPQRST"
mode = sys.argv[1] if len(sys.argv) > 1 else "plays"
asleep_at = sys.argv[2] if mode == "hangs" else None
limit = float(sys.argv[2]) if len(sys.argv) > 2 and not asleep_at else 0
log = sys.argv[3] if len(sys.argv) > 3 else None
stones = []  # vertices in the order they came
first = True


def note(line):
    if log:
        with open(log, "a") as out:
            out.write(line + "\n")


if log:
    child = subprocess.Popen(["sleep", "60"], stdout=sys.stdout)
    note("start %d" % child.pid)


def answer(text="", ok=True):
    global first
    if first and mode == "slow":
        time.sleep(limit)
    first = False
    number = "" if mode == "noids" else ident
    sys.stdout.write(("=" if ok else "?") + number + " " + text + "\n\n")
    sys.stdout.flush()


for line in sys.stdin:
    words = line.split()
    ident = ""
    if words and words[0].isdigit():
        ident = words.pop(0)
    if not words:
        continue
    command, args = words[0], words[1:]
    if command == asleep_at:
        note("asleep " + command)
        time.sleep(100000)
    if command == "quit":
        answer()
        break
    if command == "name":
        answer("Fake " + mode)
    elif command in ("boardsize", "komi", "protocol_version", "version"):
        answer("2" if command == "protocol_version" else "")
    elif command == "clear_board":
        stones = []
        answer()
    elif command == "play":
        if mode in ("refuse", "position"):
            answer("illegal move", ok=False)
        else:
            stones.append(args[1].upper())
            answer()
    elif command == "undo":
        if stones:
            stones.pop()
            answer()
        else:
            answer("cannot undo", ok=False)
    elif command == "loadsgf":
        if mode == "refuse":
            answer("cannot load file", ok=False)
            continue
        text = open(args[0]).read()
        stones = []
        for values in re.findall(r"A[BW]((?:\[[a-s]{2}\])+)", text):
            for point in re.findall(r"\[([a-s])([a-s])\]", values):
                stones.append(COLUMNS[ord(point[0]) - ord("a")] + str(19 - (ord(point[1]) - ord("a"))))
        answer("white" if "PL[W]" in text else "black")
    elif command == "genmove":
        note("genmove")
        if mode == "thinks":
            time.sleep(limit)
        if mode == "die" and len(stones) >= limit:
            sys.exit(1)
        if mode == "silent":
            continue
        if mode == "nonsense":
            sys.stdout.write("I think I will play somewhere nice\n\n")
            sys.stdout.flush()
            continue
        if mode in ("chatty", "endless"):
            sys.stdout.write("=" + ident + " ")
            while True:
                sys.stdout.write("x" * (64 if mode == "chatty" else 65536))
                sys.stdout.flush()
                if mode == "chatty":
                    time.sleep(0.01)
        free = [c + str(r) for r in range(19, 0, -1) for c in COLUMNS if c + str(r) not in stones]
        stones.append(free[0])
        answer(free[0])
        if mode == "twice":
            answer(free[0])
        if mode == "unasked":
            sys.stdout.write("= " + free[0] + "\n\n")
            sys.stdout.flush()
    elif command in ("time_settings", "time_left") or (command == "kgs-time_settings" and mode == "kgs"):
        note(" ".join(words))
        answer()
    elif command == "list_commands":
        known = ["boardsize", "clear_board", "final_score", "final_status_list", "genmove", "komi",
                 "list_commands", "loadsgf", "name", "play", "protocol_version", "quit", "time_left",
                 "time_settings", "undo", "version"]
        answer("\n".join(known + (["kgs-time_settings"] if mode == "kgs" else [])))
    elif command in ("final_status_list",):
        answer("")
    elif command == "final_score":
        answer("0")
    else:
        answer("unknown command", ok=False)
