// The title and menu, and the set-up of a new game with its handicap stones.

#include <gtest/gtest.h>

#include "board/board.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

TEST(MainMenu, ShowsTheTitleAndBeepsAtEveryWrongKey) {
    // Five keys, none of them on the menu, so five beeps are due and the menu must still be
    // waiting.
    auto run = Play("keys x F1 5 0 SPACE\n");
    EXPECT_EQ(SceneName(run->game.Scene), "MainMenu");
    EXPECT_EQ(Beeps(run->platform), 5);
    const Screen& screen = run->platform.screen();
    EXPECT_EQ(TextRow(screen, 2), "   ****** Wellcome to KALMIRO ******    ");
    // substr counts from 0, so 9 starts at column 10. The comparison runs to the end of the
    // 40-column row, trailing blanks included.
    EXPECT_EQ(TextRow(screen, 15).substr(9), "* KALMIRO Dugi............1    ");
    EXPECT_EQ(TextRow(screen, 17).substr(13), "(JEOP KALMIRO)........2    ");
    EXPECT_EQ(TextRow(screen, 21).substr(9), "* Exit to System..........4    ");
    // The samples of the four pictures stand in a column at the left.
    EXPECT_EQ(CellPicture(screen, {36, 36}), run->game.BlackStoneImage);
    // The samples start 10 pixels apart and a cell is 9 high, so each capture ends one pixel short
    // of the next: 36 to 44, then 46 to 54.
    EXPECT_EQ(CellPicture(screen, {36, 46}), run->game.WhiteStoneImage);
    EXPECT_EQ(CellPicture(screen, {36, 56}), run->game.CrossImage);
    EXPECT_EQ(CellPicture(screen, {36, 66}), run->game.CursorImage);
}

TEST(MainMenu, FourEndsTheProgram) {
    auto run = Play("keys 4\n");
    EXPECT_TRUE(run->exited);
    EXPECT_EQ(SceneName(run->game.Scene), "ExitProgram");
}

TEST(Setup, NamesAreCutToFiveAndTheLimitDefaultsToZero) {
    // The three lines answer Black's name, White's name and the limit in that order. An empty name
    // stays empty, but an empty limit becomes "00:00:00".
    auto run = Play("keys 1\nline \"LONGNAME\"\nline \"\"\nline \"\"\n");
    EXPECT_EQ(run->game.Name[kBlack], "LONGN");
    EXPECT_EQ(run->game.Name[kWhite], "");
    EXPECT_EQ(run->game.TimeLimit, "00:00:00");
    EXPECT_EQ(run->game.GameMode, 1);
    EXPECT_EQ(SceneName(run->game.Scene), "BlackTurn");
    EXPECT_EQ(TextRow(run->platform.screen(), 3).substr(2, 6), "=LONGN");
}

TEST(Setup, ANameNeverTakesAComma) {
    auto run = Play("keys 1\nline \"A,B\"\nline \"W\"\nline \"\"\n");
    EXPECT_EQ(run->game.Name[kBlack], "AB");
}

TEST(Setup, HandicapCountOutsideTwoToNineIsAskedAgain) {
    // The five refused answers are "1", "10", "x", the empty line and "-3", one beep each. Neither
    // the limit before them nor the accepted "2" may add a beep.
    auto run = Play(
        "keys 2\nline \"B\"\nline \"W\"\nline \"01:00:00\"\nline \"1\"\nline \"10\"\nline \"x\"\nline \"\"\n"
        "line \"-3\"\nshot /dev/null\nline \"2\"\n");
    EXPECT_EQ(Beeps(run->platform), 5);
    EXPECT_EQ(run->game.HandicapCount, 2);
    EXPECT_EQ(SceneName(run->game.Scene), "WhiteTurn");
}

TEST(Setup, RefusedCountIsBlankedBeforeAskingAgain) {
    auto run = Play("keys 2\nline \"B\"\nline \"W\"\nline \"\"\nline \"12345678\"\n");
    // The whole row is compared, so a digit left over from the refused answer would show after the
    // prompt.
    EXPECT_EQ(TextRow(run->platform.screen(), 21), "         of JEOP KALMIRO (2-9) _        ");
}

// The record holds each handicap stone as its point plus .1, so point 61 is entered as 61.1. Both
// lists name the same stones, but only the record is checked for order.
struct HandicapCase {
    int stones;
    std::vector<int> points;  // on the board
    std::vector<float> record;
};

class Handicap : public ::testing::TestWithParam<HandicapCase> {};

TEST_P(Handicap, StonesOnTheBoardAndInTheRecord) {
    const HandicapCase& c = GetParam();
    auto run = Play(HandicapGame(c.stones));
    const Game& game = run->game;
    EXPECT_EQ(SceneName(game.Scene), "WhiteTurn");
    EXPECT_EQ(game.HandicapCount, c.stones);
    EXPECT_EQ(game.MoveCount, c.stones);
    const std::vector<float> record = Record(game);
    // Exact and in order of placing: six stones put 187 before 175, seven put 175 before 187.
    EXPECT_EQ(record, c.record);
    // Goes over the whole board, not just the expected points, so a stray stone fails too. The
    // first wrong point ends the test.
    for (int p = 1; p <= kPoints; ++p) {
        const bool stone = std::find(c.points.begin(), c.points.end(), p) != c.points.end();
        ASSERT_EQ(game.Board[p], stone ? code::kBlack : code::kEmpty) << "point " << p;
    }
    // The centre cell, nine steps of 10 pixels from the corner cell at (66, 11). With 5, 7 or 9
    // stones the cursor lies on the stone at 181, and the screen check below expects both pictures
    // combined.
    EXPECT_EQ(game.CursorX, 156);
    EXPECT_EQ(game.CursorY, 101);
    EXPECT_EQ(ScreenMismatches(game, run->platform.screen()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Stones, Handicap,
    ::testing::Values(
        HandicapCase{2, {61, 301}, {61.1f, 301.1f}},
        HandicapCase{3, {61, 301, 73}, {61.1f, 301.1f, 73.1f}},
        HandicapCase{4, {61, 301, 73, 289}, {61.1f, 301.1f, 73.1f, 289.1f}},
        HandicapCase{5, {61, 301, 73, 289, 181}, {61.1f, 301.1f, 73.1f, 289.1f, 181.1f}},
        HandicapCase{6, {61, 301, 73, 289, 187, 175}, {61.1f, 301.1f, 73.1f, 289.1f, 187.1f, 175.1f}},
        HandicapCase{7, {61, 301, 73, 289, 181, 175, 187}, {61.1f, 301.1f, 73.1f, 289.1f, 181.1f, 175.1f, 187.1f}},
        HandicapCase{8, {61, 301, 73, 289, 295, 175, 187, 67},
                     {61.1f, 301.1f, 73.1f, 289.1f, 295.1f, 175.1f, 187.1f, 67.1f}},
        HandicapCase{9, {61, 301, 73, 289, 181, 175, 187, 67, 295},
                     {61.1f, 301.1f, 73.1f, 289.1f, 181.1f, 175.1f, 187.1f, 67.1f, 295.1f}}),
    [](const auto& info) { return std::to_string(info.param.stones) + "Stones"; });

}  // namespace
}  // namespace kalmiro::test
