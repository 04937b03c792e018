/*
 * Draws lines, boxes, circles, fills, images and characters into one array of colour numbers 0 to
 * 3, stored row by row. Drawing passes through Write, which raises the generation for each pixel
 * that really changes; Clear alone fills the array directly and counts as one change. Coordinates
 * are clipped before Write, which does no range check itself. Characters are also recorded by code
 * in written_, which pixel drawing leaves alone, so WrittenRow and TextRow can differ for the same
 * row.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/font.h"

namespace kalmiro {

namespace {
// Any negative colour becomes 3; others keep their low two bits, so 5 becomes 1.
int Normalise(int colour) { return colour < 0 ? 3 : (colour & 3); }
}  // namespace

Screen::Screen() : pixels_(kWidth * kHeight, 0) {}

void Screen::Put(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    Write(y * kWidth + x, colour);
}

void Screen::Clear() {
    // Tested before the fill, so clearing a screen that is already black does not count as a
    // change.
    if (std::any_of(pixels_.begin(), pixels_.end(), [](std::uint8_t c) { return c != 0; })) ++generation_;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    std::fill(written_.begin(), written_.end(), ' ');
}

void Screen::SetPixel(int x, int y, int colour) {
    Put(x, y, Normalise(colour));
}

int Screen::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    return pixels_[y * kWidth + x];
}

// Bresenham's line with both ends drawn; dy is held negative so that one error term serves every
// direction. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1). Points off the screen are
// still walked, and dropped one by one in Put.
void Screen::DrawLine(int x1, int y1, int x2, int y2, int colour) {
    colour = Normalise(colour);
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        Put(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        const int twice = 2 * error;
        if (twice >= dy) { error += dy; x1 += sx; }
        if (twice <= dx) { error += dx; y1 += sy; }
    }
}

void Screen::FillBox(int x1, int y1, int x2, int y2, int colour) {
    colour = Normalise(colour);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A box wholly outside ends up with its start past its end, as x from 330 to 319, and the
    // loops draw nothing.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kWidth - 1);
    y2 = std::min(y2, kHeight - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Write(y * kWidth + x, colour);
}

void Screen::DrawCircle(int cx, int cy, int radius, int colour) {
    colour = Normalise(colour);
    if (radius <= 0) {
        Put(cx, cy, colour);
        return;
    }
    // Midpoint circle, all eight octants mirrored, so the shape is symmetric both ways.
    int x = radius, y = 0, decision = 1 - radius;
    // Steps y through one octant until it passes x. Radius 4 visits (4,0), (4,1), (3,2) and (3,3).
    // Mirrored points that coincide do no harm, as Write skips a pixel that already has the
    // colour.
    while (y <= x) {
        const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points) Put(cx + p[0], cy + p[1], colour);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

void Screen::FloodFill(int x, int y, int colour, int border) {
    colour = Normalise(colour);
    border = Normalise(border);
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    // Filled pixels are not border pixels unless the two colours match, so without this mark
    // neighbours would push each other back forever.
    std::vector<std::uint8_t> seen(pixels_.size(), 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        const int at = py * kWidth + px;
        // Only the border colour stops the fill: pixels already in the fill colour are passed
        // through, and a start on the border fills nothing.
        if (seen[at] || pixels_[at] == border) continue;
        seen[at] = 1;
        Write(at, colour);
        todo.push_back({px + 1, py});
        todo.push_back({px - 1, py});
        todo.push_back({px, py + 1});
        todo.push_back({px, py - 1});
    }
}

// Both corners are included and may come in either order. Parts outside the screen are kept as 0,
// so the image has its full size and those parts change nothing when put back by PutXor.
Image Screen::Capture(int x1, int y1, int x2, int y2) const {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    Image image;
    image.width = x2 - x1 + 1;
    image.height = y2 - y1 + 1;
    image.pixels.reserve(image.width * image.height);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) image.pixels.push_back(static_cast<std::uint8_t>(Pixel(x, y)));
    return image;
}

// Putting the same image at the same place twice restores what was there: 3 xor 1 gives 2, and 2
// xor 1 gives 3 again.
void Screen::PutXor(int x, int y, const Image& image) {
    for (int iy = 0; iy < image.height; ++iy)
        for (int ix = 0; ix < image.width; ++ix) {
            const int sx = x + ix, sy = y + iy;
            if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
            const int at = sy * kWidth + sx;
            Write(at, pixels_[at] ^ (image.pixels[iy * image.width + ix] & 3));
        }
}

void Screen::DrawCharacter(int row, int column, unsigned char code) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    // The high bit is dropped here and in the record, so code 200 draws and is stored as 72.
    const Glyph& glyph = FontGlyphs()[code & 127];
    written_[(row - 1) * kColumns + column - 1] = static_cast<char>(code & 127);
    const int left = (column - 1) * 8, top = (row - 1) * 8;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
            Write((top + gy) * kWidth + left + gx, (glyph[gy] & (0x80 >> gx)) ? 3 : 0);
}

std::string Screen::WrittenRow(int row) const {
    if (row < 1 || row > kRows) return std::string(kColumns, ' ');
    return written_.substr((row - 1) * kColumns, kColumns);
}

std::string Screen::TextRow(int row) const {
    // Built once, and searched in this order: where two glyphs look alike, the earlier code is the
    // one reported, with the blank first.
    static const std::vector<int> kCodes = [] {
        std::vector<int> codes{' '};
        for (int c = 33; c < 127; ++c) codes.push_back(c);
        for (int c = 24; c <= 27; ++c) codes.push_back(c);
        return codes;
    }();
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
        char found = '?';
        for (int code : kCodes) {
            const Glyph& glyph = FontGlyphs()[code];
            bool same = true;
            for (int gy = 0; gy < 8 && same; ++gy)
                for (int gx = 0; gx < 8 && same; ++gx) {
                    // The match is exact, so a single pixel of colour 1 or 2 in a cell rules out
                    // every glyph and leaves '?'.
                    const int want = (glyph[gy] & (0x80 >> gx)) ? 3 : 0;
                    same = Pixel((column - 1) * 8 + gx, (row - 1) * 8 + gy) == want;
                }
            if (same) {
                found = static_cast<char>(code);
                break;
            }
        }
        text.push_back(found);
    }
    return text;
}

}  // namespace kalmiro
