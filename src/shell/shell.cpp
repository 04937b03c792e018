// Start-up, the title picture with the main menu, and the set-up of a new game.

#include <charconv>
#include <optional>

#include "shell/shell.h"
#include "game/click.h"
#include "game/line_entry.h"
#include "game/screen.h"
#include "game/seat.h"
#include "record/entry.h"

namespace kalmiro {

namespace {

// MainMenu runs this before either set-up, and NewGameSetup leans on it: an even game never writes
// HandicapCount, so it must already be zero, and handicap entries must start from an empty record.
// The names, the time limit and the board are not touched here.
void ResetForNewVisit(Game& game) {
    game.PlayerClock = {kZeroClock, kZeroClock};
    game.ClockAtLastMove = {kZeroClock, kZeroClock};
    game.MoveCount = 0;
    game.HandicapCount = 0;
    game.ReplayMode = 0;
    game.KoPoint = 0;
    game.RemovedStoneCode = code::kEmptied;
    game.Captured = {0, 0};
    game.Houses = {0, 0};
    game.OvertimeFlag = {0, 0};
}

// A four by four corner of a board, ten pixels between lines. Images are placed by their top left
// corner, four pixels up and left of the crossing, so the stone at 66, 36 sits on the column at 70
// and the row at 40.
void DrawTitleBoard(const Game& game, Platform& platform) {
    for (int i = 40; i <= 70; i += 10) {
        platform.DrawLine(54, i, 96, i, 3);
        platform.DrawLine(i + 20, 34, i + 20, 76, 3);
    }
    DrawStone(game, platform, {66, 36}, kBlack);
    DrawStone(game, platform, {66, 56}, kBlack);
    DrawStone(game, platform, {86, 36}, kWhite);
    DrawStone(game, platform, {86, 56}, kWhite);
    platform.PutImageXor(56, 66, game.CrossImage);
    platform.PutImageXor(76, 66, game.CursorImage);
}

// A name is kept so that it reads back from a record as typed: the record's fields are
// separated by commas.
bool NameCharacter(char c) { return c != ','; }

void PutHandicapStones(Game& game, Platform& platform) {
    for (int i = 1; i <= game.HandicapCount; ++i) {
        const int p = game.HandicapPoints[i];
        const Cell cell = CellOrigin(p);
        platform.FillBox(cell.x, cell.y, cell.x + 8, cell.y + 8, 0);
        game.Board[p] = code::kBlack;
        AppendEntry(game, PlacementEntry(p, kBlack));
        platform.PutImageXor(cell.x, cell.y, game.BlackStoneImage);
    }
    if (game.HandicapCount != 6 && game.HandicapCount != 8) return;
    // Six and eight stones leave the centre open and stand on the sides instead.
    platform.FillBox(156, 101, 164, 109, 0);
    platform.PutImageXor(156, 101, game.StarPointTile);
    game.Board[181] = code::kEmpty;
    const int replacement = game.HandicapCount == 6 ? 187 : 295;
    const Cell cell = CellOrigin(replacement);
    platform.FillBox(cell.x, cell.y, cell.x + 8, cell.y + 8, 0);
    platform.PutImageXor(cell.x, cell.y, game.BlackStoneImage);
    game.Board[replacement] = code::kBlack;
    game.MoveRecord[5] = PlacementEntry(replacement, kBlack);
}

void PlaceHandicapStones(Game& game, Platform& platform) {
    PutHandicapStones(game, platform);
    told::HandicapPlaced placed;
    for (int i = 1; i <= game.HandicapCount; ++i) placed.points.push_back(PointOfEntry(game.MoveRecord[i]));
    Tell(game, placed);
}

// Spaces around the number are dropped, so " 7 " gives 7, while a blank text, "7a", "7 8" or a
// number too large for an int gives nothing.
std::optional<int> WholeNumber(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    int value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars takes no leading plus, so it is stepped over; a plus alone then leaves an empty
    // range, which is refused.
    if (*begin == '+') ++begin;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A time limit written h:mm:ss or hh:mm:ss (hours under 100, minutes and seconds under 60) is
// kept as "hh:mm:ss", the form of the clock it is compared with, so "0:30:00" is half an hour; an
// empty entry is no limit at all. Any other entry is none: a limit the clock never reads would
// switch overtime and the loss on time off for the whole game.
std::optional<std::string> TimeLimitOf(const std::string& entry) {
    if (entry.empty()) return kZeroClock.Text();
    // Two digits of minutes and two of seconds after the hours' one or two.
    if (entry.size() != 7 && entry.size() != 8) return std::nullopt;
    const std::size_t hours = entry.size() - 6;
    auto digits = [&entry](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (entry[i] < '0' || entry[i] > '9') return -1;
            value = value * 10 + (entry[i] - '0');
        }
        return value;
    };
    const int h = digits(0, hours), m = digits(hours + 1, 2), s = digits(hours + 4, 2);
    if (entry[hours] != ':' || entry[hours + 3] != ':' || h < 0 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return Clock(3600.0 * h + 60.0 * m + s).Text();
}

}  // namespace

Procedure MainMenu(Game& game, Platform& platform) {
    EnterScene(game, Scene::MainMenu);
    WriteAt(platform, 2, 4, "****** Wellcome to KALMIRO ******", true);
    game.Board.fill(code::kEmpty);
    MakeImages(game, platform);
    DrawTitleBoard(game, platform);
    ResetForNewVisit(game);
    WriteAt(platform, 13, 8, "===== MENU =====", true);
    for (const MenuLine& line : kMenuLines) WriteAt(platform, line.row, line.column, line.text, true);
    platform.FlushKeys();
    for (;;) {
        const Key key = PollKey(game, platform);
        if (key.empty()) continue;
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') {
            platform.ClearScreen();
            switch (key[0]) {
                case '1': return Procedure::EvenGameSetup;
                case '2': return Procedure::HandicapGameSetup;
                case '3': return Procedure::LoadAndReplay;
                default: return Procedure::ExitProgram;
            }
        }
        platform.Beep();
    }
}

Procedure NewGameSetup(Game& game, Platform& platform, bool handicap) {
    EnterScene(game, Scene::BlackNameEntry);
    game.GameMode = handicap ? 2 : 1;
    game.BlackFirst = handicap ? 0 : 1;
    if (handicap) game.HandicapPoints = {0, 61, 301, 73, 289, 181, 175, 187, 67, 295};

    platform.SetTextPosition(8, 3);
    game.Name[kBlack] = PromptedEntry(game, platform, "* Enter BLACK's Name (xxxxx) ", NameCharacter).substr(0, kNameLength);
    EnterScene(game, Scene::WhiteNameEntry);
    platform.SetTextPosition(11, 3);
    game.Name[kWhite] = PromptedEntry(game, platform, "* Enter WHIYE's Name (xxxxx) ", NameCharacter).substr(0, kNameLength);
    WriteAt(platform, 14, 3, "* Enter Finite Time", true);
    EnterScene(game, Scene::TimeLimitEntry);
    // Asked again, as the handicap count is, until it is a limit the clock can read.
    for (;;) {
        platform.SetTextPosition(16, 14);
        if (const auto limit = TimeLimitOf(PromptedEntry(game, platform, "(hh:mm:ss) "))) {
            game.TimeLimit = *limit;
            break;
        }
        platform.Beep();
        // The whole entry field, so a long refused entry leaves nothing behind.
        WriteAt(platform, 16, 25, std::string(16, ' '), true);
    }
    platform.SetClock(Clock::Of(game.TimeLimit).value_or(kZeroClock).Seconds());

    if (handicap) {
        EnterScene(game, Scene::HandicapCountEntry);
        WriteAt(platform, 19, 3, "* Enter Number", true);
        for (;;) {
            platform.SetTextPosition(21, 10);
            const auto count = WholeNumber(PromptedEntry(game, platform, "of JEOP KALMIRO (2-9) "));
            if (count && *count >= 2 && *count <= 9) {
                game.HandicapCount = *count;
                break;
            }
            platform.Beep();
            // The whole entry field, so a long refused entry leaves nothing behind.
            WriteAt(platform, 21, 32, std::string(9, ' '), true);
        }
    }

    platform.ClearScreen();
    WriteAt(platform, 1, 1, "Put:[Space]  Cancel:[C]  Game-Over:[ESC]", true);
    DrawGameScreen(game, platform);
    game.StarPointTile = platform.CaptureImage(96, 41, 104, 49);
    if (handicap) PlaceHandicapStones(game, platform);
    game.CursorX = kCentreCell.x;
    game.CursorY = kCentreCell.y;
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    game.OvertimeFlag = {0, 0};
    platform.FlushKeys();
    return game.BlackFirst == 1 ? Procedure::BlackTurn : Procedure::WhiteTurn;
}

}  // namespace kalmiro
