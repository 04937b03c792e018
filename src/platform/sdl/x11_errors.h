#pragma once
// What an X error says of the game's window. The server reports a window destroyed from
// outside by refusing the next request about it; it reports the same of any other client's
// window that went away while SDL asked about it (a drag's source, a window manager's check
// window). Only the game's own window ends the game. Apart from the handler that acts on it,
// so the rule can be seen at work without an X server.

#include <X11/Xlib.h>

namespace kalmiro {

enum class XErrorMeaning {
    WindowLost,   // a request about the game's window (the drawable its picture is put on)
    OtherWindow,  // a window or drawable that is not the game's has gone: nothing to do
    Other,        // anything else, for the handler that was there before
};

// `own` is the game's window, 0 while it has none.
inline XErrorMeaning MeaningOf(const XErrorEvent& error, Window own) {
    if (own != 0 && error.resourceid == own) return XErrorMeaning::WindowLost;
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return XErrorMeaning::OtherWindow;
    return XErrorMeaning::Other;
}

}  // namespace kalmiro
