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

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "platform/keymap.h"
#include "platform/platform.h"

namespace kalmiro {

// A scripted key. A keypad key is resolved when it is pressed, by the Num Lock of the moment.
struct ScriptKey {
    Key text;
    int keypadDigit = -1;
    // A key pressed by its place in a layout: the platform translates it; `typed` is the text
    // it types into a line.
    std::optional<keymap::KeyPress> press{};
    std::string typed{};
    bool close = false;  // the window's close button
    bool operator==(const ScriptKey&) const = default;
};

struct ScriptCommand {
    enum class Kind { Keys, Ahead, Wait, Shot, State, Hold };
    Kind kind = Kind::Keys;
    std::vector<ScriptKey> keys;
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

// Throws ScriptError naming the line of the first bad command.
std::vector<ScriptCommand> ParseScript(std::string_view text);

}  // namespace kalmiro
