// The ko ban: when it is set, what it forbids, and how long it lasts.

#include <gtest/gtest.h>

#include "game/screen.h"
#include "rules/position.h"
#include "rules/rules.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// Plays single captures and short games on a table and checks the ko ban they leave. The shape
// tests make one capture from a small diagram and compare the ban with the one the case expects.
// The game tests share one board with two ready kos and send key scripts through the turn
// procedures, so each later run continues from the scene, cursor and ban that the run before it
// left. Most checks end by comparing the screen with the game, where an empty string means that
// both agree.
struct KoShape {
    const char* name;
    const char* before;  // the capturing stone already on the board
    int row, column;
    Side mover;
    int koRow, koColumn;  // 0: no ban
};

class KoShapes : public ::testing::TestWithParam<KoShape> {};

// In "Centre", Black's stone at row 2, column 3 takes the white stone at row 2, column 2. Its
// other three neighbours are white, so the emptied point becomes the ban. Make one of those
// neighbours black or empty and the same capture leaves only the just-emptied mark.
TEST_P(KoShapes, BanOnlyWhenTheCapturerStandsAloneAmongTheOpponent) {
    const KoShape& k = GetParam();
    Table table;
    table.Setup(k.before);
    const int p = PointAt(k.row, k.column);
    const Side other = Opponent(k.mover);
    const MoveResult move = PlayMove(table.game, table.platform, p, k.mover);
    // `Captured` is indexed by the side that lost the stones. The test stops here on any other
    // count, because the checks below speak of one removed point.
    ASSERT_EQ(table.game.Captured[other], 1) << "each shape takes one stone";
    EXPECT_EQ(move.ko, k.koRow != 0);
    if (k.koRow == 0) {
        EXPECT_EQ(table.game.KoPoint, 0);
        EXPECT_EQ(table.game.Board[table.game.LastRemovedPoint], code::kEmptied);
    } else {
        const int ko = PointAt(k.koRow, k.koColumn);
        EXPECT_EQ(table.game.KoPoint, ko);
        EXPECT_EQ(table.game.KoCell, CellOrigin(ko));
        EXPECT_EQ(table.game.Board[ko], code::kKo);
    }
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

// At the edge and in the corner the capturing stone has fewer neighbours, and the board's border
// counts against it as an opponent's stone would. The last two shapes differ from "Centre" only at
// row 2, column 4.
INSTANTIATE_TEST_SUITE_P(
    Shapes, KoShapes,
    ::testing::Values(KoShape{"Centre",
                              R"(.XO.
                                 XOXO
                                 .XO.)",
                              2, 3, kBlack, 2, 2},
                      KoShape{"Edge",
                              R"(XOXO
                                 .XO.)",
                              1, 3, kBlack, 1, 2},
                      KoShape{"Corner",
                              R"(OXO
                                 XO.)",
                              1, 1, kWhite, 1, 2},
                      KoShape{"WhiteInTheCentre",
                              R"(.OX.
                                 OXOX
                                 .OX.)",
                              2, 3, kWhite, 2, 2},
                      KoShape{"FriendlyNeighbourMeansNoBan",
                              R"(.XO.
                                 XOXX
                                 .XO.)",
                              2, 3, kBlack, 0, 0},
                      KoShape{"EmptyNeighbourMeansNoBan",
                              R"(.XO.
                                 XOX.
                                 .XO.)",
                              2, 3, kBlack, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A centre ko ready for Black to take at row 10, column 10 (the white stone at row 10, column 9
// goes); a second shape lower down lets White take a black stone at row 14, column 9 by playing
// row 14, column 10.
constexpr const char* kTwoKos = R"(...................
                                   ...................
                                   ...................
                                   ...................
                                   ...................
                                   ...................
                                   ...................
                                   ...................
                                   ........XO.........
                                   .......XO.O........
                                   ........XO.........
                                   ...................
                                   ........OX.........
                                   .......OX.X........
                                   ........OX.........)";

// Points count along the rows, 19 to a row, so these are 181 and 180 for the first ko, 257 and 256
// for the second.
const int kBlackTakes = PointAt(10, 10), kFirstKo = PointAt(10, 9);
const int kWhiteTakes = PointAt(14, 10), kSecondKo = PointAt(14, 9);

// The points are played in turn by alternating sides, beginning with `first`, and the run starts
// in that side's turn procedure.
struct KoGame : ::testing::Test {
    KoGame() { table.Setup(kTwoKos); }
    std::string Play(const std::vector<int>& points, Side first) {
        return table.Run(MovesScript(points, first), TurnOf(first));
    }
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    int Beeps() const { return test::Beeps(table.platform); }
    Table table;
};

TEST_F(KoGame, RecaptureIsRefusedForExactlyOneMove) {
    EXPECT_EQ(Play({kBlackTakes}, kBlack), "WhiteTurn");
    EXPECT_EQ(table.game.KoPoint, kFirstKo);
    EXPECT_EQ(table.game.Board[kFirstKo], code::kKo);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");

    // White's recapture: one beep, nothing recorded, still White's turn.
    const int recorded = table.game.MoveCount;
    // The keys are built from where the cursor stands now, since the previous run moved it.
    table.Run(MoveKeys({table.game.CursorX, table.game.CursorY}, kFirstKo, kWhite), Procedure::WhiteTurn);
    EXPECT_EQ(SceneName(table.game.Scene), "WhiteTurn");
    EXPECT_EQ(Beeps(), 1) << table.platform.SoundLogText();
    EXPECT_EQ(table.game.MoveCount, recorded);
    EXPECT_EQ(table.game.Board[kBlackTakes], code::kBlack);

    // White plays elsewhere: the ban is lifted, the cross gone, and the point is plain empty.
    table.Run(MoveKeys({table.game.CursorX, table.game.CursorY}, PointAt(19, 19), kWhite), Procedure::WhiteTurn);
    EXPECT_EQ(table.game.KoPoint, 0);
    EXPECT_EQ(table.game.Board[kFirstKo], code::kEmpty);
    EXPECT_EQ(table.game.LiftedKoPoint, kFirstKo);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");

    // Black elsewhere, then White may take back the ko: a ban for Black now.
    table.Run(MoveKeys({table.game.CursorX, table.game.CursorY}, PointAt(1, 1), kBlack), Procedure::BlackTurn);
    // One move by each side has passed since Black's capture, so the point is open again. White's
    // stone on 180 takes the black one on 181, and the ban moves there.
    table.Run(MoveKeys({table.game.CursorX, table.game.CursorY}, kFirstKo, kWhite), Procedure::WhiteTurn);
    EXPECT_EQ(table.game.Board[kBlackTakes], code::kKo);
    EXPECT_EQ(table.game.KoPoint, kBlackTakes);
    EXPECT_EQ(table.game.Captured[kBlack], 1);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

// White answers one ko with the other, so a single move must clear 180 to plain empty and mark 256
// as banned. Mixing up the two points would show in either half of the checks.
TEST_F(KoGame, OneMoveLiftsTheOldBanAndSetsItsOwn) {
    Play({kBlackTakes, kWhiteTakes}, kBlack);
    EXPECT_EQ(SceneName(table.game.Scene), "BlackTurn");
    EXPECT_EQ(table.game.LiftedKoPoint, kFirstKo);
    EXPECT_EQ(table.game.Board[kFirstKo], code::kEmpty);
    EXPECT_EQ(table.game.KoPoint, kSecondKo);
    EXPECT_EQ(table.game.Board[kSecondKo], code::kKo);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

// The stones on points 21 and 23 are separate groups, each down to its last liberty at row 2,
// column 3. Both stay marked as just emptied (7 in the diagram) and neither becomes a ban.
TEST(KoRule, NoBanAfterATwoStoneCapture) {
    Table table;
    // Black's stone at row 2, column 3 takes two single white stones at once.
    table.Setup(R"(.X.X.
                   XO.OX
                   .X.X.)");
    table.Run(MovesScript({PointAt(2, 3)}), Procedure::BlackTurn);
    EXPECT_EQ(table.game.Captured[kWhite], 2);
    EXPECT_EQ(table.game.KoPoint, 0);
    EXPECT_EQ(Diagram(table.game, 3, 5), ".X.X.\nX7X7X\n.X.X.\n");
}

}  // namespace
}  // namespace kalmiro::test
