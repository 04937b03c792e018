#pragma once
// Shared by the tests: play a script in-process, and read the screen.

#include <memory>
#include <string>
#include <string_view>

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

// The 9x9 cell at a cell origin, as colour numbers.
Image CellPicture(const Screen& screen, Cell cell);

}  // namespace kalmiro::test
