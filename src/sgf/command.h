#pragma once
// The command-line conversions: "--to-sgf GAME [OUT]" and "--import GAME [OUT]" (also named
// "--from-sgf"), which takes an SGF game or a Tygem record, told by its content.

#include <ostream>
#include <string>
#include <vector>

namespace kalmiro::sgf {

// `files` holds the input and, when given, the output; without one the result goes to `out`.
// The output is written beside its target and renamed over it, as a save is. Every message
// goes to `err` as "kalmiro: FILE:LINE:COLUMN: what". Returns 0, or 2 when the input cannot be
// read or converted or the output cannot be written.
int ToSgfCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);
int FromSgfCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace kalmiro::sgf
