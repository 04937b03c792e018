#pragma once
// The game's screen: the pictures drawn from the game's stones, the cursor picture, the panels,
// key guides and clocks that frame the board, and what the players see of the rules' removals
// and of the ko ban.

#include <vector>

#include "board/board.h"
#include "game/game.h"

namespace kalmiro {

// Draws the four pictures in the title's sample column and captures them.
void MakeImages(Game& game, Platform& platform);

const Image& StoneImage(const Game& game, Side side);

// A stone drawn on a point: the cell blanked, then the stone put.
void DrawStone(const Game& game, Platform& platform, Cell cell, Side side);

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

}  // namespace kalmiro
