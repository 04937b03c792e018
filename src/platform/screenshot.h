#pragma once
// Pictures of the 320x200 screen in the window's palette, taken from the screen itself,
// never from the window.

#include <string>

#include "platform/screen.h"

namespace kalmiro {

// The format by the extension: ".ppm" binary P6, anything else PNG. Written as a save is, so an
// earlier picture of that name stays whole if this one fails (platform/files.h). "" or why it
// failed, as "cannot write FILE: why".
std::string WriteScreenshot(const Screen& screen, const std::string& file);

// A PNG picture in the first free "kalmiro-NNNN.png" of `folder`, a file made new: no file
// is ever written over, nor any file reached through a link. `name` is set to the file's
// name once it is made. "" or why it failed.
std::string WriteNextScreenshot(const Screen& screen, std::string* name, const std::string& folder = ".");

}  // namespace kalmiro
