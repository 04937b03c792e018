#pragma once
// What a key on a keyboard of today means to the game: one translation for every backend.
//
// A backend reports each key that goes down as a KeyPress: the key's place (a USB HID usage of
// the keyboard page, which SDL scancodes are, and which KeyboardEvent.code names), what the
// user's layout writes on it, Shift, and whether it is the keyboard's auto-repeat. The
// platform (Platform::KeyDown) hands it to Translate with the emulated Caps Lock and Num Lock
// the game's key loops force, and keeps the Key in its key buffer.
//
// What a key means:
//  - The keypad is read by place: its digits while the emulated Num Lock is on, else the
//    cursor codes (keys::Keypad).
//  - The steering keys are read by place, so Black's diamond stays a diamond on any layout:
//    while the emulated Num Lock is on (the play and counting loops force it on, so the keypad
//    steers) the keys in the places of US W, A, S, Z give "W", "A", "S", "Z" whatever they are
//    labelled, and a key elsewhere that is labelled W, A, S or Z gives nothing.
//  - Every other key that stands for a character is read by its label in the layout: the
//    menu's digits, "Y"/"N", "C", "A", Escape, Space, Enter, Backspace. A letter then obeys the
//    emulated Caps Lock as on the PC: a capital, a small letter while Shift is held (or the
//    other way round while the lock is off). A key of the digit row whose label is not a digit
//    gives its place's digit with Shift (AZERTY), so the menu can be reached on any layout.
//  - Keys without a character (arrows, F1..F10, Home, ...) are read by place.
//
// Typed lines (PromptedEntry) do not use this translation for characters: they take the text
// the backend reports with Platform::TextTyped, as the layout types it with the real Shift
// and Caps Lock. While a line is being typed, a press for which TypesText is true adds nothing
// to the key buffer (its character comes as text); Enter, Backspace and the rest still come as
// keys.
//
// A backend's part, in order, for each key event:
//   Platform::KeyDown(press);            every key that goes down, and each auto-repeat
//   Platform::TextTyped(utf8);           the text that press typed, if the backend has text
//                                        events (SDL_TEXTINPUT; the browser's KeyboardEvent.key
//                                        when it is one character); ignored unless a line is
//                                        being typed. A text belongs to the KeyDown before it.
//   Platform::AskQuit();                 the window's close button or the desktop's quit: the
//                                        game decides whether to ask first.
// and it overrides Platform::TextEntry(bool) to turn its text events on while a line is typed.
// The key buffer holds at most 15 keys; a repeat is kept only when the buffer is empty, so a
// held key repeats only as fast as the game takes it.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace kalmiro::keymap {

// Places on the keyboard: USB HID usages (keyboard page 7). SDL_SCANCODE_* have these values.
namespace usage {
constexpr int kA = 0x04;  // the letters follow in order to kZ
constexpr int kZ = 0x1D;
constexpr int kDigit1 = 0x1E;  // the digit row follows in order to kDigit9, then kDigit0
constexpr int kDigit0 = 0x27;
constexpr int kEnter = 0x28, kEscape = 0x29, kBackspace = 0x2A, kTab = 0x2B, kSpace = 0x2C;
constexpr int kMinus = 0x2D, kEqual = 0x2E, kBracketLeft = 0x2F, kBracketRight = 0x30;
constexpr int kBackslash = 0x31, kSemicolon = 0x33, kQuote = 0x34, kBackquote = 0x35;
constexpr int kComma = 0x36, kPeriod = 0x37, kSlash = 0x38, kCapsLock = 0x39;
constexpr int kF1 = 0x3A;  // to kF12 = 0x45
constexpr int kF12 = 0x45;
constexpr int kInsert = 0x49, kHome = 0x4A, kPageUp = 0x4B, kDelete = 0x4C, kEnd = 0x4D,
              kPageDown = 0x4E, kRight = 0x4F, kLeft = 0x50, kDown = 0x51, kUp = 0x52;
constexpr int kNumLock = 0x53;
constexpr int kNumpadDivide = 0x54, kNumpadMultiply = 0x55, kNumpadSubtract = 0x56,
              kNumpadAdd = 0x57, kNumpadEnter = 0x58;
constexpr int kNumpad1 = 0x59;  // to kNumpad9 = 0x61, then kNumpad0 = 0x62
constexpr int kNumpad0 = 0x62, kNumpadDecimal = 0x63;
constexpr int kIntlBackslash = 0x64;  // the key left of Z on ISO keyboards
constexpr int Letter(char c) { return kA + ((c | 0x20) - 'a'); }
}  // namespace usage

struct KeyPress {
    int usage = 0;          // the key's place; 0 when not known
    char32_t label = 0;     // what the layout types on it without any modifier (SDL's keycode
                            // when it is a character); 0 when none or not known
    char32_t typed = 0;     // what it types with the modifiers held, when the backend knows
                            // (the browser's KeyboardEvent.key); 0 when not known
    bool shift = false;     // a Shift key is held
    bool repeat = false;    // the keyboard's auto-repeat of a held key
    bool operator==(const KeyPress&) const = default;
};

// The Key the game sees for a press, under the emulated locks; "" when it means nothing.
// The lock keys themselves are the platform's business (Platform::KeyDown toggles the
// emulated locks with them) and give "".
Key Translate(const KeyPress& press, bool capsLock, bool numLock);

// A key of the digit row, "1" to "0" on a US keyboard.
bool IsDigitRow(int place);

// The real Caps Lock or Num Lock key (unless the layout made it another key).
bool IsLockKey(const KeyPress& press);

// True when the press types a character into a line (its text comes as a text event).
bool TypesText(const KeyPress& press);

// The place KeyboardEvent.code names ("KeyA", "Digit1", "Numpad8", "Space", "Enter", ...),
// 0 for a name it does not know; and back ("" for an unknown place).
int UsageOfCode(std::string_view code);
std::string_view CodeOfUsage(int usage);

}  // namespace kalmiro::keymap
