/*
 * Polls the keys until Escape leads to the end-of-game dialogue; the take-back and time-loss
 * procedures return the main menu directly.
 */
#include "game/flow.h"
namespace kalmiro {
Procedure Turn(Game& game, Platform& platform, Side side) { game.Scene = side == kBlack ? "BlackTurn" : "WhiteTurn"; for (;;) { Key k = platform.PollKey(); if (k == "\x1b") return Procedure::EndOfGameDialogue; } }
Procedure TakeBack(Game&, Platform&, Side) { return Procedure::MainMenu; }
Procedure LoseOnTime(Game&, Platform&, Side) { return Procedure::MainMenu; }
}
