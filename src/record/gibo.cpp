#include "record/gibo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/game.h"
#include "game/numbers.h"
#include "record/entry.h"
#include "rules/position.h"

namespace kalmiro {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kHeaderFields = 9;
constexpr std::array<std::string_view, 6> kResultCodes = {"BB", "WB", "BT", "WT", "BC", "WC"};
// Far beyond any real score of a game the file's 500 entries hold, and small enough that every
// figure then fits its panel. A longer game may have taken a stone with every entry more, and
// its totals may pass this by as much: the file holds what the counting showed.
constexpr float kLargestTotal = 999.5f;

std::string_view SkipBlanks(std::string_view field) {
    const auto start = field.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : field.substr(start);
}

// What may follow a number: on an entry's line only blanks; in a header field anything after
// a blank, since the rest of the field up to its comma is skipped.
enum class After { Blanks, AnythingAfterABlank };

// Blanks, then a number without sign or exponent: the only form the file holds.
std::optional<float> ParseNumber(std::string_view field, After after) {
    field = SkipBlanks(field);
    std::size_t length = 0, digits = 0, points = 0;
    for (; length < field.size(); ++length) {
        const char c = field[length];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            break;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;
    // A number ends at a blank or at the end of its field.
    const std::string_view rest = field.substr(length);
    if (!rest.empty() && rest.front() != ' ') return std::nullopt;
    if (after == After::Blanks && rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + length, value, std::chars_format::fixed);
    if (error != std::errc() || end != field.data() + length) return std::nullopt;
    // The form has no exponent, so a value it could not write back is none of its numbers: a
    // loaded record's entries go on into the files of later games.
    if (value >= 1e7f || (value > 0 && value < 1e-4f)) return std::nullopt;
    return value;
}

std::optional<float> HeaderNumber(std::string_view field) { return ParseNumber(field, After::AnythingAfterABlank); }

std::optional<int> HeaderWhole(std::string_view field, int largest) {
    const auto value = HeaderNumber(field);
    if (!value || *value != std::floor(*value) || *value > static_cast<float>(largest)) return std::nullopt;
    return static_cast<int>(*value);
}

// Texts as set-up and the results make them: printable characters only, and no longer than
// their place on the screen. A longer one, as written by hand, is cut to fit, as the set-up
// cuts a name typed too long.
std::optional<std::string> PlainText(std::string_view text, std::size_t longest) {
    text = text.substr(0, longest);
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; })) return std::nullopt;
    return std::string(text);
}

std::optional<Gibo> ParseHeader(std::string_view line, float largestTotal) {
    // Names hold no comma, so the first eight fields end at commas and the message runs to
    // the end of the line, commas and trailing blanks included.
    std::array<std::string_view, kHeaderFields> field;
    for (int i = 0; i < kHeaderFields - 1; ++i) {
        const auto comma = line.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        field[i] = line.substr(0, comma);
        line.remove_prefix(comma + 1);
    }
    field[kHeaderFields - 1] = line;

    // Leading blanks are skipped in every field but the names, which keep them so that a name
    // saved with a blank in front reads back as it was typed.
    Gibo gibo;
    const auto mode = HeaderWhole(field[0], 2);
    if (!mode || *mode < 1) return std::nullopt;
    gibo.GameMode = *mode;
    for (Side side : {kBlack, kWhite}) {
        auto name = PlainText(field[1 + side], kNameLength);
        const auto total = HeaderNumber(field[3 + side]);
        const auto houses = HeaderWhole(field[5 + side], kPoints);
        if (!name || !total || *total > largestTotal || !houses) return std::nullopt;
        gibo.Name[side] = std::move(*name);
        gibo.Total[side] = *total;
        gibo.Houses[side] = *houses;
    }
    // No code at all is a game without a winner, as an imported record may be.
    const std::string_view code = SkipBlanks(field[7]);
    if (!code.empty() && std::find(kResultCodes.begin(), kResultCodes.end(), code) == kResultCodes.end())
        return std::nullopt;
    gibo.ResultCode = code;
    auto message = PlainText(SkipBlanks(field[8]), kMessageLength);
    if (!message) return std::nullopt;
    gibo.ResultMessage = std::move(*message);
    return gibo;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // Empty lines at the very end, as an editor may leave them, are no entries.
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The stones the replay shows as it reads the record, entry by entry up to the end marker, on
// the game's position: the handicap stones of a handicap game, then each placement with the
// whole numbers after it taking stones of the other colour off. A placement is good only on a
// point that shows no stone, and a removal only where a stone of that colour stands, so a move
// never takes more stones than the board holds, nor one twice, and no stone hides another.
// Play itself never puts a stone on a stone nor takes one that is not there, so every record
// the game writes, take-backs and handicaps included, reads back.
class ShownStones {
public:
    explicit ShownStones(int gameMode) : handicapStones_(gameMode != 1) {}

    // Takes the next entry before the end marker; what is wrong with it, or nullptr.
    const char* Take(float entry) {
        const int p = PointOfEntry(entry);
        if (handicapStones_ && IsHandicapStone(entry)) return Put(p, kBlack);
        handicapStones_ = false;
        // A whole number first of all, or first after the handicap stones, is shown as a stone.
        if (takenStone_ != code::kEmpty && IsRemoval(entry)) {
            if (shown_.Board[p] != takenStone_) return "bad removal";
            shown_.Board[p] = code::kEmpty;
            return nullptr;
        }
        const Side placed = PlacedColour(entry);
        takenStone_ = code::StoneOf(Opponent(placed));
        return Put(p, placed);
    }

private:
    const char* Put(int p, Side side) {
        if (shown_.Occupied(p)) return "bad placement";
        shown_.Put(p, side);
        return nullptr;
    }

    bool handicapStones_;
    int takenStone_ = code::kEmpty;  // the stones the removals after the last placement take
    Position shown_;
};

}  // namespace

RecordKind KindOfRecord(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const auto start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string_view::npos) return RecordKind::Gibo;
    text.remove_prefix(start);
    if (text.front() == '(') return RecordKind::Sgf;
    if (text.starts_with("\\HS") || text.starts_with("\\GS")) return RecordKind::Tygem;
    return RecordKind::Gibo;
}

std::string GiboNumber(double value) { return NumberText(value) + " "; }

std::string WriteGibo(const Gibo& gibo) {
    std::string text = GiboNumber(gibo.GameMode);
    for (const auto& name : gibo.Name) text += "," + name;
    for (float total : gibo.Total) text += "," + GiboNumber(total);
    for (int houses : gibo.Houses) text += "," + GiboNumber(houses);
    text += "," + gibo.ResultCode + "," + gibo.ResultMessage;
    text += kLineEnd;
    for (float entry : gibo.Entries) {
        text += GiboNumber(entry);
        text += kLineEnd;
    }
    return text;
}

std::optional<Gibo> ReadGibo(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Gibo> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Said so that it fits the message row after "Can't Load: ".
    switch (KindOfRecord(text)) {
        case RecordKind::Sgf: return fail("an SGF record; import first");
        case RecordKind::Tygem: return fail("a Tygem record; import first");
        case RecordKind::Gibo: break;
    }
    // Editors may save a UTF-8 file with a byte-order mark in front: it is no part of the header.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    const auto lines = SplitLines(text);
    if (lines.empty()) return fail("the file is empty");
    if (lines.size() < 1 + static_cast<std::size_t>(kRecordLines)) return fail("the file is too short");
    const std::size_t entries = lines.size() - 1;
    const float largestTotal =
        kLargestTotal + static_cast<float>(entries - std::min(entries, static_cast<std::size_t>(kRecordLines)));
    auto gibo = ParseHeader(lines[0], largestTotal);
    if (!gibo) return fail("bad header on line 1");

    gibo->Entries.reserve(lines.size() - 1);
    ShownStones shown(gibo->GameMode);
    bool ended = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto onLine = [i](std::string_view why) {
            return std::string(why) + " on line " + std::to_string(i + 1);
        };
        const auto entry = ParseNumber(lines[i], After::Blanks);
        if (!entry) return fail(onLine("bad number"));
        // Only what comes before the end marker is drawn; older values after it may be anything.
        if (!ended && *entry == kEndMarker) ended = true;
        if (!ended) {
            const float point = std::floor(*entry);
            if (point < 1 || point > kPoints) return fail(onLine("bad point"));
            if (const char* wrong = shown.Take(*entry)) return fail(onLine(wrong));
        }
        gibo->Entries.push_back(*entry);
    }
    return gibo;
}

}  // namespace kalmiro
