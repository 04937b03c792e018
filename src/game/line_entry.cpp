#include "game/line_entry.h"
#include "game/seat.h"

#include <algorithm>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/utf8.h"

namespace kalmiro {

namespace {
// One typed character the entry takes: the font's, and then what `accept` allows, or any other
// character a file name may hold.
bool EntryTakes(std::string_view c, bool (*accept)(char), EntryKind kind) {
    if (!KeyBuffer::IsTypedCharacter(c)) return false;
    return c.size() == 1 ? (!accept || accept(c[0])) : kind == EntryKind::FileName;
}

// The glyph an entry shows for a character the font has no face for.
constexpr unsigned char kUnshownGlyph = 127;
}  // namespace

std::string PromptedEntry(Game& game, Platform& platform, std::string_view prompt, bool (*accept)(char), EntryKind kind) {
    platform.WriteText(prompt);
    const int row = platform.TextRow(), start = platform.TextColumn();
    // The entry stays on its row, so it never runs into the board or scrolls the screen; a
    // longer line shows its end.
    const int room = std::max(0, Screen::kColumns + 1 - start);
    std::vector<std::string> typed;  // one character an entry
    std::size_t bytes = 0;
    int drawn = 0;  // cells of the row the entry has written
    auto show = [&](bool cursor) {
        const int cells = static_cast<int>(typed.size()) + (cursor ? 1 : 0);
        const int first = std::max(0, cells - room), count = std::min(cells, room);
        for (int i = 0; i < count; ++i) {
            const int at = first + i;
            const unsigned char glyph = at == static_cast<int>(typed.size()) ? '_'
                                        : typed[at].size() == 1 ? static_cast<unsigned char>(typed[at][0])
                                                                : kUnshownGlyph;
            platform.screen().DrawCharacter(row, start + i, glyph);
        }
        for (int i = count; i < drawn; ++i) platform.screen().DrawCharacter(row, start + i, ' ');
        drawn = count;
    };
    // Text events only while the line is typed, and off again however the entry ends.
    struct Typing {
        Platform& platform;
        explicit Typing(Platform& p) : platform(p) { platform.BeginLine(); }
        ~Typing() { platform.EndLine(); }
    } typing(platform);
    show(true);
    auto sofar = [&typed] {
        std::string line;
        for (const std::string& c : typed) line += c;
        return line;
    };
    for (;;) {
        const Key key = PollKey(game, platform);
        if (key.size() == 1 && key[0] == keys::kEnter) break;
        if (key.size() == 1 && key[0] == keys::kBackspace) {
            if (typed.empty()) continue;
            bytes -= typed.back().size();
            typed.pop_back();
            show(true);
            Tell(game, told::CharacterTyped{std::string(prompt), "", sofar()});
            continue;
        }
        if (!KeyBuffer::IsTypedCharacter(key)) continue;  // Escape, Tab, keys without a character
        // A letter with an accent the font lacks is written as its base letter: "Jörg" is Jorg.
        if (const std::string_view base = utf8::BaseLetters(utf8::OneCharacter(key));
            kind == EntryKind::Text && key.size() > 1 && !base.empty() &&
            std::all_of(base.begin(), base.end(), [accept](char c) { return !accept || accept(c); }) &&
            bytes + base.size() <= kEntryLimit) {
            for (const char c : base) typed.emplace_back(1, c);
            bytes += base.size();
            show(true);
            Tell(game, told::CharacterTyped{std::string(prompt), std::string(base), sofar()});
            continue;
        }
        if (!EntryTakes(key, accept, kind) || bytes + key.size() > kEntryLimit) {
            platform.Beep();
            continue;
        }
        typed.push_back(key);
        bytes += key.size();
        show(true);
        Tell(game, told::CharacterTyped{std::string(prompt), key, sofar()});
    }
    show(false);
    const std::string line = sofar();
    Tell(game, told::LineEntered{std::string(prompt), line});
    platform.SetTextPosition(row, start);
    platform.WriteText("", true);
    return line;
}

std::string EntryRefusal(std::string_view line, bool (*accept)(char), EntryKind kind) {
    if (line.size() > kEntryLimit) return "longer than " + std::to_string(kEntryLimit) + " bytes";
    const auto characters = utf8::Decode(line);
    if (!characters) return "not UTF-8";
    std::string c;
    for (const char32_t character : *characters) {
        c.clear();
        utf8::Append(c, character);
        if (!EntryTakes(c, accept, kind)) return "a character that cannot be typed here";
    }
    return "";
}

}  // namespace kalmiro
