#pragma once
// The program's icon, for the window and the desktop: the white stone as the board draws it,
// on the screen's black with a pixel's margin, each pixel a square of `scale` x `scale`.

#include <cstdint>
#include <string>
#include <vector>

namespace kalmiro {

struct Icon {
    int size = 0;                       // pixels across and down
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row, all opaque
};
Icon StoneIcon(int scale);
// The same picture as an SVG drawing, for the desktop's icon theme.
std::string StoneIconSvg();

}  // namespace kalmiro
