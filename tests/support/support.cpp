#include "support/support.h"

#include "platform/font.h"

namespace kalmiro::test {

std::unique_ptr<HeadlessSession> Play(std::string_view script) {
    auto session = std::make_unique<HeadlessSession>(script);
    session->Run();
    return session;
}

std::string EvenGame(std::string_view black, std::string_view white, std::string_view limit) {
    return "keys 1\nline \"" + std::string(black) + "\"\nline \"" + std::string(white) + "\"\nline \"" +
           std::string(limit) + "\"\n";
}

std::string HandicapGame(int stones, std::string_view limit) {
    return "keys 2\nline \"BLACK\"\nline \"WHITE\"\nline \"" + std::string(limit) + "\"\nline \"" +
           std::to_string(stones) + "\"\n";
}

std::string TextRow(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        char found = '?';
        for (int code = 0; code < 128 && found == '?'; ++code) {
            if (code != ' ' && code < 24) continue;
            const Glyph& glyph = FontGlyphs()[code];
            bool same = true;
            for (int gy = 0; gy < 8 && same; ++gy)
                for (int gx = 0; gx < 8 && same; ++gx) {
                    const int want = (glyph[gy] & (0x80 >> gx)) ? 3 : 0;
                    same = screen.Pixel((column - 1) * 8 + gx, (row - 1) * 8 + gy) == want;
                }
            if (same) found = static_cast<char>(code);
        }
        text.push_back(found);
    }
    return text;
}

Image CellPicture(const Screen& screen, Cell cell) { return screen.Capture(cell.x, cell.y, cell.x + 8, cell.y + 8); }

}  // namespace kalmiro::test
