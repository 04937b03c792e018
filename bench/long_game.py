#!/usr/bin/env python3
"""Prints a headless driver script: a 300-move even game with a capture every three moves (a ko
fought over and over, the threats filling two walls apart), resigned and saved as FILE, then
loaded and replayed to its end with the space bar. Usage: long_game.py [FILE]"""

import sys

KEYS = {"black": ("W", "A", "S", "Z"), "white": ("8", "4", "6", "2")}
MOVES = 300


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "long.gib"
    lines = ["keys 1", 'line "KIM"', 'line "LEE"', 'line "01:00:00"']
    at = [10, 10]
    moves = []

    def move(side, row, column):
        up, left, right, down = KEYS[side]
        keys = [up] * max(0, at[0] - row) + [down] * max(0, row - at[0])
        keys += [left] * max(0, at[1] - column) + [right] * max(0, column - at[1])
        lines.append("keys " + " ".join(keys + ["SPACE"]))
        at[:] = [row, column]
        moves.append((side, row, column))

    for i, (row, column) in enumerate([(1, 2), (1, 3), (2, 1), (2, 4), (3, 2), (3, 3)]):
        move("black" if i % 2 == 0 else "white", row, column)
    black = [(r, c) for r in range(6, 20) for c in range(1, 10)]
    white = [(r, c) for r in range(6, 20) for c in range(11, 20)]
    move("black", *black.pop())
    move("white", 2, 2)
    while len(moves) + 6 <= MOVES:
        move("black", 2, 3)  # takes the white stone; White may not take back at once
        move("white", *white.pop())
        move("black", *black.pop())
        move("white", 2, 2)  # takes the black stone
        move("black", *black.pop())
        move("white", *white.pop())
    while len(moves) < MOVES:
        move("black" if len(moves) % 2 == 0 else "white", *(black if len(moves) % 2 == 0 else white).pop())
    lines += ["keys ESC Y", "keys Y", f'line "{name}"', "keys SPACE", "keys 3", f'line "{name}"']
    lines += ["keys " + " ".join(["SPACE"] * 20)] * (MOVES // 20 + 1)
    lines += ["keys SPACE", "keys 4"]
    print("\n".join(lines))


if __name__ == "__main__":
    main()
