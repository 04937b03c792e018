// "C": the opponent's last stone undone with its captures, its ko ban or the ban it lifted, and
// the clocks of both players.

#include <gtest/gtest.h>

#include <sstream>

#include "board/board.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

std::string TurnName(Side side) { return side == kBlack ? "BlackTurn" : "WhiteTurn"; }

// ---- The board --------------------------------------------------------------------------------

struct TakeBackCase {
    const char* name;
    const char* position;
    std::vector<int> moves;  // from the centre, `first` playing the first
    Side first;
    const char* after;       // the corner after the last move is taken back
    int koAfter;             // the ban then standing, 0 none
    std::array<int, 2> capturedAfter;
    int moveCountAfter;
    const char* capturedShown;  // row 7's stones taken as shown, left panel and right
};

constexpr int P(int row, int column) { return PointAt(row, column); }

class TakeBackOfAMove : public ::testing::TestWithParam<TakeBackCase> {};

TEST_P(TakeBackOfAMove, UndoesEverythingTheStoneChanged) {
    const TakeBackCase& c = GetParam();
    Table table;
    Game& game = table.game;
    table.Setup(c.position);
    table.Run(MovesScript(c.moves, c.first), TurnOf(c.first));
    const Side canceller = c.moves.size() % 2 == 1 ? Opponent(c.first) : c.first;
    const Side mover = Opponent(canceller);
    ASSERT_EQ(SceneName(game.Scene), TurnName(canceller));
    const int taken = c.moves.back();

    // The canceller first walks the cursor away from the stone.
    table.Run(canceller == kBlack ? "keys Z S C\n" : "keys 2 6 C\n", TurnOf(canceller));
    EXPECT_EQ(SceneName(game.Scene), TurnName(mover));
    EXPECT_EQ(Diagram(game, c.after), Normalized(c.after));
    EXPECT_EQ(game.Board[taken], code::kEmpty);
    EXPECT_EQ(game.KoPoint, c.koAfter);
    EXPECT_EQ(game.Captured, c.capturedAfter);
    EXPECT_EQ(game.MoveCount, c.moveCountAfter);
    EXPECT_EQ(game.CancelBlocked, 1);
    EXPECT_EQ(Cursor(game), CellOrigin(taken));
    EXPECT_EQ(WalkMarksLeft(game), "");
    EXPECT_EQ(ScreenMismatches(game, table.platform.screen()), "");
    const Screen& screen = table.platform.screen();
    EXPECT_EQ(Text(screen, 1, 14, 10), std::string(10, ' '));
    EXPECT_EQ(Text(screen, 7, 4, 3) + "|" + Text(screen, 7, 36, 3), c.capturedShown);
    EXPECT_EQ(Text(screen, 4, 3, 4) + "|" + Text(screen, 4, 35, 4), mover == kBlack ? "PUT |    " : "    |PUT ");

    // Only one move goes back: the player who plays again cannot take back in turn.
    const auto board = game.Board;
    table.Run("keys C\n", TurnOf(mover));
    EXPECT_EQ(SceneName(game.Scene), TurnName(mover));
    EXPECT_EQ(game.Board, board);
    EXPECT_EQ(game.MoveCount, c.moveCountAfter);

    if (c.koAfter != 0) {
        // The restored ban holds: the player who moves again may not play there.
        const int beeps = Beeps(table.platform);
        table.Run(MoveKeys(Cursor(game), c.koAfter, mover), TurnOf(mover));
        EXPECT_EQ(SceneName(game.Scene), TurnName(mover));
        EXPECT_EQ(Beeps(table.platform), beeps + 1);
        EXPECT_EQ(game.MoveCount, c.moveCountAfter);
        EXPECT_EQ(ScreenMismatches(game, table.platform.screen()), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TakeBackOfAMove,
    ::testing::Values(
        TakeBackCase{"GroupOfThree",
                     R"(XOOOX
                        .XX..)",
                     {P(2, 4)}, kBlack,
                     R"(XOOOX
                        .XX..)",
                     0, {0, 0}, 0, "  0|  0"},
        TakeBackCase{"FourSingleStonesByWhite",
                     R"(.OXO.
                        OX.XO
                        .OXO.
                        ..O..)",
                     {P(2, 3)}, kWhite,
                     R"(.OXO.
                        OX.XO
                        .OXO.
                        ..O..)",
                     0, {0, 0}, 0, "  0|  0"},
        TakeBackCase{"KoCapture",
                     R"(.XO.
                        XO.O
                        .XO.)",
                     {P(2, 3)}, kBlack,
                     R"(.XO.
                        XO.O
                        .XO.)",
                     0, {0, 0}, 0, "  0|  0"},
        TakeBackCase{"MoveThatLiftedABan",
                     R"(.XO.
                        XO.O
                        .XO.)",
                     {P(2, 3), P(10, 10)}, kBlack,
                     R"(.XO.
                        XKXO
                        .XO.)",
                     P(2, 2), {0, 1}, 2, "  1|  0"},
        TakeBackCase{"MoveThatLiftedABanAndSetItsOwn",
                     R"(.XO....
                        XO.O...
                        .XO....
                        ....OX.
                        ...OX.X
                        ....OX.)",
                     {P(2, 3), P(5, 6)}, kBlack,
                     R"(.XO....
                        XKXO...
                        .XO....
                        ....OX.
                        ...OX.X
                        ....OX.)",
                     P(2, 2), {0, 1}, 2, "  1|  0"},
        // Only the latest placement's lifted ban comes back: this one lifted none.
        TakeBackCase{"MoveAfterTheOneThatLiftedABan",
                     R"(.XO.
                        XO.O
                        .XO.)",
                     {P(2, 3), P(10, 10), P(12, 12)}, kBlack,
                     R"(.XO.
                        X.XO
                        .XO.)",
                     0, {0, 1}, 3, "  1|  0"},
        // The stone Black took before stays taken: its mark went with White's placement.
        TakeBackCase{"CancellersOwnCaptureStays",
                     R"(.X..
                        XOX.
                        ....)",
                     {P(3, 2), P(10, 10)}, kBlack,
                     R"(.X..
                        X.X.
                        .X..)",
                     0, {0, 1}, 2, "  1|  0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FirstMoveCase {
    const char* name;
    std::string setup;
    Side first;
};

class TakeBackOfTheFirstMove : public ::testing::TestWithParam<FirstMoveCase> {};

TEST_P(TakeBackOfTheFirstMove, GivesBackTheTurnWithNothingLeftToTakeBack) {
    const FirstMoveCase& c = GetParam();
    auto session = Play(c.setup + MovesScript({P(3, 3)}, c.first) + "keys C\n");
    const Game& game = session->game;
    EXPECT_EQ(SceneName(game.Scene), TurnName(c.first));
    EXPECT_EQ(game.MoveCount, game.HandicapCount);
    EXPECT_EQ(game.Board[P(3, 3)], code::kEmpty);
    EXPECT_EQ(game.CancelBlocked, 1);
    EXPECT_EQ(TextRow(session->platform.screen(), 1), "Put:[Space]              Game-Over:[ESC]");
    EXPECT_EQ(Cursor(game), CellOrigin(P(3, 3)));
    EXPECT_EQ(ScreenMismatches(game, session->platform.screen()), "");
}

INSTANTIATE_TEST_SUITE_P(Games, TakeBackOfTheFirstMove,
                         ::testing::Values(FirstMoveCase{"EvenGame", EvenGame(), kBlack},
                                           FirstMoveCase{"HandicapGame", HandicapGame(9), kWhite}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The clocks ----------------------------------------------------------------------------------

struct ClockCase {
    const char* name;
    const char* limit;
    std::string play;  // Black's stone, White's stone, then Black thinks and presses "C"
    const char* blackClock;
    int blackOvertime;
    const char* blackNotice;  // row 23, columns 1..8
    const char* whiteClock;
};

class TakeBackClocks : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TakeBackClocks, TheCancellerIsNotChargedAndTheMoverResumes) {
    const ClockCase& c = GetParam();
    auto session = Play(EvenGame("BLACK", "WHITE", c.limit) + c.play + "keys C\n");
    const Game& game = session->game;
    const Screen& screen = session->platform.screen();
    EXPECT_EQ(SceneName(game.Scene), "WhiteTurn");
    EXPECT_EQ(game.PlayerClock[kBlack].Text(), c.blackClock);
    EXPECT_EQ(Text(screen, 21, 1, 8), c.blackClock);
    EXPECT_EQ(game.OvertimeFlag[kBlack], c.blackOvertime);
    EXPECT_EQ(Text(screen, 23, 1, 8), c.blackNotice);
    EXPECT_EQ(Text(screen, 24, 1, 8), c.blackOvertime ? "60 sec> " : "        ");
    EXPECT_EQ(game.PlayerClock[kWhite].Text(), c.whiteClock);
    EXPECT_EQ(Text(screen, 21, 33, 8), c.whiteClock);
    EXPECT_EQ(ScreenMismatches(game, screen), "");
}

INSTANTIATE_TEST_SUITE_P(
    Overtime, TakeBackClocks,
    ::testing::Values(
        // Black reaches the limit in the turn it cancels: back to normal time at 00:00:03.
        ClockCase{"CancellerEnteredOvertimeThisTurn", "00:00:10",
                  "wait 3.5\nkeys SPACE\nwait 4.5\nkeys 6 SPACE\nwait 8\n",
                  "00:00:03", 0, "        ", "00:00:04"},
        // A stone placed on a turn's very first pass leaves no pass to start overtime; each
        // player thinks a moment here so that both are in overtime from their first turn.
        // Black's clock goes back to the minute's start, not to its last stone's 00:00:02.
        ClockCase{"CancellerAlreadyInOvertime", "00:00:00",
                  "wait 3\nkeys SPACE\nwait 0.1\nkeys 6 SPACE\nwait 5\n", "00:00:00", 1,
                  "<Put in ", "00:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TakeBackClocks, MoverResumesWithTheSecondsAlreadyUsed) {
    const std::string white = EvenGame("BLACK", "WHITE", "00:00:00") + "keys SPACE\nwait 41.75\n";
    ASSERT_EQ(Play(white)->game.PlayerClock[kWhite].Text(), "00:00:41");
    const std::string cancelled = white + "keys 6 SPACE\nkeys C\n";
    auto session = Play(cancelled);
    EXPECT_EQ(SceneName(session->game.Scene), "WhiteTurn");
    EXPECT_EQ(session->game.PlayerClock[kWhite].Text(), "00:00:41");
    EXPECT_EQ(Text(session->platform.screen(), 21, 33, 8), "00:00:41");
    // Nineteen seconds are left of White's minute.
    auto lastSecond = Play(cancelled + "wait 18.5\n");
    EXPECT_EQ(SceneName(lastSecond->game.Scene), "WhiteTurn");
    EXPECT_EQ(lastSecond->game.PlayerClock[kWhite].Text(), "00:00:59");
    EXPECT_EQ(Play(cancelled + "wait 19.5\n")->game.ResultCode, "WT");
}

}  // namespace
}  // namespace kalmiro::test
