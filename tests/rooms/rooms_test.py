#!/usr/bin/env python3
"""No include runs from a lower room to a higher one: each folder of src/ includes nothing of
the rooms it must not know. Prints every include that does, with its file and line.

    rooms_test.py SRC
"""

import re
import sys
from pathlib import Path

# A folder (with its subfolders), and the rooms its files may not include.
RULES = [
    # The platform, with the window's and the page's backends, knows nothing of the game.
    ("platform", ["board", "rules", "play", "end", "record", "game", "shell", "sgf", "engine", "headless"]),
    # The game's shared values, its flow and its questions stand below the procedures.
    ("game", ["end", "record", "sgf", "engine", "headless"]),
    # The board is cells, points and their drawing on the platform; the game's own screen, which
    # reads the game's pictures and counts, stands a room higher (game/screen.h).
    ("board", ["game", "play", "end", "record", "shell", "headless", "engine", "sgf"]),
    # The rules stand on the board's own types (board/types.h), below the game's shared values.
    ("rules", ["headless", "engine", "sgf", "play", "end", "record", "shell", "game"]),
    ("play", ["headless", "engine", "sgf"]),
    ("end", ["headless", "engine", "sgf"]),
    ("record", ["headless", "engine", "sgf"]),
    ("shell", ["headless", "engine", "sgf"]),
    # The converters read and write files as the game does, without a backend to run it on.
    ("sgf", ["headless", "engine", "shell"]),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main():
    src = Path(sys.argv[1])
    wrong = []
    for folder, forbidden in RULES:
        for file in sorted((src / folder).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                m = INCLUDE.match(line)
                if m and m.group(1) in forbidden:
                    wrong.append("%s:%d: %s/ includes %s/" % (file.relative_to(src), number, folder, m.group(1)))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
