// Saving a finished game, and the way back to the menu.

#include <algorithm>

#include "board/board.h"
#include "game/line_entry.h"
#include "game/question.h"
#include "game/seat.h"
#include "record/record.h"

namespace kalmiro {

namespace {
// Any key will do, and is taken; keys typed before the wait do not count.
void WaitForAnyKey(Game& game, Platform& platform) {
    platform.FlushKeys();
    while (PollKey(game, platform).empty()) {
    }
}
}  // namespace

Gibo GiboOf(const Game& game) {
    Gibo gibo;
    gibo.GameMode = game.GameMode;
    gibo.Name = game.Name;
    gibo.Total = game.Total;
    gibo.Houses = game.Houses;
    gibo.ResultCode = game.ResultCode;
    gibo.ResultMessage = game.ResultMessage;
    const int entries = std::max(kRecordLines, game.MoveCount);
    for (int i = 1; i <= entries; ++i)
        gibo.Entries.push_back(i < static_cast<int>(game.MoveRecord.size()) ? game.MoveRecord[i] : 0.0f);
    return gibo;
}

std::string MessageLine(std::string_view text) {
    std::string line(text.substr(0, Screen::kColumns));
    line.resize(Screen::kColumns, ' ');
    return line;
}

void ShowFailure(Game& game, Platform& platform, std::string_view text) {
    EnterScene(game, Scene::FileFailure);
    game.FailureReason = text;
    WriteAt(platform, 1, 1, MessageLine(text), true);
    platform.Beep();
    // However long the players take to look, the reason is still there.
    WaitForAnyKey(game, platform);
}

Procedure SavePrompt(Game& game, Platform& platform) {
    EnterScene(game, Scene::SavePrompt);
    WriteAt(platform, 1, 1, "Do you Want to Save this GIBO ? (Y/N)   ");
    platform.FlushKeys();
    return AnswersYes(game, platform, told::Question::Save) ? Procedure::SaveRecord : Procedure::MenuReturn;
}

Procedure SaveRecord(Game& game, Platform& platform) {
    EnterScene(game, Scene::SaveRecord);
    do {
        WriteAt(platform, 1, 1, std::string(Screen::kColumns, ' '));
        platform.Beep();
        platform.SetTextPosition(1, 1);
        game.FileSpec = PromptedEntry(game, platform, "Enter File-Spec. ", nullptr, EntryKind::FileName);
    } while (game.FileSpec.empty());
    WriteAt(platform, 1, 1, "Wait for a moment...                    ");
    // The file is written whole beside its target and then renamed over it, so a failure
    // leaves any old file as it was; the players may then try another name or answer "N".
    const std::string failure = platform.ReplaceFile(game.FileSpec, WriteGibo(GiboOf(game)));
    if (!failure.empty()) {
        Tell(game, told::FileTold{told::FileAct::SaveRefused, game.FileSpec, "Can't Save: " + failure});
        ShowFailure(game, platform, "Can't Save: " + failure);
        return Procedure::SavePrompt;
    }
    Tell(game, told::FileTold{told::FileAct::Saved, game.FileSpec, ""});
    return Procedure::MenuReturn;
}

Procedure MenuReturn(Game& game, Platform& platform) {
    EnterScene(game, Scene::MenuReturn);
    WriteAt(platform, 1, 1, "Press any key to Goto Menu              ");
    WaitForAnyKey(game, platform);
    platform.ClearScreen();
    return Procedure::MainMenu;
}

}  // namespace kalmiro
