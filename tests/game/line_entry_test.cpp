// The line editor: a typed line echoed, edited and ended as the game takes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/line_entry.h"
#include "headless/headless.h"
#include "platform/keymap.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// A keyboard that types each text with a press of its own, as a backend reports them, before
// the line's first poll; then Enter.
class TypingPlatform : public HeadlessPlatform {
public:
    explicit TypingPlatform(std::vector<std::string> texts)
        : HeadlessPlatform(ParseScript("keys ENTER\n")), texts_(std::move(texts)) {}
    Key PollKey() override {
        for (; next_ < texts_.size(); ++next_) {
            KeyDown(keymap::KeyPress{keymap::usage::Letter('a'), 'a'});
            TextTyped(texts_[next_]);
        }
        return HeadlessPlatform::PollKey();
    }

private:
    std::vector<std::string> texts_;
    std::size_t next_ = 0;
};

// A typed line takes only well-formed characters: what a backend hands over that is not one
// never reaches a file name.
TEST(LineEntry, AFileNameTakesNoMisspeltCharacter) {
    // Each misspelt byte is refused alone: a character after one cut short still types.
    Game game;
    TypingPlatform platform({"a", "\xE0\x81\x81", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                             "\xF0\x80\x81\x81", "\x80", "\xC3\xBC", "\xF4\x8F\xBF\xBF", "\xC3" "c",
                             "\xE2\x82" "d", "b"});
    const std::string typed = PromptedEntry(game, platform, "File? ", nullptr, EntryKind::FileName);
    EXPECT_EQ(typed, "a\xC3\xBC\xF4\x8F\xBF\xBF" "cdb");
}

TEST(LineEntry, ATextWritesALetterWithAnAccentAsItsBaseLetter) {
    bool (*const noComma)(char) = [](char c) { return c != ','; };
    struct Case {
        std::vector<std::string> typed;
        EntryKind kind;
        const char* line;
        int beeps;
    };
    const Case cases[] = {
        {{"J", "\xC3\xB6", "r", "g"}, EntryKind::Text, "Jorg", 0},              // o-umlaut
        {{"\xC3\x89", "m", "i", "l", "e"}, EntryKind::Text, "Emile", 0},         // E-acute
        {{"S", "t", "r", "a", "\xC3\x9F", "e"}, EntryKind::Text, "Strasse", 0},  // sharp s
        {{"\xC5\x81", "\xC3\xB3", "d", "\xC5\xBA"}, EntryKind::Text, "Lodz", 0},
        {{"\xC3\x86", "\xC5\x93"}, EntryKind::Text, "AEoe", 0},
        // What has no base letter is refused with a beep, as before.
        {{"K", "\xE2\x82\xAC", "\xC3\x97", "\xE9\x87\x91"}, EntryKind::Text, "K", 3},
        // A file name keeps the character itself.
        {{"j", "\xC3\xB6", "r", "g"}, EntryKind::FileName, "j\xC3\xB6rg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TypingPlatform platform(c.typed);
        Game game;
        EXPECT_EQ(PromptedEntry(game, platform, "Name? ", c.kind == EntryKind::Text ? noComma : nullptr, c.kind), c.line);
        EXPECT_EQ(Beeps(platform), c.beeps);
    }
}

TEST(LineEntry, EchoesTakesBackspaceAndEndsOnEnter) {
    Game game;
    HeadlessPlatform platform(ParseScript("type \"ABC\"\nkeys BACKSPACE D , F1 ENTER\n"));
    platform.SetTextPosition(5, 3);
    const std::string typed = PromptedEntry(game, platform, "Name? ", [](char c) { return c != ','; });
    EXPECT_EQ(typed, "ABD");
    EXPECT_EQ(TextRow(platform.screen(), 5).substr(0, 12), "  Name? ABD ");
}

}  // namespace
}  // namespace kalmiro::test
