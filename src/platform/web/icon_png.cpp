// Writes the page's icons, the window's own stone: kalmiro_web_icon SIZE SCALE OUT.png ...
// Each is the icon at SCALE screen pixels a pixel (11 x SCALE across), centred on the screen's
// black in a square SIZE pixels across: the sizes the browsers ask for are no multiples of 11,
// and a maskable icon keeps its stone well inside the circle every mask leaves. The build runs
// it under Node.js, whose zlib packs the pixels.

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/icon.h"

// Node.js's zlib: the bytes deflated into `out` (room for `room`), their count, or -1.
EM_JS(int, kalmiro_icon_deflate, (const std::uint8_t* data, int size, std::uint8_t* out, int room), {
    var packed = require('zlib').deflateSync(HEAPU8.subarray(data, data + size), {level : 9});
    if (packed.length > room) return -1;
    HEAPU8.set(packed, out);
    return packed.length;
});

namespace {

std::uint32_t Crc(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutNumber(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    PutNumber(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + std::string(data);
    out += typed;
    PutNumber(out, Crc(typed));
}

// An opaque RGB picture, every row unfiltered.
std::string Png(const kalmiro::Icon& icon) {
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < icon.size; ++y) {
        rows.push_back(0);
        for (int x = 0; x < icon.size; ++x) {
            const std::uint32_t argb = icon.pixels[static_cast<std::size_t>(y) * icon.size + x];
            for (int shift : {16, 8, 0}) rows.push_back(static_cast<std::uint8_t>((argb >> shift) & 0xFF));
        }
    }
    std::vector<std::uint8_t> packed(rows.size() + 1024);
    const int size = kalmiro_icon_deflate(rows.data(), static_cast<int>(rows.size()), packed.data(),
                                          static_cast<int>(packed.size()));
    if (size < 0) return "";
    std::string header;
    PutNumber(header, static_cast<std::uint32_t>(icon.size));
    PutNumber(header, static_cast<std::uint32_t>(icon.size));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, RGB, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", std::string_view(reinterpret_cast<const char*>(packed.data()), static_cast<std::size_t>(size)));
    PutChunk(png, "IEND", "");
    return png;
}

// The stone at `scale` in the middle of a black square `size` across (the odd pixel right and
// below), or an empty icon where it does not fit.
kalmiro::Icon Framed(int scale, int size) {
    const kalmiro::Icon stone = kalmiro::StoneIcon(scale);
    if (size < stone.size) return {};
    kalmiro::Icon framed{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, stone.pixels[0])};
    const int at = (size - stone.size) / 2;
    for (int y = 0; y < stone.size; ++y)
        for (int x = 0; x < stone.size; ++x)
            framed.pixels[static_cast<std::size_t>(y + at) * size + x + at] =
                stone.pixels[static_cast<std::size_t>(y) * stone.size + x];
    return framed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 3 != 1) {
        std::fprintf(stderr, "usage: kalmiro_web_icon SIZE SCALE OUT.png ...\n");
        return 2;
    }
    for (int i = 1; i + 2 < argc; i += 3) {
        const int size = std::atoi(argv[i]), scale = std::atoi(argv[i + 1]);
        const kalmiro::Icon icon = scale > 0 ? Framed(scale, size) : kalmiro::Icon{};
        const std::string png = icon.size ? Png(icon) : "";
        std::FILE* out = png.empty() ? nullptr : std::fopen(argv[i + 2], "wb");
        const bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
        if (out && std::fclose(out) != 0) return 1;
        if (!written) {
            std::fprintf(stderr, "kalmiro_web_icon: %s not written\n", argv[i + 2]);
            return 1;
        }
    }
    return 0;
}
