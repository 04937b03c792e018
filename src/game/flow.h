#pragma once
// The procedures that hand control to each other. Each runs until it would enter the next one
// and returns which one that is; the dispatch (dispatch/dispatch.h) runs them until the program
// ends, so the stack never grows with the length of a game. Each room declares its own.

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

enum class Procedure {
    MainMenu,
    EvenGameSetup,
    HandicapGameSetup,
    BlackTurn,
    WhiteTurn,
    BlackTakeBack,  // "C" in Black's turn: takes back White's stone
    WhiteTakeBack,
    BlackLosesOnTime,
    WhiteLosesOnTime,
    EndOfGameDialogue,
    Counting,
    SavePrompt,
    SaveRecord,
    MenuReturn,
    LoadAndReplay,
    ExitProgram,
};

constexpr Procedure TurnOf(Side side) { return side == kBlack ? Procedure::BlackTurn : Procedure::WhiteTurn; }
constexpr Procedure TakeBackIn(Side side) {
    return side == kBlack ? Procedure::BlackTakeBack : Procedure::WhiteTakeBack;
}
constexpr Procedure LoseOnTimeOf(Side side) {
    return side == kBlack ? Procedure::BlackLosesOnTime : Procedure::WhiteLosesOnTime;
}

// The window's close button while `running` runs: asks "Quit and lose this game? (Y/N)" during
// a game ("Quit without saving? (Y/N)" at its save question) and gives true on "Y", the screen
// put back on "N"; ends at once elsewhere. Set for
// as long as this lives.
bool AskToQuit(Game& game, Platform& platform, Procedure running);
class QuitQuestionDuring {
public:
    QuitQuestionDuring(Game& game, Platform& platform, const Procedure& running);
    ~QuitQuestionDuring();
    QuitQuestionDuring(const QuitQuestionDuring&) = delete;
    QuitQuestionDuring& operator=(const QuitQuestionDuring&) = delete;

private:
    Platform& platform_;
};

}  // namespace kalmiro
