#pragma once
// The GIBO file: a game record as text. Line 1 holds nine comma-separated header values, the
// lines after it one record entry each; every line ends in CR LF. Pure text in and out, so the
// layout can be tested byte for byte without a platform.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmiro {

struct Gibo {
    // The header, in the file's order: GameMode, BlackName, WhiteName, BlackTotal, WhiteTotal,
    // BlackHouses, WhiteHouses, ResultCode, ResultMessage. Pairs are indexed by Side.
    int GameMode = 1;
    std::array<std::string, 2> Name;
    std::array<float, 2> Total{};
    std::array<int, 2> Houses{};
    std::string ResultCode;
    std::string ResultMessage;
    // Entry i of the record is Entries[i - 1]. A file holds at least 500 entries.
    std::vector<float> Entries;

    bool operator==(const Gibo&) const = default;
};

// What a file holds, told from its first characters after a byte-order mark and white space:
// an SGF game starts with "(", a Tygem record with "\HS" (its header) or "\GS" (its moves).
// Anything else is taken for a GIBO record.
enum class RecordKind { Gibo, Sgf, Tygem };
RecordKind KindOfRecord(std::string_view text);

// A number as the file writes it: a blank in place of the sign, the digits, a blank (" 73.1 ").
std::string GiboNumber(double value);

// The whole file: the header line, then one line for every entry given, exactly as given.
std::string WriteGibo(const Gibo& gibo);

// Parses a whole file. Accepts LF line ends as well as CR LF, a byte-order mark in front of the
// header (as editors save UTF-8), and a last line without its line end; every line after the
// header is an entry. The header is read as a hand-written one may come: blanks before a field
// are skipped (a name keeps them), text after a number and a blank is skipped up to its comma,
// and a name or message too long for its place is cut to fit.
// Refuses, with `error` saying why in a few words: a game of another kind (an SGF game or a
// Tygem record, to be imported first), a file shorter than the header and 500
// entries, a header that does not parse, a line that does not hold one number, and, before the
// first end marker, an entry whose point lies off the board or a removal of a point where the
// replay shows no stone of the colour taken.
std::optional<Gibo> ReadGibo(std::string_view text, std::string* error);

}  // namespace kalmiro
