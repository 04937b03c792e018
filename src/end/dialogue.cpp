// ESC in play: the record is closed, then Black and, if Black declines, White are asked whether
// they abandon the game. A "Y" is a win by resignation for the other player; two "N" go on to
// the counting of houses. The winner banner of every result lives here too.

#include <cmath>

#include "end/end.h"
#include "end/results.h"
#include "game/question.h"
#include "game/screen.h"
#include "rules/rules.h"

namespace kalmiro {

namespace {

// The stone picture stands in the two-blank gap after "Did", naming who is asked.
constexpr int kQuestionStoneX = 30;
constexpr int kQuestionStoneY = 0;
constexpr int kBetweenQuestionsPause = 1000;
constexpr int kBannerFlashes = 99;
// The banner's idle count of 200 passes in a blink on any machine since the first ones. Each
// flash lasts one tick, the length of its tone: the next pass erases the word and waits for
// the tone to end. Two thirds of a tick shown then leave one third blank, so "WINNER!!" stands
// twice as long as it is gone, 18 flashes a second, and the 99 of them last 5.4 s.
constexpr double kBannerShownSeconds = 2 * Platform::kTickSeconds / 3;

void ToggleQuestionStone(const Game& game, Platform& platform, Side asked) {
    platform.PutImageXor(kQuestionStoneX, kQuestionStoneY, StoneImage(game, asked));
}

Procedure Resign(Game& game, Platform& platform, Side resigner) {
    Tell(game, told::Resigned{resigner});
    ToggleQuestionStone(game, platform, resigner);
    platform.SetTextPosition(1, 1);
    platform.WriteBlanks(40);
    // The other player wins.
    const ResultForm& result = kResigned[Opponent(resigner)];
    game.ResultMessage = result.message;
    game.ResultCode = result.code;
    game.BannerColumn = BannerColumnFor(game.ResultCode);
    TellResult(game);
    WinnerBanner(game, platform);
    return Procedure::SavePrompt;
}

}  // namespace

Side WinnerOf(const std::string& resultCode) {
    return resultCode == "BB" || resultCode == "BC" || resultCode == "WT" ? kBlack : kWhite;
}

int BannerColumnFor(const std::string& resultCode) { return WinnerOf(resultCode) == kBlack ? 1 : 33; }

void TellResult(const Game& game) {
    const bool counted = game.ResultCode == "BC" || game.ResultCode == "WC";
    Tell(game, told::GameResult{game.ResultCode, game.ResultMessage, WinnerOf(game.ResultCode), counted, game.Total});
}

void WinnerBanner(Game& game, Platform& platform) {
    WriteAt(platform, 1, 1, game.ResultMessage, true);
    for (int flash = 0; flash < kBannerFlashes; ++flash) {
        platform.SetTextPosition(5, game.BannerColumn);
        platform.WriteBlanks(8);
        platform.PlayTone(static_cast<int>(std::lround(platform.RandomFraction() * 800 + 100)), 1);
        WriteAt(platform, 5, game.BannerColumn, "WINNER!!", true);
        platform.Wait(kBannerShownSeconds);
    }
}

Procedure EndOfGameDialogue(Game& game, Platform& platform) {
    EnterScene(game, Scene::EndOfGameDialogue);
    WriteAt(platform, 4, 3, "    ");
    WriteAt(platform, 4, 35, "    ");
    // No ban, no code-7 point and no cursor survive into the result or the counting.
    if (game.KoPoint > 0) ClearKo(game, platform);
    ClearEmptiedMarks(game.Board);
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    // Closed before any answer, so the record ends the same whichever way the game ends.
    AppendEntry(game, kEndMarker);

    platform.Beep();
    WriteAt(platform, 1, 1, "Did  's plaer Abandon this Game ? (Y/N) ", true);
    ToggleQuestionStone(game, platform, kBlack);
    platform.FlushKeys();
    game.AskedPlayer = kBlack;
    if (AnswersYes(game, platform, told::Question::Abandon, kBlack)) return Resign(game, platform, kBlack);

    platform.Beep();
    ToggleQuestionStone(game, platform, kBlack);
    platform.Pause(kBetweenQuestionsPause);
    ToggleQuestionStone(game, platform, kWhite);
    platform.FlushKeys();
    game.AskedPlayer = kWhite;
    // Declined twice: the question and White's stone stay for the counting to write over.
    if (AnswersYes(game, platform, told::Question::Abandon, kWhite)) return Resign(game, platform, kWhite);
    return Procedure::Counting;
}

}  // namespace kalmiro
