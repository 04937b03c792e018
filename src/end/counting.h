#pragma once
// The counting of houses: each player in turn claims regions with the space bar.

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// One claim by `claimant` of the region under the cursor, up to the claimant's own stones and
// the board's edges: opponent stones inside are removed as dead, then every point of the
// region is crossed and counted as 88 into Houses[claimant]. Refused with a beep on the
// claimant's own stone or a counted point; abandoned with a beep, every mark undone, when the
// region meets a code it cannot mark (a point counted by the other player). The cursor is
// hidden; RemovedStoneCode must be the claimant's (34 Black, 44 White).
void HouseFill(Game& game, Platform& platform, Side claimant);

}  // namespace kalmiro
