#pragma once
// Shared by the tests: play a script in-process, and read the screen.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/session.h"

namespace kalmiro::test {

// Runs the whole game from `script` until the script is used up.
std::unique_ptr<HeadlessSession> Play(std::string_view script);

// The script lines that start an even game with names and a time limit, at Black's turn.
std::string EvenGame(std::string_view black = "BLACK", std::string_view white = "WHITE",
                     std::string_view limit = "01:00:00");
// The same for a handicap game, at White's first turn.
std::string HandicapGame(int stones, std::string_view limit = "01:00:00");

// The characters of a text row as drawn, by matching each cell against the font.
// Unknown pictures read as '?'.
std::string TextRow(const Screen& screen, int row);

// `width` characters of a text row from `column` on (both from 1).
std::string Text(const Screen& screen, int row, int column, int width);

// A count as a panel writes it, right-aligned in three columns ("  7", " 42"), written out
// here rather than by the number forms the game's screens are made with.
inline std::string InThreeColumns(int count) {
    const std::string digits = std::to_string(count);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
}

// The 9x9 cell at a cell origin, as colour numbers.
Image CellPicture(const Screen& screen, Cell cell);

// The board cursor's cell.
inline Cell Cursor(const Game& game) { return {game.CursorX, game.CursorY}; }

// The record's entries in use, 1..MoveCount.
std::vector<float> Record(const Game& game);

// The sounds of the log without their times: "beep", "tone 80 1", "notes L32BP32Bp32b".
std::vector<std::string> Sounds(const HeadlessPlatform& platform);
// How many sounds are `what` or begin with it and a blank: "beep", "tone", "tone 80 1".
int Count(const HeadlessPlatform& platform, std::string_view what);
inline int Beeps(const HeadlessPlatform& platform) { return Count(platform, "beep"); }
// When each sound that is exactly `what` started, in seconds of virtual time.
std::vector<double> SoundTimes(const HeadlessPlatform& platform, std::string_view what);

}  // namespace kalmiro::test

namespace kalmiro::test {

// A game screen ready for play with no script, for tests that call the rules directly.
// Positions are text diagrams of the top-left corner of the board, one line a row:
// '.' empty, 'X' black, 'O' white, '7' just emptied, 'K' ko point, '#' counted house.
struct Table {
    Table();
    // Puts the diagram's stones on the board and on the screen (rows and columns from 1).
    void Setup(std::string_view diagram);
    // Plays `script` from the start of procedure `from` until the script is used up; returns
    // the name of the procedure then waiting.
    std::string Run(std::string_view script, Procedure from);
    // The capture step of a placement of `mover`'s stone at P, as the turn loop runs it: the
    // rules' removals shown. Returns the points taken off.
    std::vector<int> Captures(int p, Side mover);
    Game game;
    HeadlessPlatform platform;
};

// A diagram's lines without their indent, blank lines left out.
std::vector<std::string> Lines(std::string_view diagram);
// The same joined, each line ended: as Diagram() writes it.
std::string Normalized(std::string_view diagram);

// The top-left rows x columns of the board as a diagram in the same letters; codes without a
// letter show as '?'.
std::string Diagram(const Game& game, int rows, int columns);
std::string Diagram(const Game& game, std::string_view sameShapeAs);

// Points whose code is a walk mark (11, 12, 14, 21, 22, 24, 31, 32, 34, 41, 42), as text.
std::string WalkMarksLeft(const Game& game);

// Every cell of the board compared with the picture its code calls for (grid for an empty
// point, stone, grid and cross on a ko point or a counted house), the cursor on its cell when
// `cursorShown`, and every board pixel outside the cells with a fresh grid. "" when all hold,
// else the first points that differ.
std::string ScreenMismatches(const Game& game, const Screen& screen, bool cursorShown = true);

}  // namespace kalmiro::test

namespace kalmiro::test {

// Keys that play stones on `points` in turn, the first by `first`: each player walks the shared
// cursor there with its own keys (W A S Z for Black, 8 4 6 2 for White) and presses Space.
// The cursor is assumed at the centre when the first move starts.
std::string MovesScript(const std::vector<int>& points, Side first = kBlack);

// Keys for one player that walk the cursor from one cell to another's point and press Space.
std::string MoveKeys(Cell from, int point, Side side);

}  // namespace kalmiro::test
