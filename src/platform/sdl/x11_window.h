#pragma once
// What SDL does not tell of an X11 window, seen in its raw events.
//
// A window destroyed from outside (xdotool windowclose, a window manager gone wrong) is not an
// event SDL reports: the X server says so as it refuses the next request about it, and Xlib's
// default handler would end the program there with an X error. These see it coming instead,
// so the program can end cleanly.

#include <SDL.h>

namespace kalmiro {

// Before SDL starts, so that SDL's own error handler passes the errors on to ours.
void WatchForLostWindow();
// Once the window is open: its raw events then come as SDL_SYSWMEVENT.
void KnowWindow(SDL_Window* window);
void NoteWindowMessage(const SDL_SysWMmsg* message);
bool WindowLost();

}  // namespace kalmiro
