#pragma once
// The 320x200 four-colour screen with its 40x25 text grid, shared by every backend.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalmiro {

// A rectangle of colour numbers copied from the screen, put back by exclusive-or.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, width * height colour numbers

    bool operator==(const Image&) const = default;
};

// The four colours as every backend shows them: black, cyan, magenta, white (0xRRGGBB).
inline constexpr std::uint32_t kPalette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

class Screen {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    static constexpr int kColumns = 40;
    static constexpr int kRows = 25;

    Screen();

    // Every drawing operation clips to the screen: nothing is ever written outside it.
    void Clear();
    void SetPixel(int x, int y, int colour);
    int Pixel(int x, int y) const;  // 0 outside the screen
    void DrawLine(int x1, int y1, int x2, int y2, int colour);
    void FillBox(int x1, int y1, int x2, int y2, int colour);
    // A symmetric midpoint circle: radius 4 covers exactly 9x9 pixels.
    void DrawCircle(int cx, int cy, int radius, int colour);
    // Fills the 4-connected area around (x, y) bounded by pixels of colour `border`.
    void FloodFill(int x, int y, int colour, int border);
    Image Capture(int x1, int y1, int x2, int y2) const;
    void PutXor(int x, int y, const Image& image);

    // Draws character `code` into the text cell at row 1..25, column 1..40:
    // the glyph in colour 3, the rest of the cell colour 0.
    void DrawCharacter(int row, int column, unsigned char code);
    // The characters a text row shows, read back cell by cell against the font: printable
    // ASCII and the arrows (codes 24..27); '?' for a cell that shows none of them.
    std::string TextRow(int row) const;
    // The characters written into a text row since the screen was last cleared, by their codes
    // (a blank where none was): what the game wrote, whatever was drawn over it since.
    std::string WrittenRow(int row) const;

    const std::uint8_t* Pixels() const { return pixels_.data(); }
    // Raised when a pixel changes, and only then: the game redraws texts that stay the same
    // (the clock on every pass of a turn), and a backend presents only a picture that changed.
    std::uint64_t Generation() const { return generation_; }

private:
    void Put(int x, int y, int colour);
    void Write(int at, int colour) {
        if (pixels_[at] == colour) return;
        pixels_[at] = static_cast<std::uint8_t>(colour);
        ++generation_;
    }
    std::vector<std::uint8_t> pixels_;
    std::string written_ = std::string(kRows * kColumns, ' ');
    std::uint64_t generation_ = 0;
};

}  // namespace kalmiro
