#pragma once
// The window backend: SDL2 window, keyboard and a PC-speaker-like square wave.

#include <memory>

#include "platform/platform.h"

namespace kalmiro {

struct SdlOptions {
    // Whole factor the 320x200 screen is scaled by; 0, or one too big, gives the largest whose
    // framed window fits the desktop (at least 1).
    int scale = 0;
    bool fullscreen = false;
    // Shows the screen at exactly 4:3 (320x240 a scale), as the old monitors stretched it.
    bool aspect = false;
    bool mute = false;
    // Speaks through the desktop's speech service from the start (F8 turns it on and off).
    bool speak = false;
};

// Opens the window and audio. Throws std::runtime_error with SDL's message if the window
// cannot open; audio failing to open is not fatal (the game runs silent, same timing).
std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options);

}  // namespace kalmiro
