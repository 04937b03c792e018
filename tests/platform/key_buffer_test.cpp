// The key buffer on its own, without a platform around it: what presses and typed texts leave
// in it, through the emulated locks and the held keys, and while a line is typed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/keymap.h"

namespace kalmiro::test {
namespace {

using keymap::KeyPress;
namespace usage = keymap::usage;

KeyPress Press(int place, char32_t label, bool repeat = false) {
    KeyPress press;
    press.usage = place;
    press.label = label;
    press.repeat = repeat;
    return press;
}
KeyPress Letter(char c, bool repeat = false) { return Press(usage::Letter(c), static_cast<char32_t>(c), repeat); }
KeyPress Three(bool repeat = false) { return Press(usage::kDigit1 + 2, '3', repeat); }

std::vector<Key> Taken(KeyBuffer& buffer) {
    std::vector<Key> keys;
    while (!buffer.Empty()) keys.push_back(buffer.Take());
    EXPECT_EQ(buffer.Take(), "") << "an empty buffer gives no key";
    return keys;
}

TEST(KeysAhead, FifteenAtMostAndARepeatOnlyIntoAnEmptyBuffer) {
    KeyBuffer buffer;
    for (int i = 0; i < 20; ++i) buffer.Add(std::string(1, static_cast<char>('A' + i)), false);
    const std::vector<Key> kept = Taken(buffer);
    ASSERT_EQ(kept.size(), KeyBuffer::kSize);
    EXPECT_EQ(kept.front(), "A");
    EXPECT_EQ(kept.back(), "O");  // the sixteenth on is lost
    buffer.Add("W", true);        // a held key's repeat, the buffer empty
    buffer.Add("W", true);        // and again before the game took the first
    buffer.Add("S", false);
    EXPECT_EQ(Taken(buffer), (std::vector<Key>{"W", "S"}));
    buffer.Add("A", false);
    buffer.Clear();
    EXPECT_TRUE(buffer.Empty());
}

// The lock keys only toggle the emulated locks (a held lock key toggles once), which then
// decide what a letter and a keypad key give.
TEST(KeysAhead, TheEmulatedLocksDecideWhatALetterAndTheKeypadGive) {
    KeyBuffer buffer;
    buffer.KeyDown(Letter('w'));
    buffer.KeyDown(Press(usage::kCapsLock, 0));
    buffer.KeyDown(Press(usage::kCapsLock, 0, true));
    EXPECT_TRUE(buffer.CapsLock());
    buffer.KeyDown(Letter('w'));
    buffer.KeyDown(Press(usage::kNumLock, 0));
    EXPECT_TRUE(buffer.NumLock());
    buffer.KeyDown(Press(usage::kNumpad1 + 7, 0));
    buffer.KeyDown(Press(usage::kNumLock, 0));
    buffer.KeyDown(Press(usage::kNumpad1 + 7, 0));
    EXPECT_FALSE(buffer.NumLock());
    EXPECT_EQ(Taken(buffer), (std::vector<Key>{"w", "W", "8", keys::Extended(keys::kUp)}));
}

// While a line is typed its characters come as text, never twice; control characters come as
// keys; a misspelt byte is refused alone; and the key pressed just before the line (the menu's
// "3", still held) types nothing into it until it is pressed again.
TEST(KeysAhead, ALineTakesTextAndNothingOfAKeyHeldFromBefore) {
    KeyBuffer buffer;
    buffer.KeyDown(Three());
    buffer.TextTyped("3");  // no line yet: text is nobody's
    EXPECT_EQ(Taken(buffer), (std::vector<Key>{"3"}));
    buffer.BeginLine();
    buffer.KeyDown(Three(true));
    buffer.TextTyped("3");
    EXPECT_TRUE(buffer.Empty()) << "the held key's repeat";
    buffer.KeyDown(Letter('j'));
    buffer.TextTyped("J");
    buffer.TextTyped("\xc3\xb6\xff!\r");
    buffer.KeyDown(Press(usage::kBackspace, 0));
    buffer.KeyDown(Three());
    buffer.TextTyped("3");
    EXPECT_EQ(Taken(buffer), (std::vector<Key>{"J", "\xc3\xb6", "!", "\b", "3"}));
    buffer.EndLine();
    buffer.KeyDown(Letter('x'));
    buffer.TextTyped("x");
    EXPECT_EQ(Taken(buffer), (std::vector<Key>{"x"}));
}

}  // namespace
}  // namespace kalmiro::test
