// The players' clocks in virtual time: the start of overtime, its minute with the warning tones,
// the loss on time, and what a placement does to the clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "board/board.h"
#include "engine/player.h"
#include "platform/process.h"
#include "platform/tune.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

constexpr const char* kTune = "L32BP32Bp32b";

double TuneSeconds() {
    double seconds = 0;
    for (const Note& note : ParseNotes(kTune)) seconds += note.seconds;
    return seconds;
}

const std::string kBlanks(8, ' ');

// ---- The start of overtime ----------------------------------------------------------------------

TEST(Overtime, ZeroLimitStartsItOnEachPlayersFirstPass) {
    // A moment of thinking, so the turn reads its clock before the script ends.
    const std::string start = EvenGame("BLACK", "WHITE", "00:00:00") + "wait 0.1\n";
    auto black = Play(start);
    const Screen& screen = black->platform.screen();
    EXPECT_EQ(black->game.OvertimeFlag, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(black->game.PlayerClock[kBlack].Text(), "00:00:00");
    const auto beeps = SoundTimes(black->platform, "beep");
    ASSERT_EQ(beeps.size(), 3u);
    // Right after the turn's tune, on the first reading of the clock.
    EXPECT_NEAR(beeps[0] - SoundTimes(black->platform, std::string("notes ") + kTune)[0], TuneSeconds(), 0.01);
    EXPECT_EQ(Text(screen, 23, 1, 8), "<Put in ");
    EXPECT_EQ(Text(screen, 24, 1, 8), "60 sec> ");
    EXPECT_EQ(Text(screen, 21, 1, 8), "00:00:00");
    EXPECT_EQ(Text(screen, 23, 33, 8), kBlanks);

    auto white = Play(start + MovesScript({181}) + "wait 0.1\n");
    EXPECT_EQ(white->game.OvertimeFlag, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(SoundTimes(white->platform, "beep").size(), 6u);
    EXPECT_EQ(Text(white->platform.screen(), 23, 33, 8), "<Put in ");
    EXPECT_EQ(Text(white->platform.screen(), 24, 33, 8), "60 sec> ");
    EXPECT_EQ(Text(white->platform.screen(), 23, 1, 8), "<Put in ");
}

// A limit the clock never reads ("0:0:10": it reads "00:00:10") would switch overtime and the
// loss on time off for the whole game: it is refused, as a handicap count out of its range is,
// with a beep and its field erased, and asked again.
TEST(Overtime, ALimitTheClockCannotReadIsRefusedAndAskedAgain) {
    for (const char* typed : {"0:0:10", "30:00", "5", "00:00:60", "00:60:00", "abc", "100:00:00", "1:2:3:4",
                              "00:00:1x", "-1:00:00", " 1:00:00", "12345678901"}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        const std::string start = "keys 1\nline \"BLACK\"\nline \"WHITE\"\nline \"" + std::string(typed) + "\"\n";
        auto refused = Play(start);
        EXPECT_EQ(refused->game.Scene, Scene::TimeLimitEntry);
        EXPECT_EQ(Beeps(refused->platform), 1);
        EXPECT_EQ(Text(refused->platform.screen(), 16, 14, 27), "(hh:mm:ss) _" + std::string(15, ' '));
        // The next entry is taken, and reached.
        auto taken = Play(start + "line \"0:00:10\"\nwait 10.5\n");
        EXPECT_EQ(taken->game.TimeLimit, "00:00:10");
        EXPECT_EQ(taken->game.OvertimeFlag[kBlack], 1);
    }
}

// ---- The time limit as typed at the set-up --------------------------------------------------------

struct TypedLimit {
    const char* typed;
    const char* stored;
    long seconds;  // when Black's clock reaches it, and what an engine is told
};

// A limit written h:mm:ss is the limit its players mean: kept as the clock shows it, it is
// reached (overtime, then the loss on time a minute later), and it is the one an engine is told.
// "0:30:00" was kept as typed, never equalled a reading, and so switched both off for the game.
const TypedLimit kTypedLimits[] = {
    {"0:30:00", "00:30:00", 1800}, {"00:30:00", "00:30:00", 1800}, {"9:59:59", "09:59:59", 35999},
    {"01:00:00", "01:00:00", 3600}, {"0:00:05", "00:00:05", 5},     {"", "00:00:00", 0},
};

TEST(Overtime, ALimitWrittenHMmSsIsKeptAsTheClockShowsItAndReached) {
    for (const TypedLimit& c : kTypedLimits) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const std::string start = EvenGame("BLACK", "WHITE", c.typed);
        const std::string before = "wait " + std::to_string(c.seconds) + ".5\n";
        auto reached = Play(start + before);
        EXPECT_EQ(reached->game.TimeLimit, c.stored);
        EXPECT_EQ(reached->game.OvertimeFlag[kBlack], 1);
        EXPECT_EQ(Text(reached->platform.screen(), 23, 1, 8), "<Put in ");
        if (c.seconds > 0) {
            auto notYet = Play(start + "wait " + std::to_string(c.seconds - 1) + ".5\n");
            EXPECT_EQ(notYet->game.OvertimeFlag[kBlack], 0);
        }
        auto lost = Play(start + before + "wait 60\n");
        EXPECT_EQ(lost->game.ResultCode, "BT");  // Black lost on time
    }
}

class TypedLimitTold : public InTempFolder {};

TEST_F(TypedLimitTold, AnEngineIsToldTheLimitTheGameKeeps) {
    const std::string fake = std::string(KALMIRO_TEST_DATA) + "/../engine/fake_gtp.py";
    for (const TypedLimit& c : kTypedLimits) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        std::filesystem::remove("engine.log");
        HeadlessSession session("keys 1\nline \"BLACK\"\nline \"" + std::string(c.typed) + "\"\nkeys SPACE\nwait 1\n");
        engine::PlayerOptions options;
        options.commands[kWhite] = *SplitCommandWords(fake + " plays 0 engine.log", nullptr);
        options.timeOut = 5;
        std::ostringstream log;
        options.log = &log;
        engine::EnginePlayer player(session.game, session.platform, options);
        ASSERT_EQ(player.Start(), "");
        session.Run();
        EXPECT_EQ(session.game.TimeLimit, c.stored);
        std::istringstream lines(ReadFile("engine.log"));
        std::string told;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("time_settings", 0) == 0) told = line;
        EXPECT_EQ(told, "time_settings " + std::to_string(c.seconds) + " 60 1");
    }
}

TEST(Overtime, StartsInTheMiddleOfATurnWithAFullMinute) {
    const std::string start = EvenGame("BLACK", "WHITE", "00:00:10");
    auto before = Play(start + "wait 9.9\n");
    EXPECT_EQ(before->game.OvertimeFlag[kBlack], 0);
    EXPECT_EQ(before->game.PlayerClock[kBlack].Text(), "00:00:09");
    EXPECT_TRUE(SoundTimes(before->platform, "beep").empty());

    auto begun = Play(start + "wait 10.2\n");
    const Screen& screen = begun->platform.screen();
    EXPECT_EQ(begun->game.OvertimeFlag[kBlack], 1);
    EXPECT_EQ(begun->game.PlayerClock[kBlack].Text(), "00:00:00");
    EXPECT_EQ(Text(screen, 21, 1, 8), "00:00:00");
    EXPECT_EQ(Text(screen, 23, 1, 8), "<Put in ");
    EXPECT_EQ(Text(screen, 24, 1, 8), "60 sec> ");
    const auto beeps = SoundTimes(begun->platform, "beep");
    ASSERT_EQ(beeps.size(), 3u);
    // At the reading equal to the limit: ten seconds after the clock was set at the tune's end.
    EXPECT_NEAR(beeps[0] - SoundTimes(begun->platform, std::string("notes ") + kTune)[0], TuneSeconds() + 10, 0.01);

    auto lastSecond = Play(start + "wait 70\n");
    EXPECT_EQ(SceneName(lastSecond->game.Scene), "BlackTurn");
    EXPECT_EQ(lastSecond->game.PlayerClock[kBlack].Text(), "00:00:59");
    auto lost = Play(start + "wait 71\n");
    EXPECT_EQ(lost->game.ResultCode, "BT");
}

TEST(Overtime, WarnsOnceASecondFromFiftyAndLosesAtTheMinute) {
    auto session = Play(EvenGame("BLACK", "WHITE", "00:00:00") + "wait 61\n");
    const auto tones = SoundTimes(session->platform, "tone 900 2");
    const auto beeps = SoundTimes(session->platform, "beep");
    ASSERT_EQ(tones.size(), 10u) << session->platform.SoundLogText();
    ASSERT_EQ(beeps.size(), 6u);
    // The minute starts with the overtime beeps and ends with three more, with no tone at 60.
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(tones[k] - beeps[2], 50 + k, 0.3) << k;
    EXPECT_NEAR(beeps[3] - tones[9], 1.0, 0.01);
    EXPECT_EQ(session->game.ResultCode, "BT");
}

// ---- The loss on time ------------------------------------------------------------------------------

struct LossCase {
    const char* name;
    const char* position;
    Side capturer;  // plays at row 2, column 3 at once; the other player then lets the minute pass
    const char* resultCode;
    const char* resultMessage;
    const char* overLine;  // the eight columns of row 24 under the loser's clock
    int bannerColumn;
};

class LossOnTime : public ::testing::TestWithParam<LossCase> {};

TEST_P(LossOnTime, EndsTheRecordAndLeavesNoMarks) {
    const LossCase& c = GetParam();
    const Side loser = Opponent(c.capturer);
    const int column = loser == kBlack ? 1 : 33;
    const int winnerColumn = loser == kBlack ? 33 : 1;
    Table table;
    table.game.TimeLimit = kZeroClock.Text();
    table.Setup(c.position);
    const std::string capture = MoveKeys({table.game.CursorX, table.game.CursorY}, PointAt(2, 3), c.capturer);
    EXPECT_EQ(table.Run(capture + "wait 61\n", TurnOf(c.capturer)), "SavePrompt");
    const Game& game = table.game;
    const Screen& screen = table.platform.screen();

    EXPECT_EQ(game.ResultCode, c.resultCode);
    EXPECT_EQ(game.ResultMessage, c.resultMessage);
    EXPECT_EQ(game.ResultMessage.size(), 40u);
    EXPECT_FLOAT_EQ(game.MoveRecord[game.MoveCount], kEndMarker);
    EXPECT_EQ(game.MoveCount, 1 + game.Captured[loser] + 1);
    EXPECT_EQ(Text(screen, 23, column, 8), "Time    ");
    EXPECT_EQ(Text(screen, 24, column, 8), c.overLine);
    EXPECT_EQ(Text(screen, 21, column, 8), "00:01:00");
    EXPECT_EQ(Text(screen, 23, winnerColumn, 8), "<Put in ");
    EXPECT_EQ(game.BannerColumn, c.bannerColumn);
    EXPECT_EQ(Text(screen, 5, c.bannerColumn, 8), "WINNER!!");
    // No ban and no point marked as just emptied survive the game; board and cursor stay drawn.
    EXPECT_EQ(game.KoPoint, 0);
    for (int p = 1; p <= kPoints; ++p) {
        EXPECT_NE(game.Board[p], code::kKo) << p;
        EXPECT_NE(game.Board[p], code::kEmptied) << p;
    }
    EXPECT_EQ(ScreenMismatches(game, screen), "");
}

INSTANTIATE_TEST_SUITE_P(
    Losers, LossOnTime,
    ::testing::Values(LossCase{"BlackWhileBannedFromAKo",
                               R"(.OX.
                                  OX.X
                                  .OX.)",
                               kWhite, "BT", "BLACK's Time-Over Pae !!!....           ", "  Over!!", 33},
                      LossCase{"WhiteAfterATwoStoneCapture",
                               R"(.X.X.
                                  XO.OX
                                  .X.X.)",
                               kBlack, "WT", "WHITE's Time-Over Pae !!!....           ", " Over!! ", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The clock at a placement ---------------------------------------------------------------------

struct PlacementClockCase {
    const char* name;
    const char* limit;
    const char* wait;  // before Black's first stone
    const char* reading;
    const char* clockAfter;
    const char* twoSecondsIntoNextTurn;
};

class PlacementClock : public ::testing::TestWithParam<PlacementClockCase> {};

TEST_P(PlacementClock, KeepsTheReadingAndRestartsOnlyTheOvertimeMinute) {
    const PlacementClockCase& c = GetParam();
    const std::string thinking = EvenGame("BLACK", "WHITE", c.limit) + "wait " + c.wait + "\n";
    ASSERT_EQ(Play(thinking)->game.PlayerClock[kBlack].Text(), c.reading);

    auto placed = Play(thinking + "keys SPACE\n");
    EXPECT_EQ(SceneName(placed->game.Scene), "WhiteTurn");
    EXPECT_EQ(placed->game.ClockAtLastMove[kBlack].Text(), c.reading);
    EXPECT_EQ(placed->game.PlayerClock[kBlack].Text(), c.clockAfter);
    EXPECT_EQ(Text(placed->platform.screen(), 21, 1, 8), c.clockAfter);

    auto next = Play(thinking + "keys SPACE\nkeys 6 SPACE\nwait 2.5\n");
    EXPECT_EQ(SceneName(next->game.Scene), "BlackTurn");
    EXPECT_EQ(next->game.PlayerClock[kBlack].Text(), c.twoSecondsIntoNextTurn);
}

INSTANTIATE_TEST_SUITE_P(Times, PlacementClock,
                         ::testing::Values(PlacementClockCase{"InOvertime", "00:00:00", "37.75", "00:00:37",
                                                              "00:00:00", "00:00:02"},
                                           PlacementClockCase{"InNormalTime", "01:00:00", "725.5", "00:12:05",
                                                              "00:12:05", "00:12:07"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clocks, AClockPastADayGoesOnAtThePlayersNextTurn) {
    struct Case {
        const char* limit;
        const char* clock;  // two seconds and a half into Black's next turn
        int overtime;
    };
    // A limit of a day or more starts overtime like any other.
    for (const Case& c : {Case{"99:00:00", "24:00:05", 0}, Case{"24:00:05", "00:00:00", 1}}) {
        SCOPED_TRACE(c.limit);
        Table table;
        table.game.TimeLimit = c.limit;
        table.game.PlayerClock[kBlack] = *Clock::Of("24:00:03");
        // Black places at once, White answers, and Black's clock is set again for the next turn.
        EXPECT_EQ(table.Run("keys SPACE\nkeys 6 SPACE\nwait 2.5\n", Procedure::BlackTurn), "BlackTurn");
        EXPECT_EQ(table.game.PlayerClock[kBlack].Text(), c.clock);
        EXPECT_EQ(table.game.OvertimeFlag[kBlack], c.overtime);
        EXPECT_EQ(Text(table.platform.screen(), 21, 1, 8), c.clock);
    }
}

TEST(Clocks, TheTuneAndTheCapturesAreChargedToNobody) {
    Table table;
    // Black's stone at row 2, column 9 takes eight, each after its pause and tone.
    table.Setup(R"(XOOOOOOOOX
                   .XXXXXXX..)");
    // White then thinks for a second and a half.
    table.Run(MoveKeys({table.game.CursorX, table.game.CursorY}, PointAt(2, 9), kBlack) + "wait 1.5\n",
              Procedure::BlackTurn);
    ASSERT_EQ(table.game.Captured[kWhite], 8);
    ASSERT_GT(table.platform.Now(), 3.5) << "the removals must take time for this test to mean anything";
    EXPECT_EQ(table.game.PlayerClock[kBlack].Text(), "00:00:00");
    EXPECT_EQ(table.game.PlayerClock[kWhite].Text(), "00:00:01");
    EXPECT_EQ(Text(table.platform.screen(), 21, 1, 8), "00:00:00");
    EXPECT_EQ(Text(table.platform.screen(), 21, 33, 8), "00:00:01");
}

// ---- The close button's question -----------------------------------------------------------------

TEST(Clocks, StandStillWhileTheCloseButtonsQuestionIsAsked) {
    // A minute and more at "Quit and lose this game? (Y/N)", then "N": the mover's clock goes on
    // from what it read at the click, as if the question had never been asked, in normal time
    // and in the overtime minute alike, to the loss on time.
    for (const char* limit : {"01:00:00", "00:00:00"}) {
        const std::string start = EvenGame("BLACK", "WHITE", limit) + "wait 30.5\n";
        for (const char* thinking : {"", "wait 0.2\n", "wait 12.3\n", "wait 28.9\n", "wait 29.8\n", "wait 31\n"}) {
            SCOPED_TRACE(std::string(limit) + ", then " + thinking);
            auto asked = Play(start + "close\nwait 64\nkeys N\n" + thinking);
            auto never = Play(start + thinking);
            EXPECT_EQ(SceneName(asked->game.Scene), SceneName(never->game.Scene));
            for (const Side side : {kBlack, kWhite})
                EXPECT_EQ(asked->game.PlayerClock[side].Text(), never->game.PlayerClock[side].Text());
            EXPECT_EQ(asked->game.OvertimeFlag, never->game.OvertimeFlag);
            EXPECT_EQ(Text(asked->platform.screen(), 21, 1, 8), Text(never->platform.screen(), 21, 1, 8));
        }
    }
    // The last case is past the minute: lost on time in overtime, still Black's turn in normal time.
    auto lost = Play(EvenGame("BLACK", "WHITE", "00:00:00") + "wait 30.5\nclose\nwait 64\nkeys N\nwait 31\n");
    EXPECT_NE(SceneName(lost->game.Scene), "BlackTurn");
    auto goesOn = Play(EvenGame("BLACK", "WHITE", "01:00:00") + "wait 30.5\nclose\nwait 64\nkeys N\nwait 31\n");
    EXPECT_EQ(SceneName(goesOn->game.Scene), "BlackTurn");
}

}  // namespace
}  // namespace kalmiro::test
