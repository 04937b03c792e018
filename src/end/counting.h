#pragma once
// The counting of houses: each player in turn claims regions with the space bar.

#include <optional>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// One claim by `claimant` of the region under the cursor, up to the claimant's own stones and
// the board's edges: opponent stones inside are removed as dead, then every point of the
// region is crossed and counted as 88 into Houses[claimant]. Refused with a beep on the
// claimant's own stone or a counted point; abandoned with a beep, every mark undone, when the
// region meets a code it cannot mark (a point counted by the other player). The cursor is
// hidden.
void HouseFill(Game& game, Platform& platform, Side claimant);

// The claim on the board alone. Nothing when it is refused (its start is the claimant's stone
// or a counted point) or abandoned (the board as it was); otherwise the opponent stones taken
// off as dead, in ascending order, and the whole region, their points included, left with the
// claimant's house mark (34 Black, 44 White) for the count.
std::optional<std::vector<int>> ClaimHouse(BoardCodes& board, int start, Side claimant);

}  // namespace kalmiro
