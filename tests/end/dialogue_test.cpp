// ESC in play: the record is closed, Black is asked first, the answers lead to a resignation
// result with its banner or to the counting.

#include <gtest/gtest.h>

#include <cstdio>

#include "board/board.h"
#include "end/end.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

float LastEntry(const Game& game) { return game.MoveRecord[game.MoveCount]; }

Image QuestionStone(const HeadlessSession& session) { return session.platform.screen().Capture(30, 0, 38, 8); }

struct AnswerCase {
    const char* name;
    const char* answers;  // keys after ESC
    const char* resultCode;
    const char* resultMessage;
    int bannerColumn;
};

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, EndInTheirResult) {
    const AnswerCase& c = GetParam();
    // One stone each, then ESC on Black's turn.
    auto session = Play(EvenGame() + MovesScript({181, 143}) + "keys ESC " + c.answers + "\n");
    const Game& game = session->game;
    EXPECT_EQ(game.ResultCode, c.resultCode);
    EXPECT_EQ(game.ResultMessage, c.resultMessage);
    EXPECT_EQ(game.BannerColumn, c.bannerColumn);
    EXPECT_EQ(SceneName(game.Scene), "SavePrompt");
    EXPECT_EQ(game.MoveCount, 3);
    EXPECT_FLOAT_EQ(LastEntry(game), kEndMarker);
    // "WINNER!!" stays under the winner's panel after its 99 flashes, each with a random tone.
    const std::string row5 = TextRow(session->platform.screen(), 5);
    EXPECT_EQ(row5.substr(c.bannerColumn - 1, 8), "WINNER!!") << row5;
    int bannerTones = 0;
    for (const auto& line : session->platform.SoundLog()) {
        int hertz = 0;
        if (std::sscanf(line.c_str(), "%*f tone %d 1", &hertz) == 1 && hertz != 80) {
            ++bannerTones;
            EXPECT_GE(hertz, 100);
            EXPECT_LE(hertz, 900);
        }
    }
    EXPECT_EQ(bannerTones, 99);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfGameDialogue, Answers,
    ::testing::Values(
        AnswerCase{"BlackResigns", "Y", "WB", "WHITE's Bool-Gye Seung !!!....          ", 33},
        AnswerCase{"WhiteResigns", "N Y", "BB", "BLACK's Bool-Gye Seung !!!....          ", 1},
        // Only the capitals answer; small letters (Shift under the forced Caps Lock) and other
        // keys leave the question standing.
        AnswerCase{"OtherKeysIgnoredByBlack", "y n SPACE ESC 1 KP5 Y", "WB",
                   "WHITE's Bool-Gye Seung !!!....          ", 33},
        AnswerCase{"OtherKeysIgnoredByWhite", "N y n ENTER Y", "BB", "BLACK's Bool-Gye Seung !!!....          ", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndOfGameDialogue, AsksBlackFirstEvenOnWhitesTurn) {
    // Black has moved; ESC comes in White's turn.
    const std::string start = EvenGame() + MovesScript({181}) + "keys ESC\n";
    auto asked = Play(start);
    EXPECT_EQ(SceneName(asked->game.Scene), "EndOfGameDialogue");
    EXPECT_EQ(TextRow(asked->platform.screen(), 1).substr(5), "'s plaer Abandon this Game ? (Y/N) ");
    EXPECT_EQ(QuestionStone(*asked), asked->game.BlackStoneImage);
    // The turn markers are blank and the cursor is gone from the board.
    EXPECT_EQ(TextRow(asked->platform.screen(), 4).substr(2, 4), "    ");
    EXPECT_EQ(TextRow(asked->platform.screen(), 4).substr(34, 4), "    ");
    EXPECT_EQ(ScreenMismatches(asked->game, asked->platform.screen(), false), "");

    auto white = Play(start + "keys N\n");
    EXPECT_EQ(QuestionStone(*white), white->game.WhiteStoneImage);

    auto resigned = Play(start + "keys Y\n");
    EXPECT_EQ(resigned->game.ResultCode, "WB");
}

TEST(EndOfGameDialogue, ClosesTheRecordBeforeTheFirstAnswer) {
    // ESC before any move: the end marker is the first entry.
    auto session = Play(EvenGame() + "keys ESC\n");
    EXPECT_EQ(session->game.MoveCount, 1);
    EXPECT_FLOAT_EQ(LastEntry(session->game), kEndMarker);
    EXPECT_EQ(Count(session->platform, "beep"), 1);
}

TEST(EndOfGameDialogue, TwoRefusalsStartTheCountingWithTheRecordClosed) {
    auto session = Play(EvenGame() + MovesScript({181, 143}) + "keys ESC N N\n");
    const Game& game = session->game;
    EXPECT_EQ(SceneName(game.Scene), "BlackCounting");
    EXPECT_EQ(game.MoveCount, 3);
    EXPECT_FLOAT_EQ(LastEntry(game), kEndMarker);
    EXPECT_EQ(game.ResultCode, "");
    EXPECT_EQ(TextRow(session->platform.screen(), 2).substr(11), "else, then Hit [ESC]         ");
    // The question's beep, Black's refusal, the counting prompt.
    EXPECT_EQ(Count(session->platform, "beep"), 3);
}

// The capture of a single stone in ko shape: Black at 182 takes White's 181 and bans it.
const std::vector<int> kKoMoves = {162, 163, 180, 183, 200, 201, 361, 181, 182};

TEST(EndOfGameDialogue, LiftsTheKoBanBeforeTheQuestion) {
    auto before = Play(EvenGame() + MovesScript(kKoMoves));
    ASSERT_EQ(before->game.KoPoint, 181) << "the moves must set a ko ban";
    ASSERT_EQ(before->game.Board[181], code::kKo);

    auto session = Play(EvenGame() + MovesScript(kKoMoves) + "keys ESC\n");
    const Game& game = session->game;
    EXPECT_EQ(game.KoPoint, 0);
    EXPECT_EQ(game.Board[181], code::kEmpty);
    // The cross is gone: the point shows its plain grid, and the cursor is erased.
    EXPECT_EQ(ScreenMismatches(game, session->platform.screen(), false), "");
    EXPECT_FLOAT_EQ(LastEntry(game), kEndMarker);
}

TEST(EndOfGameDialogue, PointsEmptiedByTheLastCaptureBecomePlainEmptyPoints) {
    // Black takes White's corner stone, then ESC on White's turn.
    const std::string moves = MovesScript({2, 1, 20});
    auto before = Play(EvenGame() + moves);
    ASSERT_EQ(before->game.Board[1], code::kEmptied) << "the moves must capture the corner stone";

    auto session = Play(EvenGame() + moves + "keys ESC\n");
    for (int p = 1; p <= kPoints; ++p)
        EXPECT_TRUE(session->game.Board[p] == code::kEmpty || session->game.Board[p] == code::kBlack) << "point " << p;
    EXPECT_EQ(session->game.Board[1], code::kEmpty);
    EXPECT_EQ(ScreenMismatches(session->game, session->platform.screen(), false), "");
}

TEST(WinnerBanner, FlashesInTheLastEightColumnsForWhite) {
    Game game;
    HeadlessPlatform platform({});
    game.ResultMessage = "WHITE's Bool-Gye Seung !!!....          ";
    game.BannerColumn = 33;
    WinnerBanner(game, platform);
    EXPECT_EQ(TextRow(platform.screen(), 1), game.ResultMessage);
    EXPECT_EQ(TextRow(platform.screen(), 5), std::string(32, ' ') + "WINNER!!");
    EXPECT_EQ(Count(platform, "tone"), 99);
}

// How long "WINNER!!" stands and how long its place is blank, flash by flash, in virtual time:
// the screen changes only between the waits, so each wait shows one picture throughout.
class TimedBanner : public HeadlessPlatform {
public:
    TimedBanner() : HeadlessPlatform({}) {}
    void PlayTone(int hertz, double ticks) override { Timed([&] { HeadlessPlatform::PlayTone(hertz, ticks); }); }
    void Wait(double seconds) override { Timed([&] { HeadlessPlatform::Wait(seconds); }); }
    struct Flash {
        double shown = 0, blank = 0;
    };
    std::vector<Flash> flashes;

private:
    template <class Passing>
    void Timed(Passing passing) {
        const bool shown = test::TextRow(screen(), 5).substr(0, 8) == "WINNER!!";
        if (!shown || flashes.empty()) flashes.emplace_back();  // each pass begins by erasing the word
        const double before = Now();
        passing();
        (shown ? flashes.back().shown : flashes.back().blank) += Now() - before;
    }
};

TEST(WinnerBanner, TheWordStandsAtLeastAsLongAsItIsBlankInEveryFlash) {
    Game game;
    TimedBanner platform;
    game.ResultMessage = "BLACK's Bool-Gye Seung !!!....          ";
    game.BannerColumn = 1;
    WinnerBanner(game, platform);
    ASSERT_EQ(platform.flashes.size(), 99u);
    // The first tone starts in silence; every later one waits for the one before.
    EXPECT_EQ(platform.flashes.front().blank, 0);
    for (std::size_t i = 1; i < platform.flashes.size(); ++i) {
        SCOPED_TRACE("flash " + std::to_string(i + 1));
        const auto& flash = platform.flashes[i];
        EXPECT_GT(flash.blank, 0.01) << "the word must be seen to flash";
        EXPECT_GE(flash.shown, flash.blank);
    }
    EXPECT_LE(platform.Now(), 10.0) << "the whole banner";
}

}  // namespace
}  // namespace kalmiro::test
