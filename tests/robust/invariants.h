#pragma once
// What must hold of a game at every key, whatever keys or files it was given: used by the random
// play driver after every key and by the record fuzzer after every replay step.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/screen.h"

namespace kalmiro::robust {

// The board as a record describes it: stones placed and removed from an empty board.
struct RecordBoard {
    std::array<std::int16_t, kPoints + 1> board{};  // 0, 10 or 20 only
    std::array<int, 2> removed{};                   // stones of each colour taken off
    int endMarker = 0;                              // index of the first end marker, 0 none
    std::string problems;                           // entries that do not fit the board
};

// Entries first..last of a record played by the game: p + 0.1 black, p + 0.2 white, a whole p
// the stone on p removed (the colour opposite to the placement before the run), 99.9 the end.
// After the end marker only removals of the counting follow: white stones (Black's claims) up to
// entry `blackClaimsEnd`, black stones after it.
RecordBoard ReadPlayedRecord(const std::vector<float>& record, int last, int blackClaimsEnd);

// Entries 1..last as the replay reads them: every entry it shows is a placement (white for a
// fraction near .2, black for any other), a whole number right after one a removal; in a handicap
// game the leading entries near .1 are black stones. `problems` names removals of a point that
// does not hold a stone of the removed colour: a file that does this has no picture to compare.
RecordBoard ReadReplayedRecord(const std::vector<float>& record, int last, bool handicapGame);

// The board codes a scene may show between two keys, as text when another is found.
std::string UnexpectedCodes(const Game& game);

// The board with marks taken as what they stand for (7, 44 and 88 are empty points) against the
// record's board, as text when they differ.
std::string BoardDiffers(const Game& game, const RecordBoard& expected);

// The ban: KoPoint names the one point of code 44 and its cell, or is 0 with no such point.
std::string KoProblems(const Game& game);

// A cursor standing on a cell of the board.
bool CursorOnBoard(const Game& game);

// A copy of the game whose board is the record's, for comparing the screen with what a record
// shows (ScreenMismatches of tests/support).
Game WithBoard(const Game& game, const RecordBoard& record);

}  // namespace kalmiro::robust
