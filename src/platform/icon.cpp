#include "platform/icon.h"

#include "platform/screen.h"

namespace kalmiro {
namespace {

constexpr int kSide = 11;  // a stone's picture is 9x9 screen pixels; a pixel's margin round it

// The stone's pixels, drawn by the screen's own circle and fill, as the board draws its stones.
Screen StonePicture() {
    Screen screen;
    screen.DrawCircle(5, 5, 4, 3);
    screen.FloodFill(5, 5, 3, 3);
    return screen;
}

}  // namespace

Icon StoneIcon(int scale) {
    const Screen stone = StonePicture();
    Icon icon{kSide * scale, {}};
    icon.pixels.resize(static_cast<size_t>(icon.size) * icon.size);
    for (int y = 0; y < icon.size; ++y)
        for (int x = 0; x < icon.size; ++x) {
            const int colour = stone.Pixel(x / scale, y / scale);
            icon.pixels[static_cast<size_t>(y) * icon.size + x] = 0xFF000000u | kPalette[colour];
        }
    return icon;
}

std::string StoneIconSvg() {
    const Screen stone = StonePicture();
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 11 11\" width=\"48\" height=\"48\" "
                      "shape-rendering=\"crispEdges\">\n<rect width=\"11\" height=\"11\" fill=\"#000000\"/>\n";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (stone.Pixel(x, y))
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" width=\"1\" height=\"1\" fill=\"#ffffff\"/>\n";
    return svg + "</svg>\n";
}

}  // namespace kalmiro
