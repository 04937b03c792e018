#!/usr/bin/env python3
"""Plays the seed games of the record fuzzer in the headless driver and saves each as a GIBO file
in fuzz/corpus/. Usage: make_corpus.py PATH_TO_KALMIRO"""

import os
import subprocess
import sys
import tempfile

KEYS = {"black": ("W", "A", "S", "Z"), "white": ("8", "4", "6", "2")}


class Game:
    """Key lines for one game; the shared cursor starts on the centre point."""

    def __init__(self, setup):
        self.lines = list(setup)
        self.row, self.column = 10, 10

    def move(self, side, row, column):
        up, left, right, down = KEYS[side]
        keys = [up] * max(0, self.row - row) + [down] * max(0, row - self.row)
        keys += [left] * max(0, self.column - column) + [right] * max(0, column - self.column)
        self.lines.append("keys " + " ".join(keys + ["SPACE"]))
        self.row, self.column = row, column

    def moves(self, first, points):
        side = first
        for row, column in points:
            self.move(side, row, column)
            side = "white" if side == "black" else "black"

    def take_back(self, side, row, column):
        # The cursor goes to the stone taken back.
        self.keys("C")
        self.row, self.column = row, column

    def keys(self, *keys):
        self.lines.append("keys " + " ".join(keys))

    def save(self, name):
        self.lines += ["keys Y", f'line "{name}"']
        return "\n".join(self.lines) + "\n"


def even(limit="01:00:00"):
    return ["keys 1", 'line "KIM"', 'line "LEE"', f'line "{limit}"']


def handicap(stones):
    return ["keys 2", 'line "PARK"', 'line "CHOI"', 'line "00:30:00"', f'line "{stones}"']


def capture_and_resign():
    # Black takes a white stone in the corner and another on the side; White resigns.
    game = Game(even())
    game.moves("black", [(1, 2), (1, 1), (2, 1), (10, 1), (9, 1), (5, 5), (11, 1)])
    game.move("black", 10, 2)
    game.keys("ESC", "N", "Y")
    return game.save("resign.gib")


def ko_and_count():
    # A ko taken and retaken, the retake taken back, then both count; Black's claim takes in
    # white stones as dead.
    game = Game(even())
    game.moves("black", [(1, 2), (1, 3), (2, 1), (2, 4), (3, 2), (3, 3), (10, 10), (2, 2), (2, 3)])
    game.moves("white", [(15, 15), (15, 3), (2, 2)])
    game.take_back("black", 2, 2)  # White's turn again, to play elsewhere
    game.moves("white", [(16, 16), (17, 3), (5, 5)])
    game.keys("ESC", "N", "N")
    game.keys("W", "W", "W", "W", "A", "A", "A", "A", "SPACE", "ESC", "ESC")
    return game.save("count.gib")


def handicap_count(stones):
    game = Game(handicap(stones))
    game.moves("white", [(3, 3), (3, 4), (4, 3), (17, 17), (16, 17)])
    game.keys("ESC", "N", "N", "SPACE", "ESC", "8", "8", "SPACE", "ESC")
    return game.save(f"handicap{stones}.gib")


def lost_on_time():
    # No time limit: every move has one minute, and White lets it run out.
    game = Game(even(""))
    game.moves("black", [(4, 4), (16, 16), (4, 16)])
    game.lines.append("wait 61")
    return game.save("time.gib")


def long_ko_fight():
    # A ko fought over and over, the threats filling two walls apart, until the record passes the
    # file's 500 lines.
    game = Game(even())
    game.moves("black", [(1, 2), (1, 3), (2, 1), (2, 4), (3, 2), (3, 3)])
    black = [(r, c) for r in range(6, 20) for c in range(1, 10)]
    white = [(r, c) for r in range(6, 20) for c in range(11, 20)]
    game.move("black", *black.pop())
    game.move("white", 2, 2)
    while len(black) >= 2 and len(white) >= 2:
        game.move("black", 2, 3)  # takes the white stone: White may not retake at once
        game.move("white", *white.pop())
        game.move("black", *black.pop())
        game.move("white", 2, 2)  # takes back
        game.move("black", *black.pop())
        game.move("white", *white.pop())
    game.keys("ESC", "Y")
    return game.save("long.gib")


def main():
    kalmiro = os.path.abspath(sys.argv[1])
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(corpus, exist_ok=True)
    games = [capture_and_resign(), ko_and_count(), handicap_count(6), handicap_count(9), lost_on_time(),
             long_ko_fight()]
    with tempfile.TemporaryDirectory() as folder:
        for script in games:
            with open(os.path.join(folder, "script.txt"), "w") as out:
                out.write(script)
            subprocess.run([kalmiro, "--headless", "--script", "script.txt"], cwd=folder, check=True)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".gib"):
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                # Seeds are kept without the extension of a saved game, so they are never
                # mistaken for one.
                with open(os.path.join(corpus, name[: -len(".gib")] + ".record"), "wb") as f:
                    f.write(data)
                print(name, data.count(b"\n") - 1, "entries")


if __name__ == "__main__":
    main()
