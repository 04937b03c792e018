// The window's close button. At the menu, in a replay and at the way back to the menu nothing
// is lost, and the program ends at once; while a game is on (its set-up done, until its save
// question is answered) the players are asked first, on the message line, as the game asks
// its own questions: whether to lose the game, or, once its result stands, its record. "N" puts the message line and the band under it back as they were.

#include "board/board.h"
#include "game/flow.h"
#include "game/question.h"

namespace kalmiro {

namespace {

// The message line and the band under it, as the counting's prompts keep them too.
constexpr int kSavedBottom = 16;
// The question's row with the pixel line under it: a stone or the cursor drawn on the row (the
// end-of-game question's stone, the counting prompt's pictures) is nine pixels high.
constexpr int kQuestionBottom = 8;

bool LosesAGame(Procedure running) {
    switch (running) {
        case Procedure::BlackTurn:
        case Procedure::WhiteTurn:
        case Procedure::BlackTakeBack:
        case Procedure::WhiteTakeBack:
        case Procedure::BlackLosesOnTime:
        case Procedure::WhiteLosesOnTime:
        case Procedure::EndOfGameDialogue:
        case Procedure::Counting:
        case Procedure::SavePrompt:
        case Procedure::SaveRecord:
            return true;
        case Procedure::MainMenu:
        case Procedure::EvenGameSetup:
        case Procedure::HandicapGameSetup:
        case Procedure::MenuReturn:
        case Procedure::LoadAndReplay:
        case Procedure::ExitProgram:
            return false;
    }
    return false;
}

}  // namespace

bool AskToQuit(Game& game, Platform& platform, Procedure running) {
    const Image saved = platform.CaptureImage(0, 0, Screen::kWidth - 1, kSavedBottom);
    const int row = platform.TextRow(), column = platform.TextColumn();
    const bool capsLock = platform.CapsLock(), numLock = platform.NumLock();
    // A file name being typed gives way to the question: its letters are keys again, under the
    // question's Caps Lock, so a plain Y or N answers; the line goes on after "N".
    // Given back however the question ends: answered, or the run ending while it stands.
    struct LineGivenBack {
        Platform& platform;
        const bool typing;
        ~LineGivenBack() {
            if (typing) platform.BeginLine();
        }
    } line{platform, platform.TypingLine()};
    if (line.typing) platform.EndLine();
    const Scene scene = game.Scene;
    EnterScene(game, Scene::QuitQuestion);
    platform.Beep();
    // At the save question the result stands: only the record is at stake.
    const bool saving = running == Procedure::SavePrompt || running == Procedure::SaveRecord;
    platform.FillBox(0, 0, Screen::kWidth - 1, kQuestionBottom, 0);
    WriteAt(platform, 1, 1, saving ? "Quit without saving? (Y/N)              " : "Quit and lose this game? (Y/N)          ");
    platform.FlushKeys();
    if (AnswersYes(game, platform, saving ? told::Question::QuitUnsaved : told::Question::Quit)) return true;
    // Exclusive-or with what is there clears the rows; with the copy, they are as before.
    platform.PutImageXor(0, 0, platform.CaptureImage(0, 0, Screen::kWidth - 1, kSavedBottom));
    platform.PutImageXor(0, 0, saved);
    platform.SetTextPosition(row, column);
    platform.SetKeyLocks(capsLock, numLock);
    EnterScene(game, scene);
    return false;
}

QuitQuestionDuring::QuitQuestionDuring(Game& game, Platform& platform, const Procedure& running)
    : platform_(platform) {
    platform.SetQuitQuestion([&game, &platform, &running] { return !LosesAGame(running) || AskToQuit(game, platform, running); },
                             [&running] { return LosesAGame(running); });
}

QuitQuestionDuring::~QuitQuestionDuring() { platform_.SetQuitQuestion({}); }

}  // namespace kalmiro
