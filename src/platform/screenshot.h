#pragma once
// Pictures of the 320x200 screen in the window's palette, taken from the screen itself,
// never from the window.

#include <string>

#include "platform/screen.h"

namespace kalmiro {

// The format by the extension: ".ppm" binary P6, anything else PNG. "" or why it failed.
std::string WriteScreenshot(const Screen& screen, const std::string& file);

// The first free "kalmiro-NNNN.png" in `folder`, so no picture is ever written over;
// "" when all are taken.
std::string NextScreenshotName(const std::string& folder = ".");

}  // namespace kalmiro
