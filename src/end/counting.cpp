// Counting: Black claims its houses, then White; each claim is a fill of the region under the
// cursor, walked row by row and column by column with the same walk marks as the capture
// search. Then the totals with komi name the winner.

#include "end/counting.h"

#include <algorithm>
#include <optional>

#include "end/end.h"
#include "end/results.h"
#include "game/numbers.h"
#include "game/screen.h"
#include "game/seat.h"
#include "rules/rules.h"

namespace kalmiro {

namespace {

using code::kBothWalked;
using code::kColumnWalked;
using code::kRowWalked;

struct CountingPhase {
    Side claimant;
    Scene scene;
    int wall;                    // the claimant's stones bound every fill
    int deadStone;               // opponent stones inside a region are taken as dead
    int emptyBase;               // empty points of a region carry this + 1, + 2, + 4
    Side deadColour;
    int housesColumn;            // on row 8, in the claimant's panel
    bool hidesCursorAtEnd;       // White's cursor stays up through the score
};

constexpr CountingPhase kPhases[2] = {
    {kBlack, Scene::BlackCounting, code::kBlack, code::kWhite, 30, kWhite, 4, true},
    {kWhite, Scene::WhiteCounting, code::kWhite, code::kBlack, 40, kBlack, 36, false},
};

// A removed dead stone's point is left like a fully walked empty point, to be counted with it.
constexpr int RemovedStoneCodeOf(const CountingPhase& phase) { return phase.emptyBase + kBothWalked; }

struct Walk {
    int step;  // to the next point along the line
    bool (*atFirst)(int);
    bool (*atLast)(int);
    int mark;
};
constexpr Walk kRowWalk{1, InColumn1, InColumn19, kRowWalked};
constexpr Walk kColumnWalk{19, InRow1, InRow19, kColumnWalked};

// The code a point takes when `walk` passes it, or nothing when the fill cannot mark it.
std::optional<int> Marked(const CountingPhase& phase, int current, const Walk& walk) {
    const int otherMark = walk.mark == kRowWalked ? kColumnWalked : kRowWalked;
    if (current == phase.deadStone) return phase.deadStone + walk.mark;
    if (current == phase.deadStone + otherMark) return phase.deadStone + kBothWalked;
    if (current == code::kEmpty) return phase.emptyBase + walk.mark;
    if (current == phase.emptyBase + otherMark) return phase.emptyBase + kBothWalked;
    return std::nullopt;
}

// Marks the whole run of points through J between the claimant's stones or the edges.
// False when the run holds a code the fill cannot mark.
bool WalkFrom(BoardCodes& board, const CountingPhase& phase, const Walk& walk, int j) {
    while (!walk.atFirst(j) && board[j - walk.step] != phase.wall) j -= walk.step;
    for (;;) {
        const std::optional<int> mark = Marked(phase, board[j], walk);
        if (!mark) return false;
        board[j] = static_cast<std::int16_t>(*mark);
        if (walk.atLast(j) || board[j + walk.step] == phase.wall) return true;
        j += walk.step;
    }
}

struct Waiting {
    int point;
    const Walk* walk;
};

// The first point, from point 1 on, whose row or column still waits to be walked.
std::optional<Waiting> NextWaiting(const BoardCodes& board, const CountingPhase& phase) {
    for (int p = 1; p <= kPoints; ++p) {
        const int c = board[p];
        if (c == phase.deadStone + kColumnWalked || c == phase.emptyBase + kColumnWalked) return Waiting{p, &kRowWalk};
        if (c == phase.deadStone + kRowWalked || c == phase.emptyBase + kRowWalked) return Waiting{p, &kColumnWalk};
    }
    return std::nullopt;
}

bool InRange(int c, int base) { return c >= base && c <= base + 9; }

// Every mark of the fill undone; nothing was removed or counted yet.
void AbandonFill(BoardCodes& board, const CountingPhase& phase) {
    for (int p = 1; p <= kPoints; ++p) {
        if (InRange(board[p], phase.deadStone)) board[p] = static_cast<std::int16_t>(phase.deadStone);
        if (InRange(board[p], phase.emptyBase)) board[p] = code::kEmpty;
    }
}

void CountHouses(Game& game, Platform& platform, const CountingPhase& phase) {
    for (int p = 1; p <= kPoints; ++p) {
        if (game.Board[p] != RemovedStoneCodeOf(phase)) continue;
        ++game.Houses[phase.claimant];
        const Cell cell = CellOrigin(p);
        platform.PutImageXor(cell.x, cell.y, game.CrossImage);
        game.Board[p] = code::kCounted;
        platform.SetTextPosition(8, phase.housesColumn);
        platform.WriteText(FormatNumber("###", game.Houses[phase.claimant]));
    }
}

bool IsEscape(const Key& key) { return !key.empty() && key[0] == keys::kEscape; }

// Shows the two-line prompt over the top of the board, waits for a key and puts the board's top
// band back. The key is returned to be acted on: it is not lost.
Key CountingPrompt(Game& game, Platform& platform, const CountingPhase& phase) {
    platform.Beep();
    game.CursorX = kCentreCell.x;
    game.CursorY = kCentreCell.y;
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    game.TopBandImage = platform.CaptureImage(0, 11, 319, 16);
    platform.PutImageXor(0, 11, game.TopBandImage);
    WriteAt(platform, 1, 1, "Move   in  's House and Hit [Space Bar] ", true);
    WriteAt(platform, 2, 1, "If nothing else, then Hit [ESC]         ", true);
    // "Move <cursor> in <stone>'s House": the pictures stand in the gaps of the text.
    platform.PutImageXor(39, 0, game.CursorImage);
    platform.PutImageXor(78, 0, StoneImage(game, phase.claimant));
    platform.FlushKeys();
    // The counting's locks before every poll, this one's too: the end-of-game question left Num
    // Lock off, and a keypad key at the first prompt came as a cursor code and was lost.
    Key key;
    do {
        platform.SetKeyLocks(true, true);
        key = PollKey(game, platform);
    } while (key.empty());
    for (int row : {1, 2}) {
        platform.SetTextPosition(row, 1);
        platform.WriteBlanks(39);
        platform.WriteText(" ", true);
    }
    platform.PutImageXor(0, 11, game.TopBandImage);
    platform.FlushKeys();
    return key;
}

// Claims until the player presses ESC, at the prompt or in the key loop.
void RunPhase(Game& game, Platform& platform, const CountingPhase& phase) {
    EnterScene(game, phase.scene);
    game.RemovedStoneCode = RemovedStoneCodeOf(phase);
    Key key = CountingPrompt(game, platform, phase);
    while (!IsEscape(key)) {
        if (key == " ") {
            HouseFill(game, platform, phase.claimant);
            key = CountingPrompt(game, platform, phase);
            continue;
        }
        // The claimant's cursor keys move the cursor as in play.
        const Cell from{game.CursorX, game.CursorY};
        if (StepCursor(game.CursorX, game.CursorY, phase.claimant, key)) {
            MoveCursorImage(game, platform, from);
            Tell(game, told::CursorMoved{phase.claimant, BoardIndex(game.CursorX, game.CursorY)});
        }
        platform.SetKeyLocks(true, true);
        key = PollKey(game, platform);
    }
    if (phase.hidesCursorAtEnd) platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

void Score(Game& game, Platform& platform) {
    WriteAt(platform, 9, 38, kKomiText, true);
    platform.DrawLine(0, 68, 50, 68, 3);
    game.Total[kBlack] = static_cast<float>(game.Houses[kBlack] + game.Captured[kWhite]);
    ShowTotal(game, platform, kBlack);
    platform.DrawLine(256, 76, 319, 76, 3);
    game.Total[kWhite] = static_cast<float>(game.Houses[kWhite] + game.Captured[kBlack]) + kKomi;
    ShowTotal(game, platform, kWhite);

    // Only White's total holds the half point, so the totals are never equal.
    const Side winner = game.Total[kWhite] > game.Total[kBlack] ? kWhite : kBlack;
    const CountForm& win = kCounted[winner];
    const float margin = game.Total[winner] - game.Total[Opponent(winner)];
    game.ResultMessage = win.winner + NumberText(margin) + win.tail;
    game.ResultCode = win.code;
    game.BannerColumn = BannerColumnFor(game.ResultCode);
    TellResult(game);
}

}  // namespace

void ShowTotal(const Game& game, Platform& platform, Side side) {
    struct TotalField {
        int row, column;
        std::string_view form;
        float largest, smallest;
    };
    static constexpr TotalField kFields[2] = {{10, 4, "###", 999.0f, -99.0f}, {11, 36, "###.#", 999.5f, -99.5f}};
    const TotalField& field = kFields[side];
    WriteAt(platform, field.row, field.column,
            FormatNumber(field.form, std::clamp(game.Total[side], field.smallest, field.largest)));
}

std::optional<std::vector<int>> ClaimHouse(BoardCodes& board, int start, Side claimant) {
    const CountingPhase& phase = kPhases[claimant];
    if (board[start] == phase.wall || board[start] == code::kCounted) return std::nullopt;
    // Each walk marks at least the point it starts from with the walk it was waiting for, and a
    // walk is never taken back while the fill goes on, so a fill ends after at most two walks a
    // point. Walks stop at the edges by the point's number, so they never leave 1..361.
    std::optional<Waiting> next = Waiting{start, &kRowWalk};
    while (next) {
        if (!WalkFrom(board, phase, *next->walk, next->point)) {
            AbandonFill(board, phase);
            return std::nullopt;
        }
        next = NextWaiting(board, phase);
    }
    return TakeMarkedStones(board, phase.deadColour, RemovedStoneCodeOf(phase));
}

void HouseFill(Game& game, Platform& platform, Side claimant) {
    const CountingPhase& phase = kPhases[claimant];
    const int start = BoardIndex(game.CursorX, game.CursorY);
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    WriteAt(platform, 1, 1, "Wait for a moment...", true);
    const std::optional<std::vector<int>> dead = ClaimHouse(game.Board, start, claimant);
    if (!dead) {
        Tell(game, told::HouseClaimed{claimant, start, false, {}, game.Houses[claimant]});
        platform.Beep();
        return;
    }
    ShowRemovedStones(game, platform, phase.deadColour, *dead);
    CountHouses(game, platform, phase);
    Tell(game, told::HouseClaimed{claimant, start, true, *dead, game.Houses[claimant]});
    platform.FlushKeys();
}

Procedure Counting(Game& game, Platform& platform) {
    WriteAt(platform, 8, 1, "BL:  0", true);
    WriteAt(platform, 8, 33, "WH:  0", true);
    for (const CountingPhase& phase : kPhases) RunPhase(game, platform, phase);
    Score(game, platform);
    WinnerBanner(game, platform);
    return Procedure::SavePrompt;
}

}  // namespace kalmiro
