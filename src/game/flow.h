#pragma once
// The procedures that hand control to each other. Each runs until it would enter the next one
// and returns which one that is; RunGame dispatches until the program ends, so the stack never
// grows with the length of a game.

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

// Start-up: opens the screen, then runs MainMenu and whatever follows until the program ends.
// A backend ends a run early by throwing StopRun.
void RunGame(Game& game, Platform& platform);
// Runs procedures from `first` until ExitProgram.
void RunFrom(Procedure first, Game& game, Platform& platform);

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

// The procedures, each in the folder of its subsystem.
Procedure MainMenu(Game& game, Platform& platform);                          // shell/
Procedure NewGameSetup(Game& game, Platform& platform, bool handicap);       // shell/
Procedure Turn(Game& game, Platform& platform, Side side);                   // play/
Procedure TakeBack(Game& game, Platform& platform, Side canceller);         // play/
Procedure LoseOnTime(Game& game, Platform& platform, Side loser);            // play/
Procedure EndOfGameDialogue(Game& game, Platform& platform);                 // end/
Procedure Counting(Game& game, Platform& platform);                          // end/
Procedure SavePrompt(Game& game, Platform& platform);                        // record/
Procedure SaveRecord(Game& game, Platform& platform);                        // record/
Procedure MenuReturn(Game& game, Platform& platform);                        // record/
Procedure LoadAndReplay(Game& game, Platform& platform);                     // record/

}  // namespace kalmiro
