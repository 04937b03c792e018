#pragma once
// The game's number forms: a figure as the record, the result and the converters write it, and
// the PRINT-USING fields of the panels and the counting.

#include <string>
#include <string_view>

namespace kalmiro {

// " 73.1": a blank for the sign ("-" when negative), seven significant digits, no trailing
// zeros, no point for a whole value.
std::string NumberText(double value);
// "###": the value rounded, right-aligned in 3 columns; "###.#": 5 columns, one decimal. A
// number too wide for its field is shown whole behind a "%".
std::string FormatNumber(std::string_view pattern, double value);

}  // namespace kalmiro
