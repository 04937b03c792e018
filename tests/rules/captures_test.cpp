// The capture search on small positions: which stones go, in which order, and what is left.

#include <gtest/gtest.h>

#include <sstream>

#include "game/screen.h"
#include "rules/rules.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// Sets up small diagrams, runs the capture search around one stone and compares the stones taken,
// their order and the position left behind. Each case is played twice, by FindCaptures on a copy
// of the board and by the Table, which also keeps the record, the counts, the screen and the
// sound. In the diagrams X is Black, O is White, 7 a point just emptied and K the ko point. Points
// are numbered from 1 along rows of 19, so row 3, column 3 is 2 * 19 + 3 = 41. Two further tests
// build their positions by hand.
struct CaptureCase {
    const char* name;
    const char* before;  // the position, the new stone already on it
    int row, column;     // the new stone
    Side mover;
    const char* after;
    // Floats because the game's record holds floats. The order counts: group by group as the
    // search meets them, ascending within a group.
    std::vector<float> removed;  // record entries appended, in order
    // 0 stands for a case that takes nothing, and the checks of the last removed point are then
    // skipped.
    int lastRemoved;
};

class CaptureSearch : public ::testing::TestWithParam<CaptureCase> {};

// A case that takes nothing goes through the same checks: the record stays empty, the count is 0
// and no tone sounds.
TEST_P(CaptureSearch, RemovesExactlyTheGroupsWithoutLiberty) {
    const CaptureCase& c = GetParam();
    Table table;
    table.Setup(c.before);
    const int p = PointAt(c.row, c.column);
    // Stops the case at once when row and column do not point at the mover's stone, since the
    // search would then start from the wrong place and the later failures would mislead.
    ASSERT_EQ(table.game.Board[p], code::StoneOf(c.mover)) << "the diagram must hold the new stone";
    const Side taken = Opponent(c.mover);
    // The rules alone, on a copy of the board: the same stones in the same order.
    BoardCodes alone = table.game.Board;
    // FindCaptures changes the board it is given, writing kEmptied on the points it takes, and
    // returns those points. That is why it works on a copy and why the copy can be compared with
    // the table's board below.
    const std::vector<int> found = FindCaptures(alone, p, c.mover, code::kEmptied);
    EXPECT_EQ(std::vector<float>(found.begin(), found.end()), c.removed);
    table.Captures(p, c.mover);
    EXPECT_EQ(alone, table.game.Board);

    // The expected diagram is an indented raw string, so it is normalized before it is compared
    // with the text Diagram makes.
    EXPECT_EQ(Diagram(table.game, c.after), Normalized(c.after));
    EXPECT_EQ(WalkMarksLeft(table.game), "");
    EXPECT_EQ(Record(table.game), c.removed);
    // Captured counts the stones a side has lost, so the opponent's count goes up and the mover's
    // stays at 0.
    EXPECT_EQ(table.game.Captured[taken], static_cast<int>(c.removed.size()));
    EXPECT_EQ(table.game.Captured[c.mover], 0);
    if (c.lastRemoved) {
        EXPECT_EQ(table.game.LastRemovedPoint, c.lastRemoved);
        EXPECT_EQ(table.game.LastRemovedCell, CellOrigin(c.lastRemoved));
    }
    // Removed stones leave the empty point with its grid; the count shows in the panel.
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
    // The count of lost white stones starts at column 3 of row 7 and that of black ones at column
    // 35, each three characters wide.
    EXPECT_EQ(TextRow(table.platform.screen(), 7).substr(taken == kWhite ? 3 : 35, 3),
              InThreeColumns(static_cast<int>(c.removed.size())));
    // One tone for each stone removed, not one for each group.
    EXPECT_EQ(Count(table.platform, "tone 80 1"), static_cast<int>(c.removed.size()));
}

// In EdgeGroupOfThree the new stone is point 5; its left neighbour 4 belongs to the group 2, 3, 4,
// which has no empty neighbour, so the record gets 2, 3, 4 and the last point is 4. In
// RingAroundAnEye all four neighbours of point 41 belong to one group, whose eight stones must
// still be recorded once each. SnakeWithOneLibertyLives differs from the snake before it by the
// empty point 3 alone, and that saves all seven stones.
INSTANTIATE_TEST_SUITE_P(
    Positions, CaptureSearch,
    ::testing::Values(
        CaptureCase{"SingleStoneInTheMiddle",
                    R"(.....
                       ..X..
                       .XOX.
                       ..X..)",
                    4, 3, kBlack,
                    R"(.....
                       ..X..
                       .X7X.
                       ..X..)",
                    {41.0f}, 41},
        CaptureCase{"CornerStone",
                    R"(OX
                       X.)",
                    2, 1, kBlack,
                    R"(7X
                       X.)",
                    {1.0f}, 1},
        CaptureCase{"EdgeGroupOfThree",
                    R"(XOOOX
                       .XXX.)",
                    1, 5, kBlack,
                    R"(X777X
                       .XXX.)",
                    {2.0f, 3.0f, 4.0f}, 4},
        CaptureCase{"WhiteTakesBlack",
                    R"(.O.
                       OXO
                       .O.)",
                    3, 2, kWhite,
                    R"(.O.
                       O7O
                       .O.)",
                    {21.0f}, 21},
        CaptureCase{"SnakeAcrossRowsAndColumns",
                    R"(XOX...
                       XOXXX.
                       XOOOX.
                       XXXOX.
                       ..XOX.
                       ..XX..)",
                    6, 4, kBlack,
                    R"(X7X...
                       X7XXX.
                       X777X.
                       XXX7X.
                       ..X7X.
                       ..XX..)",
                    {2.0f, 21.0f, 40.0f, 41.0f, 42.0f, 61.0f, 80.0f}, 80},
        CaptureCase{"SnakeWithOneLibertyLives",
                    R"(XO....
                       XOXXX.
                       XOOOX.
                       XXXOX.
                       ..XOX.
                       ..XX..)",
                    6, 4, kBlack,
                    R"(XO....
                       XOXXX.
                       XOOOX.
                       XXXOX.
                       ..XOX.
                       ..XX..)",
                    {}, 0},
        CaptureCase{"RingAroundAnEye",
                    R"(.XXX.
                       XOOOX
                       XOXOX
                       XOOOX
                       .XXX.)",
                    3, 3, kBlack,
                    R"(.XXX.
                       X777X
                       X7X7X
                       X777X
                       .XXX.)",
                    {21.0f, 22.0f, 23.0f, 40.0f, 42.0f, 59.0f, 60.0f, 61.0f}, 61},
        CaptureCase{"TwoGroupsInProbeOrder",
                    // The stone at row 2, column 2 takes the group below it (down probe)
                    // before the one to its right (right probe), each in ascending order.
                    R"(.XX.
                       XXOX
                       XOXX
                       XOX.
                       .X..)",
                    2, 2, kBlack,
                    R"(.XX.
                       XX7X
                       X7XX
                       X7X.
                       .X..)",
                    {40.0f, 59.0f, 22.0f}, 22},
        CaptureCase{"GroupTouchingTwiceWithALibertyIsWalkedTwiceAndLives",
                    R"(XOO.
                       OXO.
                       OOO.)",
                    2, 2, kBlack,
                    R"(XOO.
                       OXO.
                       OOO.)",
                    {}, 0},
        CaptureCase{"LibertyOnAPointJustEmptied",
                    R"(XO7
                       .X.)",
                    1, 1, kBlack,
                    R"(XO7
                       .X.)",
                    {}, 0},
        CaptureCase{"LibertyOnTheKoPoint",
                    R"(XOK.
                       .XO.
                       ..X.)",
                    1, 1, kBlack,
                    R"(XOK.
                       .XO.
                       ..X.)",
                    {}, 0},
        CaptureCase{"StoneWithoutLibertyThatTakesNothingStays",
                    R"(.O.
                       OXO
                       .O.)",
                    2, 2, kBlack,
                    R"(.O.
                       OXO
                       .O.)",
                    {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The black stone is point 21 with White on 2, 20 and 22. White's stone on 40 fills the point
// below it, and the search from 40 meets the group by looking up.
TEST(CaptureSearch, SuicideStoneIsTakenLaterWithItsGroup) {
    Table table;
    table.Setup(R"(.O.
                   OXO
                   ...)");
    // White closes the last gap: the black stone that had no liberty all along goes now.
    table.game.Board[PointAt(3, 2)] = code::kWhite;
    // Writing a code into the board does not touch the screen, so the stone placed by hand is
    // drawn by hand as well.
    DrawStone(table.game, table.platform, CellOrigin(PointAt(3, 2)), kWhite);
    table.Captures(PointAt(3, 2), kWhite);
    EXPECT_EQ(Diagram(table.game, 3, 3), ".O.\nO7O\n.O.\n");
    EXPECT_EQ(table.game.Captured[kBlack], 1);
    EXPECT_EQ(WalkMarksLeft(table.game), "");
}

// The white stone is point 57, with Black on 38 above, 56 to the left and 76 below. Point 58 is
// the first of row 4, so a search that looked right by adding 1 without minding the edge would
// find a liberty there.
TEST(CaptureSearch, NeverWrapsFromOneRowIntoTheNext) {
    Table table;
    // The white stone at the end of row 3 has no liberty; the empty first point of row 4 is
    // its neighbour by number only, and must not save it.
    table.Setup(R"(...................
                   ..................X
                   .................XO
                   ..................X)");
    // Starts from point 76, the black stone below, whose upper neighbour is 57.
    table.Captures(PointAt(4, 19), kBlack);
    EXPECT_EQ(table.game.Board[PointAt(3, 19)], code::kEmptied);
    EXPECT_EQ(table.game.Captured[kWhite], 1);
}

}  // namespace
}  // namespace kalmiro::test
