#pragma once
// The one game state: every value the procedures share lives here, owned by the program and
// passed by reference. Per-colour values are pairs indexed by Side.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/types.h"
#include "game/clock.h"
#include "game/events.h"
#include "platform/screen.h"
#include "rules/position.h"

namespace kalmiro {

class Seat;
class KeyTaker;
struct Hosting;

// Per-colour pairs, named by what their index is. Captured[kWhite] counts white stones taken
// off the board (by Black); Houses[kBlack] counts the houses Black owns.
template <class T>
using ByStoneColour = std::array<T, 2>;
template <class T>
using ByPlayer = std::array<T, 2>;
constexpr int kRecordLines = 500;  // entry lines of a record file
constexpr std::size_t kNameLength = 5;      // a player's name, as the set-up takes it
constexpr std::size_t kMessageLength = 40;  // the result message: the width of the message row
constexpr float kEndMarker = 99.9f;
// Past the time limit every move of a player has this long.
constexpr long kOvertimeSeconds = 60;

// Where the program is: the procedure running or waiting for a key, and what it asks there.
// The procedures set it; the state dump shows its name, the engine player steers by it.
enum class Scene {
    Start,               // nothing run yet
    MainMenu,            // a menu key
    BlackNameEntry,      // the set-up asks Black's name,
    WhiteNameEntry,      // White's name,
    TimeLimitEntry,      // the time limit,
    HandicapCountEntry,  // the number of handicap stones
    BlackTurn,           // a key of the player to move
    WhiteTurn,
    BlackTakeBack,       // a take-back running: no key asked
    WhiteTakeBack,
    LoseOnTime,          // a loss on time shown: no key asked
    EndOfGameDialogue,   // Y or N from AskedPlayer: abandon the game?
    BlackCounting,       // a counting key of the claimant
    WhiteCounting,
    SavePrompt,          // Y or N: save the record?
    SaveRecord,          // the file name to save under
    FileFailure,         // any key, once the reason is read
    MenuReturn,          // any key, back to the menu
    LoadFileName,        // the file name to load
    Replay,              // a replay key
    QuitQuestion,        // Y or N: quit at the close button?
    ExitProgram,         // ended
};

// The scene's name as the state dump has always written it; the set-up's questions are all
// "NewGameSetup", the load's file name and its replay "LoadAndReplay".
std::string SceneName(Scene scene);

// Where clicks on the board steer the player to move (game/click.h): toward `target` (0 for
// nowhere) while `scene` lasts, a stone put there on arrival when `place`; and the point
// clicked last, for a second click on it.
struct ClickSteering {
    int target = 0;
    Scene scene = Scene::Start;
    bool place = false;
    int lastClicked = 0;
};

// The position the rules keep (Board, KoPoint) is the game's own: the turn loop plays on it,
// the take-back and the counting work on its codes, the state dump shows it.
struct Game : Position {
    // Pictures
    Image BlackStoneImage, WhiteStoneImage, CrossImage, CursorImage;
    Image StarPointTile, LastMoveTile, TopBandImage;

    // The shared board cursor
    int CursorX = 156;
    int CursorY = 101;

    // Turn loop
    int CancelBlocked = 1;
    int LastMovePoint = 0;
    Cell LastMoveCell;
    int LiftedKoPoint = 0;
    Cell LiftedKoCell;

    // Clocks, per side
    ByPlayer<Clock> PlayerClock{kZeroClock, kZeroClock};  // BlackClock, WhiteClock
    // As the set-up keeps it, "hh:mm:ss": the form the rule compares the clock's text with.
    std::string TimeLimit = kZeroClock.Text();
    ByPlayer<int> OvertimeFlag{};
    ByPlayer<int> OvertimeAtTurnStart{};
    // The turn about to run was resumed from a kept game (record/progress.h): it has begun
    // already, and keeps the overtime it began with.
    bool TurnResumed = false;
    ByPlayer<Clock> ClockAtLastMove{kZeroClock, kZeroClock};

    // Captures: WhiteCaptured, BlackCaptured.
    ByStoneColour<int> Captured{};
    int RemovedStoneCode = code::kEmptied;
    int LastRemovedPoint = 0;
    Cell LastRemovedCell;

    // Ko: the cell of KoPoint's cross
    Cell KoCell;

    // Results and counting
    std::string ResultCode;
    std::string ResultMessage;
    int BannerColumn = 1;
    Side AskedPlayer = kBlack;  // whose answer the end-of-game question waits for
    ByPlayer<int> Houses{};     // BlackHouses, WhiteHouses
    ByPlayer<float> Total{};    // BlackTotal, WhiteTotal

    // Set-up
    int GameMode = 1;  // 1 even, 2 handicap
    int BlackFirst = 1;
    ByPlayer<std::string> Name;  // BlackName, WhiteName
    int HandicapCount = 0;
    std::array<int, 10> HandicapPoints{};

    // Record: entries 1..MoveCount in use; index 0 unused. Never cleared; grows past 500.
    std::vector<float> MoveRecord = std::vector<float>(kRecordLines + 1, 0.0f);
    int MoveCount = 0;
    std::string FileSpec;

    // Replay
    int ReplayMode = 0;
    int ReplayIndex = 1;
    int AutoReplay = 0;

    kalmiro::Scene Scene = kalmiro::Scene::Start;
    // Who answers for each side (game/seat.h): null for the person at this keyboard.
    ByPlayer<Seat*> Seats{};
    // A game between two machines (game/seat.h): who goes through the set-up.
    Hosting* Linked = nullptr;
    // Who may take a key before the procedures see it (game/seat.h): null for none.
    KeyTaker* TakesKeys = nullptr;
    // Who is told what happens (game/events.h).
    kalmiro::Observers Observers;
    ClickSteering Steering;
    // While Scene is FileFailure: why the file could not be saved or loaded, as row 1 tells it.
    std::string FailureReason;
};

// Enters `scene` and tells the observers so.
void EnterScene(Game& game, Scene scene);
// Tells the observers what happened.
inline void Tell(const Game& game, const Event& event) { game.Observers.Tell(event); }

// Appends one entry to the record, growing it when a game runs past the file's 500 lines.
void AppendEntry(Game& game, float entry);

}  // namespace kalmiro
