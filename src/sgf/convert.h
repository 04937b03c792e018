#pragma once
// Game records between the GIBO file and SGF. Either way the result shows the game the
// replay shows: the same stones in the same order. What one side cannot hold is refused
// (sgf::Error, with the place in the file) or dropped with a note that says what was lost.

#include <string>
#include <string_view>
#include <vector>

#include "record/gibo.h"
#include "sgf/sgf.h"

namespace kalmiro::sgf {

// Something given up or changed on the way. A GIBO place is its line (column 0).
struct Note {
    std::string text;
    Where where;
    bool located = false;
};

// The SGF of a record: the root with the game's values, the handicap stones, and the moves up
// to the end marker (removals follow from the rules and are not written). Throws Error when a
// move stands on a stone the rules have left on the board, which no Go program would take.
std::string GiboToSgf(const Gibo& gibo, std::vector<Note>* notes);

// The record of an SGF game's main line, captures found by the game's own rules, the end
// marker, and filler to the file's 500 entries. Throws Error for malformed SGF and for what a
// record cannot carry: another board, white or later setup stones, a move on a stone, a move
// that would leave its own stones without a liberty.
Gibo SgfToGibo(std::string_view text, std::vector<Note>* notes);
// The same for a game already read: the first game of the collection.
Gibo SgfToGibo(const Collection& sgf, std::vector<Note>* notes);

}  // namespace kalmiro::sgf
