// What a key of today means to the game: the one translation every backend shares.

#include <gtest/gtest.h>

#include "platform/keymap.h"

namespace kalmiro::test {
namespace {

using namespace keymap;
using namespace keymap::usage;

struct Case {
    const char* what;
    KeyPress press;
    // The emulated locks are handed to Translate beside the press, so a row can pair any key with
    // any lock state.
    bool capsLock, numLock;
    // Empty when the press gives the game no key at all.
    Key expected;
};

// A label of 0 stands for a key whose layout is not known. Translate then falls back on the typed
// character or the US keyboard: Digit1 with Shift and typed '1' gives "1", where the place alone
// would give "!".
KeyPress At(int place, char32_t label, bool shift = false, char32_t typed = 0) {
    KeyPress press;
    press.usage = place;
    press.label = label;
    press.shift = shift;
    press.typed = typed;
    return press;
}

// Place wins over label just for steering in play. The key in the place of Z labelled 'y' gives
// "Z" with both locks on, but "Y" with Caps Lock alone. The reverse key, labelled 'z' in the place
// of Y, must give nothing in play, or two keys would steer down. Taking back with C still goes by
// label there.
TEST(Keymap, SteeringKeysGoByPlaceEverythingElseByLabel) {
    const Case cases[] = {
        // The play loops force both locks on; the questions and the replay Caps Lock only.
        {"German Y key steers down in play", At(Letter('z'), 'y'), true, true, "Z"},
        {"German Y key is yes at a question", At(Letter('z'), 'y'), true, false, "Y"},
        {"German Z key does not steer", At(Letter('y'), 'z'), true, true, ""},
        {"German Z key is Z at a question", At(Letter('y'), 'z'), true, false, "Z"},
        {"AZERTY A key is A in the replay", At(Letter('q'), 'a'), true, false, "A"},
        {"AZERTY Q key in the place of A steers left", At(Letter('a'), 'q'), true, true, "A"},
        {"AZERTY Q key in the replay", At(Letter('a'), 'q'), true, false, "Q"},
        {"AZERTY W key in the place of Z steers down", At(Letter('z'), 'w'), true, true, "Z"},
        {"Dvorak C key takes back in play", At(Letter('i'), 'c'), true, true, "C"},
        {"AZERTY 1 key without Shift", At(kDigit1, '&'), false, false, "&"},
        {"AZERTY 1 key with Shift is the digit", At(kDigit1, '&', true), false, false, "1"},
        {"US 1 key with Shift", At(kDigit1, '1', true), false, false, "!"},
        {"US 1 key", At(kDigit1, '1'), false, false, "1"},
        {"browser AZERTY Shift+1: only the typed digit known", At(kDigit1, 0, true, '1'), false, false, "1"},
        {"browser letter typed with Shift", At(Letter('c'), 0, true, 'C'), true, true, "c"},
        {"Caps Lock makes a capital", At(Letter('n'), 'n'), true, false, "N"},
        {"Shift under Caps Lock a small letter", At(Letter('n'), 'n', true), true, false, "n"},
        {"no lock, no Shift", At(Letter('n'), 'n'), false, false, "n"},
        {"no lock, Shift", At(Letter('n'), 'n', true), false, false, "N"},
        {"keypad 8 under Num Lock", At(kNumpad1 + 7, 0), true, true, "8"},
        {"keypad 8 without", At(kNumpad1 + 7, 0), true, false, keys::Extended(keys::kUp)},
        {"keypad 0 under Num Lock", At(kNumpad0, 0), false, true, "0"},
        {"keypad point without", At(kNumpadDecimal, 0), false, false, keys::Extended(keys::kDelete)},
        {"Escape by label", At(kEscape, 27), true, true, "\x1b"},
        {"Caps Lock made an Escape by the layout", At(kCapsLock, 27), true, true, "\x1b"},
        {"Caps Lock", At(kCapsLock, 0), true, true, ""},
        {"Space", At(kSpace, ' '), true, true, " "},
        {"Enter", At(kEnter, '\r'), false, false, "\r"},
        {"keypad Enter", At(kNumpadEnter, 0), false, false, "\r"},
        {"Backspace", At(kBackspace, '\b'), false, false, "\b"},
        {"F1", At(kF1, 0), false, false, keys::Extended(keys::kF1)},
        {"F11 is not the game's", At(kF1 + 10, 0), false, false, ""},
        {"arrow up", At(kUp, 0), true, true, keys::Extended(keys::kUp)},
        {"a letter the font lacks", At(kSemicolon, U'ö'), true, false, ""},
        {"AZERTY 2 key, its label the font lacks", At(kDigit1 + 1, U'é'), true, false, ""},
        {"only the place known: as on a US keyboard", At(Letter('c'), 0), true, false, "C"},
        {"only the place known, shifted", At(kSlash, 0, true), false, false, "?"},
        {"Num Lock key", At(kNumLock, 0), false, false, ""},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.press, c.capsLock, c.numLock), c.expected) << c.what;
}

// While a line is typed, a key that types text must leave its character to the text event, or it
// would arrive twice; the others must still come as keys.
TEST(Keymap, OnlyKeysWithACharacterTypeIntoALine) {
    EXPECT_TRUE(TypesText(At(Letter('a'), 'q')));
    EXPECT_TRUE(TypesText(At(kDigit1, '&')));
    EXPECT_TRUE(TypesText(At(kSpace, ' ')));
    // True although Translate gives no key for this label: a line can take characters the font
    // lacks, as a file name does.
    EXPECT_TRUE(TypesText(At(kSemicolon, U'ö')));
    // Without a label the place decides, so keypad 1 and K type while keypad Enter and the arrows
    // do not.
    EXPECT_TRUE(TypesText(At(kNumpad1, 0)));
    EXPECT_TRUE(TypesText(At(Letter('k'), 0)));
    // Having a label is not enough: Enter, Backspace and Escape carry control characters.
    EXPECT_FALSE(TypesText(At(kEnter, '\r')));
    EXPECT_FALSE(TypesText(At(kNumpadEnter, 0)));
    EXPECT_FALSE(TypesText(At(kBackspace, '\b')));
    EXPECT_FALSE(TypesText(At(kEscape, 27)));
    EXPECT_FALSE(TypesText(At(kLeft, 0)));
    EXPECT_FALSE(TypesText(At(kF1, 0)));
}

TEST(Keymap, KeyboardEventCodesNameThePlaces) {
    EXPECT_EQ(UsageOfCode("KeyA"), Letter('a'));
    // A literal number, so that a shift in Letter itself would show; comparing with Letter alone
    // would move both sides together.
    EXPECT_EQ(UsageOfCode("KeyZ"), 0x1D);
    EXPECT_EQ(UsageOfCode("Digit0"), kDigit0);
    EXPECT_EQ(UsageOfCode("Numpad8"), kNumpad1 + 7);
    EXPECT_EQ(UsageOfCode("F10"), kF1 + 9);
    EXPECT_EQ(UsageOfCode("ArrowUp"), kUp);
    EXPECT_EQ(UsageOfCode("IntlBackslash"), kIntlBackslash);
    // Zero is the answer for a name without a place, which is why the loop below starts at 1.
    EXPECT_EQ(UsageOfCode("NoSuchKey"), 0);
    EXPECT_EQ(UsageOfCode("F13"), 0);
    // A number past an int's names no key; it used to throw out of the key translation.
    EXPECT_EQ(UsageOfCode("F99999999999"), 0);
    // Counted from kF1 as F10 is, a zero would land on the place just before F1.
    EXPECT_EQ(UsageOfCode("F0"), 0);
    // Every place with a name reads back to it.
    int named = 0;
    for (int place = 1; place < 0x100; ++place) {
        const std::string_view code = CodeOfUsage(place);
        if (code.empty()) continue;
        ++named;
        EXPECT_EQ(UsageOfCode(code), place) << code;
    }
    // Unnamed places are skipped above, so without this count the loop would pass even if
    // CodeOfUsage named nothing.
    EXPECT_GT(named, 90);
}

}  // namespace
}  // namespace kalmiro::test
