#pragma once
// The headless driver's script: one command a line, "#" starts a comment.
//   keys K ...     keys pressed one by one, each when the program next asks for a key
//   type "TEXT"    the characters of TEXT as keys;  line "TEXT"  the same and ENTER
//   ahead K ...    keys put into the key buffer at once, as the window buffers them: those
//                  past its 15 are lost, FlushKeys drops them
//   wait S         S seconds of virtual time pass with no key pressed
//   shot FILE      a screenshot now;  state FILE  the state dump now
// and, for keys as a keyboard of today sends them (through the one key translation):
//   layout NAME    the layout of the keys pressed from here on: us (the start), de, fr
//   press K ...    keys pressed by their place, each when the program next asks for a key:
//                  KeyboardEvent.code names (KeyZ, Digit1, Space, Numpad8, Enter, Escape...),
//                  "Shift+" before one holds Shift
//   write "TEXT"   TEXT typed as the layout types it: each character by its key and Shift
//   hold K S       key K held down S seconds: the keyboard repeats it after 0.66 s, 25 a second
//   close          the window's close button, when the program next asks for a key
//   click X Y      the mouse's button pressed at screen pixel (X, Y), when the program next
//                  asks for a key

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/keymap.h"
#include "platform/platform.h"

namespace kalmiro {

struct Layout;

// A scripted key. A keypad key is resolved when it is pressed, by the Num Lock of the moment.
struct ScriptKey {
    Key text;
    int keypadDigit = -1;
    // A key pressed by its place in a layout: the platform translates it; `typed` is the text
    // it types into a line.
    std::optional<keymap::KeyPress> press{};
    std::string typed{};
    bool close = false;  // the window's close button
    std::optional<std::pair<int, int>> click{};  // the mouse's button at a screen pixel
    bool operator==(const ScriptKey&) const = default;
};

struct ScriptCommand {
    enum class Kind { Keys, Ahead, Wait, Shot, State, Hold };
    Kind kind = Kind::Keys;
    double seconds = 0;
    std::string file;
    int line = 0;
};

struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& what)
        : std::runtime_error("script line " + std::to_string(line) + ": " + what), line(line) {}
    int line;
};

// The key a token names: one character stands for itself; else SPACE, ESC, ENTER, F1 ...
// Throws std::invalid_argument for an unknown name.
ScriptKey ParseKeyToken(std::string_view token);

// The most a script may hold, as much as any file the game reads.
constexpr std::size_t kScriptLimit = std::size_t{4} << 20;

// A script that parses, kept as its text: a run reads its commands, and their keys, as it comes
// to them, so a script holds no more memory than its text however many keys it presses.
class Script {
public:
    Script() = default;  // no commands
    // Throws ScriptError naming the line of the first bad command.
    explicit Script(std::string text);

private:
    friend class ScriptReader;
    std::shared_ptr<const std::string> text_;
};

Script ParseScript(std::string_view text);

// The script of a file: at most kScriptLimit bytes, read by a bounded read (a device or a pipe
// without end is refused once it passes the limit); nothing, with `error` saying why, when the
// file cannot be read.
std::optional<std::string> ReadScriptFile(const std::string& name, std::string* error);

// A script's commands one after another, and the keys of each one by one.
class ScriptReader {
public:
    explicit ScriptReader(const Script& script);

    // The next command, nullopt past the last; the keys left of the one before are passed over.
    std::optional<ScriptCommand> NextCommand();
    // The next key of the command last read (every key of "keys", "type", "press", "ahead"...,
    // the one of "hold" and "close"), nullopt past its last.
    std::optional<ScriptKey> NextKey();
    bool KeyLeft() const { return key_.has_value(); }
    // No command is left to read.
    bool AtEnd() const { return !commandLeft_; }

    // The keyboard the presses come from: its layout and its own lock keys, which make what it
    // types (the game's emulated locks are the platform's).
    struct Keyboard {
        const Layout* layout = nullptr;
        bool capsLock = false;
        bool numLock = true;
    };

private:
    // Where the command's keys come from.
    enum class Keys { None, Tokens, Presses, Typed, Written, Close };
    std::optional<ScriptKey> ReadKey();
    std::optional<ScriptKey> ReadKeyOfLine();
    // The next word of the command's keys, "" past its last.
    std::string_view NextWord();
    // The next character of a text in quotes, with \" and \\ taken as the character.
    std::optional<char> NextTextByte();
    bool CommandFollows() const;

    std::shared_ptr<const std::string> text_;
    std::size_t next_ = 0;  // where the next line starts
    int line_ = 0;          // the number of the line last read
    bool commandLeft_ = false;
    Keyboard keyboard_;
    Keys keys_ = Keys::None;
    std::size_t at_ = 0, end_ = 0;  // what is left of the command's keys
    bool enterAfter_ = false;       // "line": ENTER after the text
    std::optional<ScriptKey> key_;  // the next key, read one ahead
};

}  // namespace kalmiro
