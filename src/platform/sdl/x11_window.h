#pragma once
// What SDL does not tell of an X11 window, seen in its raw events.
//
// A window destroyed from outside (xdotool windowclose, a window manager gone wrong) is not an
// event SDL reports: the X server says so as it refuses the next request about it, and Xlib's
// default handler would end the program there with an X error. These see it coming instead,
// so the program can end cleanly.
//
// Nor does SDL tell what the layout writes on the digit row: it reports those keys as the
// digits whatever the layout, so on AZERTY the key labelled "&" (and "1" with Shift) comes as
// "1". The raw key press, seen just before SDL's own event for it, says what the X server's
// keyboard map writes there.

#include <SDL.h>

#include <optional>

namespace kalmiro {

// Before SDL starts, so that SDL's own error handler passes the errors on to ours.
void WatchForLostWindow();
// Once the window is open: its raw events then come as SDL_SYSWMEVENT, and a lost connection
// to the X server stops every program started (platform/process.h) before the program ends.
void KnowWindow(SDL_Window* window);
void NoteWindowMessage(const SDL_SysWMmsg* message);
bool WindowLost();

// A key press as the X server's keyboard map reads it: the character on the key without
// Shift or Caps Lock (in the layout group in use) and the character it types with them held;
// 0 where it has none.
struct RawKeyText {
    char32_t label = 0;
    char32_t typed = 0;
};
// The text of the raw key press just seen, for the SDL key event that follows it; taken once.
std::optional<RawKeyText> TakeRawKeyText();

}  // namespace kalmiro
