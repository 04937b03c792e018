#!/usr/bin/env python3
"""Prints a headless driver script: a 300-move even game with a capture every three moves (a ko
fought over and over, the threats filling two walls apart), resigned and saved as FILE, then
loaded and replayed to its end with the space bar. Usage: long_game.py [FILE]

With --moves N --side black|white, the game of N moves between two machines instead: the keys
of one side's person only (Black's machine hosts and types the set-up), White's by the keypad,
resigned by Black, saved nowhere, and the host ends at the menu. Usage: long_game.py --moves
200 --side black"""

import argparse

KEYS = {"black": ("W", "A", "S", "Z"), "white": ("8", "4", "6", "2")}
MACHINE_KEYS = {"black": KEYS["black"], "white": ("KP8", "KP4", "KP6", "KP2")}


def game(count, keys):
    """The moves' key lines, each with the side that plays it."""
    at = [10, 10]
    moves = []

    def move(side, row, column):
        up, left, right, down = keys[side]
        pressed = [up] * max(0, at[0] - row) + [down] * max(0, row - at[0])
        pressed += [left] * max(0, at[1] - column) + [right] * max(0, column - at[1])
        moves.append((side, "keys " + " ".join(pressed + ["SPACE"])))
        at[:] = [row, column]

    for i, (row, column) in enumerate([(1, 2), (1, 3), (2, 1), (2, 4), (3, 2), (3, 3)]):
        move("black" if i % 2 == 0 else "white", row, column)
    black = [(r, c) for r in range(6, 20) for c in range(1, 10)]
    white = [(r, c) for r in range(6, 20) for c in range(11, 20)]
    move("black", *black.pop())
    move("white", 2, 2)
    while len(moves) + 6 <= count:
        move("black", 2, 3)  # takes the white stone; White may not take back at once
        move("white", *white.pop())
        move("black", *black.pop())
        move("white", 2, 2)  # takes the black stone
        move("black", *black.pop())
        move("white", *white.pop())
    while len(moves) < count:
        move("black" if len(moves) % 2 == 0 else "white", *(black if len(moves) % 2 == 0 else white).pop())
    return moves


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file", nargs="?", default="long.gib")
    parser.add_argument("--moves", type=int, default=300)
    parser.add_argument("--side", choices=["black", "white"])
    arguments = parser.parse_args()
    setup = ["keys 1", 'line "KIM"', 'line "LEE"', 'line "01:00:00"']
    if arguments.side:
        moves = game(arguments.moves, MACHINE_KEYS)
        lines = (setup if arguments.side == "black" else []) + [k for side, k in moves if side == arguments.side]
        # Black resigns; each machine's person says no to the save and goes back to the menu.
        lines += (["keys ESC Y"] if arguments.side == "black" else []) + ["keys N", "keys X"]
        lines += ["keys 4"] if arguments.side == "black" else []
    else:
        name = arguments.file
        lines = setup + [k for _, k in game(arguments.moves, KEYS)]
        lines += ["keys ESC Y", "keys Y", f'line "{name}"', "keys SPACE", "keys 3", f'line "{name}"']
        lines += ["keys " + " ".join(["SPACE"] * 20)] * (arguments.moves // 20 + 1)
        lines += ["keys SPACE", "keys 4"]
    print("\n".join(lines))


if __name__ == "__main__":
    main()
