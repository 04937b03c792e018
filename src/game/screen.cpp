/*
 * Draws the board, its panels and the cursor from four small pictures kept in the game. MakeImages
 * has to run first, since everything drawn later puts the pictures it captures. They go on by
 * exclusive-or: a picture comes out true only on blank ground, and putting it again at the same
 * place takes it off.
 */
#include "game/screen.h"

#include <algorithm>

#include "game/numbers.h"

namespace kalmiro {

// Each picture is nine pixels square with its centre four pixels in, so a stone for the point at
// (100, 45) is put at (96, 41). The cursor is a filled square with a round hole the size of a
// stone, so it marks only the corners around one.
void MakeImages(Game& game, Platform& platform) {
    platform.FillBox(36, 66, 44, 74, 3);
    platform.DrawCircle(40, 70, 4, 0);
    platform.FloodFill(40, 70, 0, 0);
    game.CursorImage = platform.CaptureImage(36, 66, 44, 74);

    platform.DrawCircle(40, 40, 4, 3);
    game.BlackStoneImage = platform.CaptureImage(36, 36, 44, 44);

    platform.DrawCircle(40, 50, 4, 3);
    platform.FloodFill(40, 50, 3, 3);
    game.WhiteStoneImage = platform.CaptureImage(36, 46, 44, 54);

    platform.DrawLine(38, 58, 42, 62, 3);
    platform.DrawLine(38, 62, 42, 58, 3);
    game.CrossImage = platform.CaptureImage(36, 56, 44, 64);
}

const Image& StoneImage(const Game& game, Side side) {
    return side == kBlack ? game.BlackStoneImage : game.WhiteStoneImage;
}

// Blanking the cell also wipes grid lines and a cursor shown there; a cursor wiped this way would
// be drawn, not erased, by the next put.
void DrawStone(const Game& game, Platform& platform, Cell cell, Side side) {
    platform.FillBox(cell.x, cell.y, cell.x + 8, cell.y + 8, 0);
    platform.PutImageXor(cell.x, cell.y, StoneImage(game, side));
}

// CursorX and CursorY must already hold the new cell. The first put erases, the second draws; if
// both cells are the same, they cancel out.
void MoveCursorImage(const Game& game, Platform& platform, Cell from) {
    platform.PutImageXor(from.x, from.y, game.CursorImage);
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

namespace {
// A capture count as its three columns show it: a count past them, which only a record written
// to that end can reach, stands at the largest the field holds instead of running on into the
// board or onto the next row. The count itself is kept whole.
std::string CapturedText(const Game& game, Side stones) {
    // Unclamped, 1000 would come back as "%1000", five characters wide.
    return FormatNumber("###", std::clamp(game.Captured[stones], -99, 999));
}
}  // namespace

void ShowCaptured(const Game& game, Platform& platform, Side stones) {
    platform.SetTextPosition(7, stones == kWhite ? 4 : 36);
    platform.WriteText(CapturedText(game, stones));
}

// Needs a cleared screen, as a second run over the first would erase the pictures.
void DrawGameScreen(const Game& game, Platform& platform) {
    platform.PutImageXor(4, 15, game.BlackStoneImage);
    WriteAt(platform, 3, 3, "=" + game.Name[kBlack], true);
    platform.PutImageXor(260, 15, game.WhiteStoneImage);
    WriteAt(platform, 3, 35, "=" + game.Name[kWhite], true);
    platform.PutImageXor(260, 47, game.BlackStoneImage);
    WriteAt(platform, 7, 35, ":" + CapturedText(game, kBlack), true);
    platform.PutImageXor(4, 47, game.WhiteStoneImage);
    WriteAt(platform, 7, 3, ":" + CapturedText(game, kWhite), true);

    if (game.ReplayMode != 1) {
        const std::string gap(31, ' ');
        const char up = 24, down = 25, right = 26, left = 27;
        WriteAt(platform, 13, 4, "W" + gap + "8", true);
        WriteAt(platform, 14, 4, std::string(1, up) + gap + up, true);
        WriteAt(platform, 15, 2,
                std::string("A") + left + " " + right + "S" + std::string(27, ' ') + "4" + left + " " + right + "6",
                true);
        WriteAt(platform, 16, 4, std::string(1, down) + gap + down, true);
        WriteAt(platform, 17, 4, "Z" + gap + "2", true);
        platform.PutImageXor(23, 111, game.CursorImage);
        platform.PutImageXor(279, 111, game.CursorImage);
        WriteAt(platform, 19, 1, "* TIME *" + std::string(24, ' ') + "* TIME *", true);
        const ByPlayer<Clock>& clocks = game.PlayerClock;
        WriteAt(platform, 21, 1, clocks[kBlack].Text() + std::string(24, ' ') + clocks[kWhite].Text(), true);
    }

    for (int i = 0; i <= 180; i += 10) {
        platform.DrawLine(70, i + 15, 250, i + 15, 3);
        platform.DrawLine(i + 70, 15, i + 70, 195, 3);
    }
    for (int x : {100, 160, 220})
        for (int y : {45, 105, 165}) {
            // The crossing itself is already lit by the grid, so four diagonal neighbours mark the
            // star point.
            platform.SetPixel(x - 1, y - 1, 3);
            platform.SetPixel(x - 1, y + 1, 3);
            platform.SetPixel(x + 1, y - 1, 3);
            platform.SetPixel(x + 1, y + 1, 3);
        }
}

}  // namespace kalmiro
