// Every game starts clean: whatever the game or replay before it left in the values the main
// menu resets, the menu and the next game show them at their start.

#include <gtest/gtest.h>

#include "board/board.h"
#include "record/record_support.h"

namespace kalmiro::test {
namespace {

// The values the menu resets that are not at their start, by name; "" when all are.
std::string NotAtStart(const Game& game) {
    std::string names;
    auto check = [&](bool atStart, const char* name) {
        if (!atStart) names += std::string(names.empty() ? "" : " ") + name;
    };
    bool empty = true;
    for (int p = 0; p <= kPoints; ++p) empty = empty && game.Board[p] == code::kEmpty;
    check(empty, "Board");
    check(game.PlayerClock[kBlack] == kZeroClock, "BlackClock");
    check(game.PlayerClock[kWhite] == kZeroClock, "WhiteClock");
    check(game.ClockAtLastMove[kBlack] == kZeroClock, "BlackClockAtLastMove");
    check(game.ClockAtLastMove[kWhite] == kZeroClock, "WhiteClockAtLastMove");
    check(game.MoveCount == 0, "MoveCount");
    check(game.HandicapCount == 0, "HandicapCount");
    check(game.ReplayMode == 0, "ReplayMode");
    check(game.KoPoint == 0, "KoPoint");
    check(game.RemovedStoneCode == code::kEmptied, "RemovedStoneCode");
    check(game.Captured[kBlack] == 0, "BlackCaptured");
    check(game.Captured[kWhite] == 0, "WhiteCaptured");
    check(game.Houses[kBlack] == 0, "BlackHouses");
    check(game.Houses[kWhite] == 0, "WhiteHouses");
    check(game.OvertimeFlag[kBlack] == 0, "BlackOvertime");
    check(game.OvertimeFlag[kWhite] == 0, "WhiteOvertime");
    return names;
}

struct FirstGame {
    const char* name;
    std::string script;  // played up to "Press any key to Goto Menu"
    const char* leaves;  // what it leaves there, as NotAtStart names it
    const char* onTheWay = "";  // set during the game, cleared before its end
};

void PrintTo(const FirstGame& first, std::ostream* out) { *out << first.name; }

// Black takes a white stone in ko shape at row 2, column 2, each stone after a few seconds of
// thinking in overtime (no time limit), so that White's clock runs when the game ends; then
// Black counts the whole board as its house and White passes.
std::string CapturesKoOvertimeAndACount() {
    const std::vector<int> moves = {PointAt(1, 2), PointAt(2, 2), PointAt(2, 1), PointAt(1, 3), PointAt(3, 2),
                                    PointAt(3, 3), PointAt(10, 10), PointAt(2, 4), PointAt(2, 3)};
    std::string script = EvenGame("B", "W", "00:00:00");
    Cell at = kCentreCell;
    Side side = kBlack;
    for (int p : moves) {
        script += "wait 3\n" + MoveKeys(at, p, side);
        at = CellOrigin(p);
        side = Opponent(side);
    }
    return script + "wait 2\nkeys ESC N N\n" + MoveKeys(kCentreCell, PointAt(19, 19), kBlack) + "keys ESC ESC N\n";
}

const FirstGame kFirstGames[] = {
    {"CapturesKoOvertimeAndACount", CapturesKoOvertimeAndACount(),
     "Board WhiteClock BlackClockAtLastMove WhiteClockAtLastMove MoveCount RemovedStoneCode "
     "WhiteCaptured BlackHouses BlackOvertime WhiteOvertime",
     "KoPoint"},
    {"HandicapGame",
     HandicapGame(9) + "wait 2\n" + MoveKeys(kCentreCell, PointAt(1, 1), kWhite) + "wait 2\nkeys ESC Y N\n",
     "Board BlackClock WhiteClock WhiteClockAtLastMove MoveCount HandicapCount"},
    {"ReplayOfACountedHandicapGame", "keys 3\nline \"handicap_count.gib\"\nkeys A\nwait 600\n",
     "ReplayMode BlackCaptured BlackHouses WhiteHouses"},
};

class SecondGame : public RecordFolder, public ::testing::WithParamInterface<FirstGame> {
protected:
    void SetUp() override {
        RecordFolder::SetUp();
        Copy("handicap_count.gib");
    }
};

TEST_P(SecondGame, StartsClean) {
    const FirstGame& first = GetParam();
    const auto ended = Play(first.script);
    ASSERT_EQ(SceneName(ended->game.Scene), "MenuReturn");
    EXPECT_EQ(NotAtStart(ended->game), first.leaves);
    if (*first.onTheWay) {
        // Seen while the game still ran: one key before its end, at the dialogue.
        const auto esc = first.script.rfind("keys ESC N N");
        const auto playing = Play(first.script.substr(0, esc));
        EXPECT_NE(NotAtStart(playing->game).find(first.onTheWay), std::string::npos);
    }

    const auto menu = Play(first.script + "keys X\n");
    EXPECT_EQ(SceneName(menu->game.Scene), "MainMenu");
    EXPECT_EQ(NotAtStart(menu->game), "");

    const auto next = Play(first.script + "keys X\n" + EvenGame());
    EXPECT_EQ(SceneName(next->game.Scene), "BlackTurn");
    EXPECT_EQ(NotAtStart(next->game), "");
    EXPECT_EQ(ScreenMismatches(next->game, next->platform.screen()), "");
    EXPECT_EQ(Text(next->platform.screen(), 7, 4, 3), "  0");
    EXPECT_EQ(Text(next->platform.screen(), 7, 36, 3), "  0");
    EXPECT_EQ(Text(next->platform.screen(), 21, 1, 8), kZeroClock.Text());
    EXPECT_EQ(Text(next->platform.screen(), 21, 33, 8), kZeroClock.Text());
}

INSTANTIATE_TEST_SUITE_P(After, SecondGame, ::testing::ValuesIn(kFirstGames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalmiro::test
