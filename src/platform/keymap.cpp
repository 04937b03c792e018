#include "platform/keymap.h"

#include <array>
#include <charconv>
#include <string>
#include <system_error>

namespace kalmiro::keymap {

namespace {

// The characters of the keys as a US keyboard has them, plain and with Shift: the fallback
// when a backend knows nothing but the place.
struct UsKey {
    int usage;
    char plain;
    char shifted;
    std::string_view code;
};
constexpr UsKey kUsKeys[] = {
    {usage::kDigit1, '1', '!', "Digit1"},          {usage::kDigit1 + 1, '2', '@', "Digit2"},
    {usage::kDigit1 + 2, '3', '#', "Digit3"},      {usage::kDigit1 + 3, '4', '$', "Digit4"},
    {usage::kDigit1 + 4, '5', '%', "Digit5"},      {usage::kDigit1 + 5, '6', '^', "Digit6"},
    {usage::kDigit1 + 6, '7', '&', "Digit7"},      {usage::kDigit1 + 7, '8', '*', "Digit8"},
    {usage::kDigit1 + 8, '9', '(', "Digit9"},      {usage::kDigit0, '0', ')', "Digit0"},
    {usage::kEnter, '\r', '\r', "Enter"},          {usage::kEscape, '\x1b', '\x1b', "Escape"},
    {usage::kBackspace, '\b', '\b', "Backspace"},  {usage::kTab, '\t', '\t', "Tab"},
    {usage::kSpace, ' ', ' ', "Space"},            {usage::kMinus, '-', '_', "Minus"},
    {usage::kEqual, '=', '+', "Equal"},            {usage::kBracketLeft, '[', '{', "BracketLeft"},
    {usage::kBracketRight, ']', '}', "BracketRight"}, {usage::kBackslash, '\\', '|', "Backslash"},
    {usage::kSemicolon, ';', ':', "Semicolon"},    {usage::kQuote, '\'', '"', "Quote"},
    {usage::kBackquote, '`', '~', "Backquote"},    {usage::kComma, ',', '<', "Comma"},
    {usage::kPeriod, '.', '>', "Period"},          {usage::kSlash, '/', '?', "Slash"},
    {usage::kIntlBackslash, '\\', '|', "IntlBackslash"},
    {usage::kNumpadDivide, '/', '/', "NumpadDivide"}, {usage::kNumpadMultiply, '*', '*', "NumpadMultiply"},
    {usage::kNumpadSubtract, '-', '-', "NumpadSubtract"}, {usage::kNumpadAdd, '+', '+', "NumpadAdd"},
    {usage::kNumpadEnter, '\r', '\r', "NumpadEnter"},
};

// Keys without a character, by place.
struct NamedKey {
    int usage;
    int scanCode;  // the PC's, as the game's Key carries it
    std::string_view code;
};
constexpr NamedKey kNamedKeys[] = {
    {usage::kUp, keys::kUp, "ArrowUp"},           {usage::kDown, keys::kDown, "ArrowDown"},
    {usage::kLeft, keys::kLeft, "ArrowLeft"},     {usage::kRight, keys::kRight, "ArrowRight"},
    {usage::kHome, keys::kHome, "Home"},          {usage::kEnd, keys::kEnd, "End"},
    {usage::kPageUp, keys::kPageUp, "PageUp"},    {usage::kPageDown, keys::kPageDown, "PageDown"},
    {usage::kInsert, keys::kInsert, "Insert"},    {usage::kDelete, keys::kDelete, "Delete"},
};

constexpr int kSteeringPlaces[] = {usage::Letter('w'), usage::Letter('a'), usage::Letter('s'),
                                   usage::Letter('z')};

bool IsSteeringPlace(int place) {
    for (int p : kSteeringPlaces)
        if (p == place) return true;
    return false;
}

bool IsSteeringLetter(char32_t small) { return small == 'w' || small == 'a' || small == 's' || small == 'z'; }

const UsKey* UsKeyAt(int place) {
    for (const UsKey& key : kUsKeys)
        if (key.usage == place) return &key;
    return nullptr;
}

char DigitOfPlace(int place) { return place == usage::kDigit0 ? '0' : static_cast<char>('1' + place - usage::kDigit1); }
bool IsKeypad(int place) { return place >= usage::kNumpadDivide && place <= usage::kNumpadDecimal; }

char32_t Small(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool IsSmallLetter(char32_t c) { return c >= 'a' && c <= 'z'; }

// A letter as the PC gave it: Caps Lock makes it a capital, Shift turns that round.
Key Letter(char32_t small, bool shift, bool capsLock) {
    const char c = static_cast<char>(small);
    return Key(1, capsLock != shift ? static_cast<char>(c - 'a' + 'A') : c);
}

// A character the game can take as a key: printable ASCII, or Enter, Backspace, Tab, Escape.
bool IsKeyCharacter(char32_t c) {
    return (c >= 32 && c < 127) || c == '\r' || c == '\b' || c == '\t' || c == 27;
}

}  // namespace

bool IsLockKey(const KeyPress& press) {
    // A lock key the layout gave a character (Caps Lock as Escape) is that character's key.
    return (press.usage == usage::kCapsLock || press.usage == usage::kNumLock) && press.label == 0;
}

bool IsDigitRow(int place) { return place >= usage::kDigit1 && place <= usage::kDigit0; }

Key Translate(const KeyPress& press, bool capsLock, bool numLock) {
    const int place = press.usage;
    if (IsLockKey(press)) return {};
    // The keypad by place, its digits under the emulated Num Lock.
    if (place >= usage::kNumpad1 && place <= usage::kNumpad0)
        return keys::Keypad(place == usage::kNumpad0 ? 0 : 1 + place - usage::kNumpad1, numLock);
    if (place == usage::kNumpadDecimal) return numLock ? Key(".") : keys::Extended(keys::kDelete);
    if (IsKeypad(place)) return Key(1, UsKeyAt(place)->plain);
    // The diamond by place while the keypad steers too.
    if (numLock && IsSteeringPlace(place)) return Letter('a' + place - usage::kA, press.shift, capsLock);
    for (const NamedKey& key : kNamedKeys)
        if (key.usage == place) return keys::Extended(key.scanCode);
    if (place >= usage::kF1 && place < usage::kF1 + 10) return keys::Extended(keys::kF1 + place - usage::kF1);

    // What the layout writes on the key; a browser that only says what was typed gives the
    // label of a letter all the same.
    char32_t label = press.label;
    if (label == 0 && press.typed != 0 && (!press.shift || IsSmallLetter(Small(press.typed))))
        label = Small(press.typed);
    if (label == 0) {
        // Nothing known but the place: read it as a US keyboard would.
        if (place >= usage::kA && place <= usage::kZ) label = 'a' + place - usage::kA;
        else if (const UsKey* us = UsKeyAt(place)) label = us->plain;
    }
    if (IsSmallLetter(Small(label))) {
        if (numLock && IsSteeringLetter(Small(label))) return {};  // steering goes by place
        return Letter(Small(label), press.shift, capsLock);
    }
    if (!press.shift) return IsKeyCharacter(label) ? Key(1, static_cast<char>(label)) : Key{};
    // Shifted: what it types when that is known; else a digit-row key not labelled with a
    // digit gives its place's digit (AZERTY), and a key labelled as on a US keyboard gives
    // what the US keyboard gives.
    if (press.typed != 0) return IsKeyCharacter(press.typed) ? Key(1, static_cast<char>(press.typed)) : Key{};
    if (IsDigitRow(place) && !(label >= '0' && label <= '9')) return Key(1, DigitOfPlace(place));
    if (const UsKey* us = UsKeyAt(place); us && static_cast<char32_t>(us->plain) == label) return Key(1, us->shifted);
    return {};
}

bool TypesText(const KeyPress& press) {
    if (press.usage == usage::kNumpadEnter) return false;
    if (IsKeypad(press.usage)) return true;
    for (const NamedKey& key : kNamedKeys)
        if (key.usage == press.usage) return false;
    const char32_t c = press.label != 0 ? press.label : press.typed;
    if (c != 0) return c >= 32 && c != 127;
    // Nothing known but the place: the letters, the digits and the punctuation type.
    if (press.usage >= usage::kA && press.usage <= usage::kZ) return true;
    const UsKey* us = UsKeyAt(press.usage);
    return us && us->plain >= 32;
}

namespace {
std::string LetterCode(int place) { return std::string("Key") + static_cast<char>('A' + place - usage::kA); }
}  // namespace

int UsageOfCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return usage::kA + code[3] - 'A';
    if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9')
        return code[6] == '0' ? usage::kNumpad0 : usage::kNumpad1 + code[6] - '1';
    if (code.size() >= 2 && code[0] == 'F' && code.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
        // A number too large for an int names no key either: it is refused, never thrown.
        int f = 0;
        const auto [end, error] = std::from_chars(code.data() + 1, code.data() + code.size(), f);
        if (error == std::errc() && end == code.data() + code.size() && f >= 1 && f <= 12) return usage::kF1 + f - 1;
    }
    for (const UsKey& key : kUsKeys)
        if (key.code == code) return key.usage;
    for (const NamedKey& key : kNamedKeys)
        if (key.code == code) return key.usage;
    if (code == "CapsLock") return usage::kCapsLock;
    if (code == "NumLock") return usage::kNumLock;
    if (code == "NumpadDecimal") return usage::kNumpadDecimal;
    return 0;
}

std::string_view CodeOfUsage(int place) {
    static const std::array<std::string, 26> letters = [] {
        std::array<std::string, 26> names;
        for (int i = 0; i < 26; ++i) names[i] = LetterCode(usage::kA + i);
        return names;
    }();
    static const std::array<std::string, 10> numpad = [] {
        std::array<std::string, 10> names;
        for (int i = 0; i < 10; ++i) names[i] = "Numpad" + std::to_string(i);
        return names;
    }();
    static const std::array<std::string, 12> functions = [] {
        std::array<std::string, 12> names;
        for (int i = 0; i < 12; ++i) names[i] = "F" + std::to_string(i + 1);
        return names;
    }();
    if (place >= usage::kA && place <= usage::kZ) return letters[place - usage::kA];
    if (place >= usage::kNumpad1 && place <= usage::kNumpad0)
        return numpad[place == usage::kNumpad0 ? 0 : place - usage::kNumpad1 + 1];
    if (place >= usage::kF1 && place <= usage::kF12) return functions[place - usage::kF1];
    for (const UsKey& key : kUsKeys)
        if (key.usage == place) return key.code;
    for (const NamedKey& key : kNamedKeys)
        if (key.usage == place) return key.code;
    if (place == usage::kCapsLock) return "CapsLock";
    if (place == usage::kNumLock) return "NumLock";
    if (place == usage::kNumpadDecimal) return "NumpadDecimal";
    return "";
}

}  // namespace kalmiro::keymap
