#pragma once
#include <array>
#include <cstdint>
namespace kalmiro {
// One 8x8 glyph per character code 0..127: eight rows from the top, bit 7 of a row the leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;
const std::array<Glyph, 128>& FontGlyphs();
}  // namespace kalmiro
