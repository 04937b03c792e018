#!/usr/bin/env python3
"""No room of src/ stands on a higher one: each folder includes nothing of the rooms it must not
know, and (given the folder of the game library's object files) none of its object files needs
a symbol that only a higher room defines. The platform holds none of the game's forms. Prints
every include, every symbol and every form that does.

    rooms_test.py SRC [OBJECTS]
"""

import re
import subprocess
import sys
from pathlib import Path

# A folder (with its subfolders), and the rooms its files may not include.
RULES = [
    # The platform, with the window's and the page's backends, knows nothing of the game.
    ("platform", ["board", "rules", "play", "end", "record", "game", "shell", "sgf", "engine", "headless", "dispatch", "speech", "net"]),
    # The game's shared values, its flow and its questions stand below the procedures.
    ("game", ["end", "record", "sgf", "engine", "headless", "dispatch", "play", "shell", "speech", "net"]),
    # The board is cells, points and their drawing on the platform; the game's own screen, which
    # reads the game's pictures and counts, stands a room higher (game/screen.h).
    ("board", ["game", "play", "end", "record", "shell", "headless", "engine", "sgf", "dispatch", "speech", "net"]),
    # The rules stand on the board's own types (board/types.h), below the game's shared values.
    ("rules", ["headless", "engine", "sgf", "play", "end", "record", "shell", "game", "dispatch", "speech", "net"]),
    # The procedures' rooms know each other's pieces, never the dispatch that runs them.
    ("play", ["headless", "engine", "sgf", "dispatch", "speech", "net"]),
    ("end", ["headless", "engine", "sgf", "dispatch", "speech", "net"]),
    ("record", ["headless", "engine", "sgf", "dispatch", "speech", "net"]),
    ("shell", ["headless", "engine", "sgf", "dispatch", "speech", "net"]),
    # The converters read and write files as the game does, without a backend to run it on.
    ("sgf", ["headless", "engine", "shell", "dispatch", "net"]),
    ("dispatch", ["headless", "engine", "sgf", "net"]),
    # A player at another machine is a seat: it presses keys, it knows no procedure.
    ("net", ["headless", "dispatch", "play", "shell", "record", "speech"]),
    # The game in words watches what the game tells, below whatever speaks it.
    ("speech", ["headless", "engine", "sgf", "dispatch", "play", "shell", "record", "net"]),
]

# The game's own forms, which the platform must not take back: the PRINT-USING fields and the
# record's figures (game/numbers.h), a clock's "hh:mm:ss" (game/clock.h). The platform writes
# text and counts seconds.
GAME_FORMS = [
    ("platform", re.compile(r"\b(NumberText|FormatNumber|WriteFormattedNumber|ClockText|ClockSeconds)\b"),
     "a number or clock form of the game"),
    ("platform", re.compile(r'"#+(\.#+)?"'), "a PRINT-USING field"),
    ("platform", re.compile(r"%0?2l?[dui]:%0?2l?[dui]"), "a clock's hh:mm:ss"),
    ("platform", re.compile(r"%\.7g"), "the record's seven-digit figure"),
]

# How high each room stands, for the link: a room's objects may need what its own room or a
# lower one defines. Rooms of one height may need each other.
HEIGHT = {
    "platform": 0,
    "board": 1,
    "rules": 1,
    "game": 2,
    "shell": 3,
    "play": 3,
    "end": 3,
    "record": 3,
    "sgf": 4,
    "dispatch": 4,
    "speech": 4,
    "engine": 5,
    "net": 5,
    "headless": 5,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def includes(src):
    wrong = []
    for folder, forbidden in RULES:
        for file in sorted((src / folder).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                m = INCLUDE.match(line)
                if m and m.group(1) in forbidden:
                    wrong.append("%s:%d: %s/ includes %s/" % (file.relative_to(src), number, folder, m.group(1)))
    return wrong


def forms(src):
    wrong = []
    for folder, pattern, what in GAME_FORMS:
        for file in sorted((src / folder).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                if pattern.search(line):
                    wrong.append("%s:%d: %s/ holds %s" % (file.relative_to(src), number, folder, what))
    return wrong


def symbols(src, objects):
    """Each object file's room, what it needs and what it defines, by nm. An object whose source
    is gone (a file moved since the last build) is no part of the library."""
    needed, defined = [], {}
    files = [obj for obj in sorted(objects.rglob("*.o")) if (src / obj.relative_to(objects).with_suffix("")).exists()]
    for obj in files:
        room = obj.relative_to(objects).parts[0]
        if room not in HEIGHT:
            raise SystemExit("%s: a room the link check does not know; give it a height" % obj)
        out = subprocess.run(["nm", str(obj)], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 2 and parts[0] == "U":
                needed.append((room, obj, parts[1]))
            elif len(parts) == 3 and parts[1] in "TDBRWVu":
                defined.setdefault(parts[2], set()).add(room)
    return files, needed, defined


def links(src, objects):
    files, needed, defined = symbols(src, objects)
    if not files:
        raise SystemExit("no object files under %s" % objects)
    wrong = []
    for room, obj, symbol in needed:
        rooms = defined.get(symbol)
        if rooms and min(HEIGHT[r] for r in rooms) > HEIGHT[room]:
            name = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
            wrong.append("%s: %s/ needs %s, defined in %s/" % (obj.relative_to(objects), room, name, "/, ".join(sorted(rooms))))
    return wrong


def main():
    src = Path(sys.argv[1])
    wrong = includes(src) + forms(src)
    if len(sys.argv) > 2:
        wrong += links(src, Path(sys.argv[2]))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
