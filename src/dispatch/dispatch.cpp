/*
 * Runs the program as a chain of procedures, each of which returns the one to run next. RunGame
 * opens the screen and starts the chain at the main menu; RunFrom can start it anywhere and loops
 * until a procedure returns ExitProgram. Game and platform are shared by them all.
 */
#include "dispatch/dispatch.h"

#include "end/end.h"
#include "play/play.h"
#include "record/record.h"
#include "shell/shell.h"

namespace kalmiro {

void RunGame(Game& game, Platform& platform) {
    platform.OpenGraphicsScreen();
    RunFrom(Procedure::MainMenu, game, platform);
}

void RunFrom(Procedure next, Game& game, Platform& platform) {
    Procedure running = next;
    const QuitQuestionDuring quit(game, platform, running);
    while (next != Procedure::ExitProgram) {
        // Set before the call, because next changes only once the procedure has returned.
        running = next;
        // A new Procedure needs its own case: without one next would keep its value and the loop
        // would never end.
        switch (next) {
            case Procedure::MainMenu: next = MainMenu(game, platform); break;
            case Procedure::EvenGameSetup: next = NewGameSetup(game, platform, false); break;
            case Procedure::HandicapGameSetup: next = NewGameSetup(game, platform, true); break;
            case Procedure::BlackTurn: next = Turn(game, platform, kBlack); break;
            case Procedure::WhiteTurn: next = Turn(game, platform, kWhite); break;
            case Procedure::BlackTakeBack: next = TakeBack(game, platform, kBlack); break;
            case Procedure::WhiteTakeBack: next = TakeBack(game, platform, kWhite); break;
            case Procedure::BlackLosesOnTime: next = LoseOnTime(game, platform, kBlack); break;
            case Procedure::WhiteLosesOnTime: next = LoseOnTime(game, platform, kWhite); break;
            case Procedure::EndOfGameDialogue: next = EndOfGameDialogue(game, platform); break;
            case Procedure::Counting: next = Counting(game, platform); break;
            case Procedure::SavePrompt: next = SavePrompt(game, platform); break;
            case Procedure::SaveRecord: next = SaveRecord(game, platform); break;
            case Procedure::MenuReturn: next = MenuReturn(game, platform); break;
            case Procedure::LoadAndReplay: next = LoadAndReplay(game, platform); break;
            case Procedure::ExitProgram: break;
        }
    }
    // Reached only on the ordinary way out; a StopRun thrown by a backend passes through uncaught
    // and skips it.
    EnterScene(game, Scene::ExitProgram);
}

}  // namespace kalmiro
