#pragma once
// The game's line editor: a name, a time limit, a count of stones, a file name, typed on the
// screen's text grid over any platform.

#include <cstddef>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// Writes the prompt at the text position, echoes the typed characters, Backspace takes one
// back, Enter ends the entry. It takes the text as typed (the real Shift and Caps Lock, the
// layout's own characters), not through the emulated locks. Only characters the screen's font
// shows are taken (in a text, a Latin letter with an accent as its base letter); `accept` may
// refuse more (a name never takes a comma). A file name also takes any other character a file
// name may hold (shown as a box). A refused character beeps, and so does one past kEntryLimit
// bytes. A line longer than the room left in its row scrolls, so its end stays in view; it
// never leaves its row. Polls with the same waiting as every key loop.
enum class EntryKind { Text, FileName };
inline constexpr std::size_t kEntryLimit = 1023;
// The observers are told each character taken or taken back, and the line at its Enter.
std::string PromptedEntry(Game& game, Platform& platform, std::string_view prompt, bool (*accept)(char) = nullptr,
                          EntryKind kind = EntryKind::Text);
// Whether the entry takes `line` typed whole: "" when it does, else why not.
std::string EntryRefusal(std::string_view line, bool (*accept)(char) = nullptr, EntryKind kind = EntryKind::Text);

}  // namespace kalmiro
