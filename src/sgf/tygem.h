#pragma once
// Tygem's game records (".gib", as the game's own records are named, but another format): a
// header between \HS and \HE of lines "\[KEY=VALUE\]" in CP949 (Korean), and the moves between
// \GS and \GE, one line each ("STO 0 MOVE COLOUR X Y", a pass "SKI 0 MOVE"), the handicap on the
// line "INI 0 1 HANDICAP ...". Read into the game an SGF file of the same game makes, so that
// one conversion takes both to the game's own record.

#include <string_view>
#include <vector>

#include "record/gibo.h"
#include "sgf/convert.h"
#include "sgf/sgf.h"

namespace kalmiro::sgf {

// The game as one line of nodes: the root with the names (BR, WR their ranks), the result,
// the komi and the handicap stones on their usual points, then one node a move. Header texts
// come decoded to UTF-8 (CA[UTF-8]). Throws Error, with the line and column, where the file
// breaks its form; `notes` get what was skipped or not understood.
Collection ReadTygem(std::string_view text, std::vector<Note>* notes);

// The record of a Tygem game, by the conversion an SGF game takes.
Gibo TygemToGibo(std::string_view text, std::vector<Note>* notes);

// The record of a game from another program, told by its content (KindOfRecord): a Tygem
// record or an SGF game. A GIBO record is refused: it loads as it is.
Gibo ImportToGibo(std::string_view text, std::vector<Note>* notes);

}  // namespace kalmiro::sgf
