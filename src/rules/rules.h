#pragma once
// Removal of captured groups and the ko ban.

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// After `mover`'s stone at P: removes every opponent group that touches P and has no liberty.
void FindCaptures(Game& game, Platform& platform, int p, Side mover);

// Removes every stone of `colour` carrying its both-walked mark (24 white, 14 black), in
// ascending order, each after a pause and with a low tone, counted and recorded; the point
// is left with RemovedStoneCode. Shared by captures and the counting of houses.
void RemoveMarkedStones(Game& game, Platform& platform, Side colour);

// Every code-7 point back to 0: those stones can no longer be put back.
void ClearEmptiedMarks(Game& game);

// After a single-stone capture by `mover`'s stone at P: bans the recapture when it is a ko.
void KoCheck(Game& game, Platform& platform, int p, Side mover);

// Lifts the ban: the cross removed, the point empty, KoPoint 0. Only while a ban exists.
void ClearKo(Game& game, Platform& platform);

}  // namespace kalmiro
