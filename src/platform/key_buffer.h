#pragma once
// The keys typed ahead, as the PC's keyboard buffer kept them: what each press and each typed
// text gives through the emulated Caps Lock and Num Lock, at most fifteen keys waiting, a held
// key's repeats only into an empty buffer, and while a line is typed its characters as text,
// a key held from before the line typing nothing into it.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace kalmiro {

namespace keymap {
struct KeyPress;
}

// A key as the game sees it: one character ("W", " ", "\x1b" for Escape, "\r" for Enter,
// "\b" for Backspace), or two for a key without a character: "\0" and the PC scan code.
using Key = std::string;

class KeyBuffer {
public:
    static constexpr std::size_t kSize = 15;  // as the PC's keyboard buffer

    // What a backend reports (how, and what a key means: platform/keymap.h).
    void KeyDown(const keymap::KeyPress& press);
    void TextTyped(std::string_view utf8);
    // Keeps a key: at most kSize, and a repeat only in an empty buffer.
    void Add(Key key, bool repeat);

    bool Empty() const { return keys_.empty(); }
    // The oldest key, "" when none.
    Key Take();
    void Clear() { keys_.clear(); }

    // The emulated locks; the real keyboard's lights are never changed.
    void SetLocks(bool capsLock, bool numLock) {
        capsLock_ = capsLock;
        numLock_ = numLock;
    }
    bool CapsLock() const { return capsLock_; }
    bool NumLock() const { return numLock_; }

    // A line begins: its characters come as text, and the key pressed last, maybe still held,
    // types nothing into it. It ends: keys again.
    void BeginLine();
    void EndLine() { entering_ = false; }

    // A typed character: one of printable ASCII, or a whole UTF-8 character past the C1 controls.
    static bool IsTypedCharacter(std::string_view c);

private:
    std::deque<Key> keys_;
    bool capsLock_ = false;
    bool numLock_ = false;
    bool entering_ = false;        // a line is being typed: characters come as text
    bool lastPressRepeated_ = false;
    bool staleRepeat_ = false;     // the last press repeats a key held from before the line
    int lastPlace_ = 0;            // of the last key pressed
    int heldBeforeEntry_ = 0;      // the key pressed last when the line began, maybe still held
};

}  // namespace kalmiro
