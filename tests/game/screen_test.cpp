// The game's screen: the pictures drawn from the game's stones and the panels, guides, clocks
// and grid that frame the board.

#include <gtest/gtest.h>

#include "game/screen.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

TEST(Pictures, AreNineByNineAndFitTogether) {
    Table table;
    const Game& g = table.game;
    for (const Image* image : {&g.BlackStoneImage, &g.WhiteStoneImage, &g.CrossImage, &g.CursorImage}) {
        EXPECT_EQ(image->width, 9);
        EXPECT_EQ(image->height, 9);
    }
    int rim = 0;
    for (int i = 0; i < 81; ++i) {
        // The cursor is white exactly where the white disc is not.
        EXPECT_EQ(g.CursorImage.pixels[i] == 3, g.WhiteStoneImage.pixels[i] == 0) << i;
        // The black stone is the disc's rim.
        if (g.BlackStoneImage.pixels[i] == 3) {
            ++rim;
            EXPECT_EQ(g.WhiteStoneImage.pixels[i], 3);
        }
    }
    EXPECT_GT(rim, 16);
    // The circle touches all four sides of its 9x9 box at their middles.
    for (int at : {4, 36, 44, 76}) EXPECT_EQ(g.BlackStoneImage.pixels[at], 3) << at;
    // The cross: two diagonals from (2,2) to (6,6).
    for (int d = 2; d <= 6; ++d) {
        EXPECT_EQ(g.CrossImage.pixels[d * 9 + d], 3);
        EXPECT_EQ(g.CrossImage.pixels[d * 9 + (8 - d)], 3);
    }
    EXPECT_EQ(g.CrossImage.pixels[0], 0);
}

TEST(Pictures, PuttingAnImageTwiceRestoresTheCell) {
    Table table;
    table.Setup(R"(XO.
                   .X.)");
    const Screen before = table.platform.screen();
    for (int p : {1, 2, 3, 20, 61, 181, 361}) {
        const Cell cell = CellOrigin(p);
        for (const Image* image : {&table.game.CursorImage, &table.game.CrossImage, &table.game.WhiteStoneImage}) {
            table.platform.PutImageXor(cell.x, cell.y, *image);
            table.platform.PutImageXor(cell.x, cell.y, *image);
        }
        EXPECT_EQ(CellPicture(table.platform.screen(), cell), CellPicture(before, cell)) << p;
    }
}

TEST(GameScreen, PanelsGuidesClocksAndGrid) {
    auto run = Play(EvenGame("ABCDE", "FGHIJ", "01:00:00"));
    const Screen& screen = run->platform.screen();
    EXPECT_EQ(TextRow(screen, 3).substr(2, 6), "=ABCDE");
    EXPECT_EQ(TextRow(screen, 3).substr(34, 6), "=FGHIJ");
    EXPECT_EQ(TextRow(screen, 7).substr(2, 4), ":  0");
    EXPECT_EQ(TextRow(screen, 7).substr(34, 4), ":  0");
    EXPECT_EQ(TextRow(screen, 13).substr(3, 1), "W");
    EXPECT_EQ(TextRow(screen, 13).substr(35, 1), "8");
    // The cursor picture between the arrows reaches one pixel into the left arrow's cell.
    const std::string guides = TextRow(screen, 15);
    EXPECT_EQ(guides.substr(1, 1) + guides.substr(4, 2), "A\x1aS");
    EXPECT_EQ(guides.substr(33, 1) + guides.substr(36, 2), "4\x1a" "6");
    EXPECT_EQ(TextRow(screen, 17).substr(3, 1), "Z");
    EXPECT_EQ(TextRow(screen, 19).substr(0, 8), "* TIME *");
    EXPECT_EQ(TextRow(screen, 19).substr(32, 8), "* TIME *");
    EXPECT_EQ(TextRow(screen, 21).substr(0, 8), "00:00:00");
    EXPECT_EQ(TextRow(screen, 21).substr(32, 8), "00:00:00");
    // The grid runs from 70 to 250 both ways, and nothing beyond.
    for (int i = 70; i <= 250; ++i) {
        ASSERT_EQ(screen.Pixel(i, 15), 3) << i;
        ASSERT_EQ(screen.Pixel(i, 195), 3) << i;
    }
    for (int y = 15; y <= 195; ++y) {
        ASSERT_EQ(screen.Pixel(70, y), 3);
        ASSERT_EQ(screen.Pixel(250, y), 3);
    }
    EXPECT_EQ(screen.Pixel(69, 15), 0);
    EXPECT_EQ(screen.Pixel(251, 15), 0);
    EXPECT_EQ(screen.Pixel(70, 14), 0);
    EXPECT_EQ(screen.Pixel(70, 196), 0);
    EXPECT_EQ(ScreenMismatches(run->game, screen), "");
}

TEST(GameScreen, ReplayFormLeavesOutGuidesAndClocks) {
    Table table;
    table.game.ReplayMode = 1;
    table.platform.ClearScreen();
    DrawGameScreen(table.game, table.platform);
    for (int row = 13; row <= 24; ++row) EXPECT_EQ(TextRow(table.platform.screen(), row).substr(0, 8), "        ") << row;
    EXPECT_EQ(TextRow(table.platform.screen(), 3).substr(2, 6), "=BLACK");
}

}  // namespace
}  // namespace kalmiro::test
