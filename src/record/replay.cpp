// Loading a GIBO file and playing it back on the screen. The replay only draws: it trusts the
// record, touches no board codes and applies no rule. It is safe to trust because the reader
// refuses a file unless every point before its end marker lies on the board and every removal
// takes off a stone the replay has shown there, so a move takes at most the stones on the board.

#include <cmath>

#include "end/end.h"
#include "end/results.h"
#include "game/line_entry.h"
#include "game/numbers.h"
#include "game/screen.h"
#include "game/seat.h"
#include "record/entry.h"
#include "record/record.h"

namespace kalmiro {

namespace {

constexpr std::string_view kReplayHelp = "Put:[Space]   Auto:[A]   Goto-Menu:[ESC]";
constexpr std::string_view kAutoHelp = "Press any Key for Auto-Stop             ";
constexpr int kStepPause = 15000;  // before each step of automatic replay and each removal
constexpr int kReplayTone = 800;
constexpr int kRemovalTone = 80;


// A record without an end marker ends after its last entry as if it had one.
bool HasEntry(const Game& game) { return game.ReplayIndex < static_cast<int>(game.MoveRecord.size()); }
float Entry(const Game& game) { return game.MoveRecord[game.ReplayIndex]; }
bool AtEnd(const Game& game) { return !HasEntry(game) || Entry(game) == kEndMarker; }
bool RemovalNext(const Game& game) { return HasEntry(game) && IsRemoval(Entry(game)); }

// Shows the cursor image, or takes it away when it is shown.
void PutCursorImage(const Game& game, Platform& platform) {
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

void PlaceCursor(Game& game, int point) {
    const Cell cell = CellOrigin(point);
    game.CursorX = cell.x;
    game.CursorY = cell.y;
}

// Takes off the stones of colour `taken` that the placement just shown captured, one by one,
// as play removed them.
void ReplayRemoval(Game& game, Platform& platform, Side taken) {
    do {
        const Cell cell = CellOrigin(PointOfEntry(Entry(game)));
        Tell(game, told::ReplayStep{game.ReplayIndex, PointOfEntry(Entry(game)), taken, true});
        platform.Pause(kStepPause);
        platform.PutImageXor(cell.x, cell.y, StoneImage(game, taken));
        ++game.Captured[taken];
        platform.PlayTone(kRemovalTone, 1);
        EmptyPointDrawing(platform, cell);
        ShowCaptured(game, platform, taken);
        ++game.ReplayIndex;
    } while (RemovalNext(game));
}

// Draws the placement at ReplayIndex with the cursor on it, then the stones it captured.
void ShowEntry(Game& game, Platform& platform) {
    const float entry = Entry(game);
    const Side colour = PlacedColour(entry);
    Tell(game, told::ReplayStep{game.ReplayIndex, PointOfEntry(entry), colour, false});
    PlaceCursor(game, PointOfEntry(entry));
    DrawStone(game, platform, {game.CursorX, game.CursorY}, colour);
    PutCursorImage(game, platform);
    platform.PlayTone(kReplayTone, 1);
    ++game.ReplayIndex;
    if (RemovalNext(game)) ReplayRemoval(game, platform, Opponent(colour));
}

// Where each side's counting figures stand in its panel.
struct CountingFigures {
    std::string_view housesLabel;
    int column;  // of the houses label
    float komi;
    int ruleX1, ruleX2, ruleY;  // the sum line under the side's figures
};
constexpr CountingFigures kFigures[2] = {
    {"BL:", 1, 0.0f, 0, 50, 68},        // Black
    {"WH:", 33, kKomi, 256, 319, 76},  // White
};

// The result as the game ended: for a count the figures of the count, then the banner.
Procedure ReplayResult(Game& game, Platform& platform) {
    const bool counted = game.ResultCode == "BC" || game.ResultCode == "WC";
    if (counted) {
        for (Side side : {kBlack, kWhite})
            WriteAt(platform, 8, kFigures[side].column,
                    std::string(kFigures[side].housesLabel) + FormatNumber("###", game.Houses[side]), true);
        // The prisoners include the dead stones of the count, which the record's entries after
        // the end marker do not show.
        for (Side side : {kBlack, kWhite})
            game.Captured[Opponent(side)] = static_cast<int>(
                std::lround(game.Total[side] - game.Houses[side] - kFigures[side].komi));
        WriteAt(platform, 1, 1, std::string(Screen::kColumns, ' '));
        for (Side side : {kBlack, kWhite}) ShowCaptured(game, platform, side);
        for (const CountingFigures& figures : kFigures)
            platform.DrawLine(figures.ruleX1, figures.ruleY, figures.ruleX2, figures.ruleY, 3);
        WriteAt(platform, 9, 38, kKomiText);
        for (Side side : {kBlack, kWhite}) ShowTotal(game, platform, side);
    }
    if (game.ResultCode.empty()) {
        // A record without a result (imported from elsewhere) names no winner.
        WriteAt(platform, 1, 1, (game.ResultMessage + std::string(Screen::kColumns, ' ')).substr(0, Screen::kColumns));
        return Procedure::MenuReturn;
    }
    // The game's own messages cover the row; one written by hand may be shorter.
    if (!counted) WriteAt(platform, 1, 1, std::string(Screen::kColumns, ' '));
    game.BannerColumn = BannerColumnFor(game.ResultCode);
    TellResult(game);
    WinnerBanner(game, platform);
    return Procedure::MenuReturn;
}

}  // namespace

void TakeGibo(Game& game, const Gibo& gibo) {
    game.GameMode = gibo.GameMode;
    game.Name = gibo.Name;
    game.Total = gibo.Total;
    game.Houses = gibo.Houses;
    game.ResultCode = gibo.ResultCode;
    game.ResultMessage = gibo.ResultMessage;
    // Exactly the file's entries, so the replay stops where the file does.
    game.MoveRecord.assign(1, 0.0f);
    game.MoveRecord.insert(game.MoveRecord.end(), gibo.Entries.begin(), gibo.Entries.end());
}

Procedure LoadAndReplay(Game& game, Platform& platform) {
    EnterScene(game, Scene::LoadFileName);
    game.ReplayMode = 1;
    platform.SetTextPosition(10, 1);
    game.FileSpec = PromptedEntry(game, platform, "Enter File-Spec. ", nullptr, EntryKind::FileName);
    std::string failure;
    const auto text = platform.ReadWholeFile(game.FileSpec, &failure);
    const auto gibo = text ? ReadGibo(*text, &failure) : std::nullopt;
    if (!gibo) {
        Tell(game, told::FileTold{told::FileAct::LoadRefused, game.FileSpec, "Can't Load: " + failure});
        // The key that ends the message is the one that goes back to the menu.
        ShowFailure(game, platform, "Can't Load: " + failure);
        platform.ClearScreen();
        return Procedure::MainMenu;
    }
    TakeGibo(game, *gibo);
    Tell(game, told::FileTold{told::FileAct::Loaded, game.FileSpec, ""});
    EnterScene(game, Scene::Replay);

    platform.ClearScreen();
    WriteAt(platform, 1, 1, kReplayHelp, true);
    DrawGameScreen(game, platform);
    game.ReplayIndex = 1;
    game.AutoReplay = 0;
    platform.Beep();
    if (game.GameMode == 1) {
        if (AtEnd(game)) return ReplayResult(game, platform);
        ShowEntry(game, platform);
    } else {
        // The handicap stones all at once and silently, the cursor on the last of them.
        while (HasEntry(game) && IsHandicapStone(Entry(game))) {
            Tell(game, told::ReplayStep{game.ReplayIndex, PointOfEntry(Entry(game)), kBlack, false});
            PlaceCursor(game, PointOfEntry(Entry(game)));
            DrawStone(game, platform, {game.CursorX, game.CursorY}, kBlack);
            ++game.ReplayIndex;
        }
        PutCursorImage(game, platform);
        platform.FlushKeys();
    }

    for (;;) {
        if (AtEnd(game)) return ReplayResult(game, platform);
        bool waitForKey = true;
        if (game.AutoReplay == 1) {
            if (PollKey(game, platform).empty()) {
                platform.Pause(kStepPause);
                waitForKey = false;
            } else {
                // Any key, ESC too, only stops the automatic replay.
                platform.Beep();
                WriteAt(platform, 1, 1, kReplayHelp, true);
                game.AutoReplay = 0;
            }
        }
        if (waitForKey) {
            Key key;
            do {
                platform.SetKeyLocks(true, false);
                key = PollKey(game, platform);
            } while (key.empty());
            if (key[0] == keys::kEscape) {
                platform.ClearScreen();
                return Procedure::MainMenu;
            }
            if (key == "A") {
                game.AutoReplay = 1;
                platform.Beep();
                WriteAt(platform, 1, 1, kAutoHelp, true);
            }
            if (key != " ") platform.Pause(kStepPause);
        }
        PutCursorImage(game, platform);
        ShowEntry(game, platform);
    }
}

}  // namespace kalmiro
