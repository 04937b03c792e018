#include "platform/key_buffer.h"

#include <algorithm>

#include "platform/keymap.h"
#include "platform/utf8.h"

namespace kalmiro {

void KeyBuffer::KeyDown(const keymap::KeyPress& press) {
    lastPressRepeated_ = press.repeat;
    // A key still held from before a line began (the menu's "1") types nothing into it.
    staleRepeat_ = press.repeat && press.usage == heldBeforeEntry_;
    if (staleRepeat_) return;
    if (!press.repeat) {
        lastPlace_ = press.usage;
        heldBeforeEntry_ = 0;
    }
    // The real lock keys only toggle the emulated locks; their lights are not ours.
    if (keymap::IsLockKey(press)) {
        if (!press.repeat)
            SetLocks(capsLock_ != (press.usage == keymap::usage::kCapsLock),
                     numLock_ != (press.usage == keymap::usage::kNumLock));
        return;
    }
    if (entering_ && keymap::TypesText(press)) return;  // its character comes as text
    Key key = keymap::Translate(press, capsLock_, numLock_);
    if (!key.empty()) Add(std::move(key), press.repeat);
}

bool KeyBuffer::IsTypedCharacter(std::string_view c) {
    const char32_t character = utf8::OneCharacter(c);
    return (character >= 32 && character < 127) || character >= 0xA0;
}

void KeyBuffer::TextTyped(std::string_view text) {
    if (!entering_ || staleRepeat_) return;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = std::max<std::size_t>(1, utf8::Length(static_cast<unsigned char>(text[i])));
        // A character cut short, or misspelt, is one refused byte: what follows it still types.
        if (utf8::OneCharacter(text.substr(i, length)) == 0) length = 1;
        const std::string_view c = text.substr(i, length);
        i += length;
        // Control characters come as keys (Enter, Backspace), never as text.
        if (IsTypedCharacter(c)) Add(Key(c), lastPressRepeated_);
    }
}

void KeyBuffer::Add(Key key, bool repeat) {
    if (repeat && !keys_.empty()) return;
    if (keys_.size() < kSize) keys_.push_back(std::move(key));
}

Key KeyBuffer::Take() {
    if (keys_.empty()) return {};
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyBuffer::BeginLine() {
    entering_ = true;
    heldBeforeEntry_ = lastPlace_;
}

}  // namespace kalmiro
