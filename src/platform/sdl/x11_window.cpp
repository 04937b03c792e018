#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>

namespace kalmiro {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*)(XErrorHandlerFunction);
XErrorHandlerFunction gEarlierHandler = nullptr;
Window gWindow = 0;
bool gLost = false;

int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        (gWindow != 0 && error->resourceid == gWindow)) {
        gLost = true;
        return 0;
    }
    return gEarlierHandler ? gEarlierHandler(display, error) : 0;
}
}  // namespace

void WatchForLostWindow() {
    // The same libX11 that SDL loads, so the handler is the one it finds.
    static void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib || gEarlierHandler) return;
    auto set = reinterpret_cast<XSetErrorHandlerFunction>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    if (set) gEarlierHandler = set(OnXError);
}

void KnowWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        gWindow = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

void NoteWindowMessage(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == gWindow) gLost = true;
}

bool WindowLost() { return gLost; }
#else
void WatchForLostWindow() {}
void KnowWindow(SDL_Window*) {}
void NoteWindowMessage(const SDL_SysWMmsg*) {}
bool WindowLost() { return false; }
#endif

}  // namespace kalmiro
