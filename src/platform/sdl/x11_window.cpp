#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>

#include "platform/sdl/x11_errors.h"
#endif

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/process.h"

namespace kalmiro {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*)(XErrorHandlerFunction);
using XLookupStringFunction = int (*)(XKeyEvent*, char*, int, KeySym*, XComposeStatus*);
using XIOErrorHandlerFunction = int (*)(Display*);
using XSetIOErrorHandlerFunction = XIOErrorHandlerFunction (*)(XIOErrorHandlerFunction);
XErrorHandlerFunction gEarlierHandler = nullptr;
XSetIOErrorHandlerFunction gSetIOErrorHandler = nullptr;
XLookupStringFunction gLookupString = nullptr;
Window gWindow = 0;
bool gLost = false;
std::optional<RawKeyText> gKeyText;

// The character a keysym stands for: Latin-1 keysyms are their own code, and Unicode ones
// carry it; 0 for the rest (function keys, dead keys, the old national keysyms).
char32_t CharacterOf(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char32_t>(keysym);
    if ((keysym & 0xFF000000) == 0x01000000) return static_cast<char32_t>(keysym & 0x00FFFFFF);
    return 0;
}

// What the key of `press` gives with only the modifiers in `keep` held.
char32_t CharacterWith(const XKeyEvent& press, unsigned keep) {
    XKeyEvent event = press;
    event.state &= keep;
    char bytes[8];
    KeySym keysym = NoSymbol;
    gLookupString(&event, bytes, sizeof bytes, &keysym, nullptr);
    return CharacterOf(keysym);
}

// The layout group (which of the user's layouts is in use) lives in bits 13 and 14 of the state.
constexpr unsigned kGroupBits = 0x6000;

int OnXError(Display* display, XErrorEvent* error) {
    switch (MeaningOf(*error, gWindow)) {
        case XErrorMeaning::WindowLost: gLost = true; return 0;
        case XErrorMeaning::OtherWindow: return 0;
        case XErrorMeaning::Other: break;
    }
    return gEarlierHandler ? gEarlierHandler(display, error) : 0;
}

// The connection to the X server is gone (the server ended): Xlib ends the program when this
// returns, in the middle of whatever it was doing, so the engines are stopped here, with all
// they started, or they would outlive the game.
int OnXConnectionLost(Display*) {
    std::fprintf(stderr, "kalmiro: the X server is gone; ending\n");
    ChildProcess::StopAll();
    _exit(1);
}
}  // namespace

void WatchForLostWindow() {
    // The same libX11 that SDL loads, so the handler is the one it finds.
    static void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib || gEarlierHandler) return;
    auto set = reinterpret_cast<XSetErrorHandlerFunction>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    if (set) gEarlierHandler = set(OnXError);
    gLookupString = reinterpret_cast<XLookupStringFunction>(SDL_LoadFunction(xlib, "XLookupString"));
    gSetIOErrorHandler = reinterpret_cast<XSetIOErrorHandlerFunction>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"));
}

void KnowWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        gWindow = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        // Once SDL has set up its display: what it set there before is replaced.
        if (gSetIOErrorHandler) gSetIOErrorHandler(OnXConnectionLost);
    }
}

void NoteWindowMessage(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == gWindow) gLost = true;
    // Only the SDL key event right after a press may take its text.
    gKeyText.reset();
    if (event.type == KeyPress && gLookupString)
        gKeyText = RawKeyText{CharacterWith(event.xkey, kGroupBits),
                              CharacterWith(event.xkey, kGroupBits | ShiftMask | LockMask)};
}

std::optional<RawKeyText> TakeRawKeyText() { return std::exchange(gKeyText, std::nullopt); }

bool WindowLost() { return gLost; }
#else
void WatchForLostWindow() {}
void KnowWindow(SDL_Window*) {}
void NoteWindowMessage(const SDL_SysWMmsg*) {}
bool WindowLost() { return false; }
std::optional<RawKeyText> TakeRawKeyText() { return std::nullopt; }
#endif

}  // namespace kalmiro
