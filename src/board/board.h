#pragma once
// The board on the screen: the cells of its points, the pictures drawn from the game's stones,
// and the game screen that frames them.

#include <vector>

#include "board/types.h"
#include "platform/platform.h"

namespace kalmiro {

struct Game;  // whose pictures, cursor and counts these draw
struct MoveResult;

// The point under a cell origin, rounded to the nearest whole number.
int BoardIndex(int x, int y);
inline int BoardIndex(Cell cell) { return BoardIndex(cell.x, cell.y); }

constexpr int kStarPoints[9] = {61, 67, 73, 175, 181, 187, 289, 295, 301};
bool IsStarPoint(int p);

constexpr Cell kCentreCell{156, 101};

// Draws the four pictures in the title's sample column and captures them.
void MakeImages(Game& game, Platform& platform);

const Image& StoneImage(const Game& game, Side side);

// A stone drawn on a point: the cell blanked, then the stone put.
void DrawStone(const Game& game, Platform& platform, Cell cell, Side side);

// The grid of an emptied cell (all colour 0), clipped at the board's border lines, with the
// star dots on a star point.
void EmptyPointDrawing(Platform& platform, Cell cell);

// Each player's cursor keys, for play and for the counting alike.
struct CursorKeys {
    const char* up;
    const char* left;
    const char* right;
    const char* down;
};
constexpr CursorKeys kCursorKeys[2] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};

// One step of the shared cursor (CursorX, CursorY) when `key` is one of `side`'s cursor keys;
// past an edge it comes in again at the opposite edge of the same row or column. False, and
// the cursor unmoved, for any other key. The picture is not moved.
bool StepCursor(Game& game, Side side, const Key& key);

// Moves the cursor image from its old cell to (CursorX, CursorY).
void MoveCursorImage(const Game& game, Platform& platform, Cell from);

// The panels, key guides, clocks, grid and star points; in a replay only panels and grid.
void DrawGameScreen(const Game& game, Platform& platform);

// Rewrites the count of captured stones of colour `stones` in its panel: white stones taken
// by Black at row 7, column 4; black stones taken by White at row 7, column 36. A count past
// the field's three columns shows as 999.
void ShowCaptured(const Game& game, Platform& platform, Side stones);

// What the player sees of the rules' removals: the stones of `colour` the rules took off, in
// their order, go one at a time, each counted, kept as LastRemovedPoint, recorded, then after a
// pause erased with a low tone, the empty point drawn again and the count rewritten. The board
// already holds their points' new code.
void ShowRemovedStones(Game& game, Platform& platform, Side colour, const std::vector<int>& points);

// `mover`'s stone at P played on the game's position as the players see it, the stone itself
// already drawn and recorded: the stones it takes go as ShowRemovedStones shows them, while the
// last ban still stands; then the cross of that ban goes (the ban kept as LiftedKoPoint for a
// take-back) and, when the move takes one stone in ko shape, a cross goes on that stone's point.
MoveResult PlayMove(Game& game, Platform& platform, int p, Side mover);

// Lifts the ban: the cross removed, the point empty, KoPoint 0. Only while a ban exists.
void ClearKo(Game& game, Platform& platform);

// Writes a text at a row and column.
void WriteAt(Platform& platform, int row, int column, std::string_view text, bool lineEnd = false);

}  // namespace kalmiro
