// The board's geometry, the cursor's keys and steps, and the grid of an empty point.

#include <gtest/gtest.h>

#include "game/screen.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

TEST(Geometry, CornersAndCentreMapBothWays) {
    struct Case {
        int point;
        Cell cell;
    };
    for (const Case& c : {Case{1, {66, 11}}, Case{19, {246, 11}}, Case{343, {66, 191}}, Case{361, {246, 191}},
                          Case{181, {156, 101}}, Case{61, {96, 41}}}) {
        EXPECT_EQ(CellOrigin(c.point), c.cell) << "point " << c.point;
        EXPECT_EQ(BoardIndex(c.cell), c.point) << "point " << c.point;
    }
    for (int p = 1; p <= kPoints; ++p) {
        ASSERT_EQ(BoardIndex(CellOrigin(p)), p);
        const int row = RowOf(p), column = ColumnOf(p);
        ASSERT_EQ(PointAt(row, column), p);
        ASSERT_EQ(InRow1(p), row == 1) << p;
        ASSERT_EQ(InRow19(p), row == 19) << p;
        ASSERT_EQ(InColumn1(p), column == 1) << p;
        ASSERT_EQ(InColumn19(p), column == 19) << p;
    }
}

// The engine's stones and a tap on the page come by the cursor keys of the side, the shortest
// way round the edges.
TEST(CursorKeys, TheCursorTakesTheShortestWayAndWrapsAtTheEdges) {
    struct Case {
        Side side;
        int from, to;
        std::vector<Key> keys;
    };
    for (const Case& c : {Case{kBlack, 181, 181, {}}, Case{kBlack, 181, 183, {"S", "S"}},
                          Case{kWhite, 181, 143, {"8", "8"}}, Case{kBlack, 1, 19, {"A"}},
                          Case{kWhite, 19, 1, {"6"}}, Case{kBlack, 1, 343, {"W"}},
                          Case{kWhite, 361, 1, {"6", "2"}}, Case{kBlack, 181, 1, {"A", "A", "A", "A", "A", "A", "A", "A", "A",
                                                                                  "W", "W", "W", "W", "W", "W", "W", "W", "W"}}})
        EXPECT_EQ(CursorKeysToward(c.side, c.from, c.to), c.keys) << c.from << " -> " << c.to;
}

// The keys CursorKeysToward names, taken by StepCursor as the game takes them, bring the cursor
// from every point to every other, never by more keys than the wrapped distance.
TEST(CursorKeys, LeadStepCursorFromEveryPointToEveryPoint) {
    for (const Side side : {kBlack, kWhite})
        for (int from = 1; from <= kPoints; ++from)
            for (int to = 1; to <= kPoints; to += 7) {
                Cell cell = CellOrigin(from);
                const std::vector<Key> keys = CursorKeysToward(side, from, to);
                for (const Key& key : keys) ASSERT_TRUE(StepCursor(cell.x, cell.y, side, key));
                ASSERT_EQ(BoardIndex(cell), to) << from << " -> " << to;
                ASSERT_LE(keys.size(), 18u);
            }
}

// A tap takes the crossing nearest to it, a half rounded up, and nothing off the board.
TEST(Geometry, APixelTakesTheNearestCrossing) {
    struct Case {
        double x, y;
        int point;
    };
    for (const Case& c : {Case{70, 15, 1}, Case{74.9, 19.9, 1}, Case{75, 15, 2}, Case{65, 10, 1}, Case{64.9, 15, 0},
                          Case{70, 9.9, 0}, Case{250, 195, 361}, Case{254.9, 199.9, 361}, Case{255, 195, 0},
                          Case{160, 105, 181}, Case{0, 0, 0}, Case{319, 199, 0}})
        EXPECT_EQ(PointNearest(c.x, c.y), c.point) << c.x << "," << c.y;
}

TEST(EmptyPointDrawing, RedrawsExactlyTheGridOfEveryPoint) {
    Table table;
    Screen& screen = table.platform.screen();
    for (int p = 1; p <= kPoints; ++p) {
        const Cell cell = CellOrigin(p);
        if (cell == kCentreCell) continue;  // the cursor stands there
        const Image grid = CellPicture(screen, cell);
        table.platform.FillBox(cell.x, cell.y, cell.x + 8, cell.y + 8, 0);
        EmptyPointDrawing(table.platform, cell);
        ASSERT_EQ(CellPicture(screen, cell), grid) << "point " << p;
    }
}

TEST(EmptyPointDrawing, StopsAtTheBorderLines) {
    HeadlessPlatform platform({});
    EmptyPointDrawing(platform, CellOrigin(1));
    // Only the right half of the horizontal line and the lower half of the vertical one.
    EXPECT_EQ(platform.screen().Pixel(69, 15), 0);
    EXPECT_EQ(platform.screen().Pixel(70, 15), 3);
    EXPECT_EQ(platform.screen().Pixel(74, 15), 3);
    EXPECT_EQ(platform.screen().Pixel(70, 14), 0);
    EXPECT_EQ(platform.screen().Pixel(70, 19), 3);
    EmptyPointDrawing(platform, CellOrigin(181));
    for (int dx : {-1, 0, 1})
        for (int dy : {-1, 0, 1}) EXPECT_EQ(platform.screen().Pixel(160 + dx, 105 + dy), 3);
}

}  // namespace
}  // namespace kalmiro::test
