#pragma once
// The end of a game: the result list and the winner banner.

#include "game/flow.h"
#include "platform/platform.h"

namespace kalmiro {

// Asks AskedPlayer, then the other, whether to abandon the game; the counting of both players.
Procedure EndOfGameDialogue(Game& game, Platform& platform);
Procedure Counting(Game& game, Platform& platform);

// Writes ResultMessage on row 1 and flashes "WINNER!!" 99 times on row 5 at BannerColumn,
// each flash with a random tone. Used by every way a game ends and by the replay.
void WinnerBanner(Game& game, Platform& platform);

// Tells the observers the result that stands in ResultCode and ResultMessage (and the totals, for
// a count).
void TellResult(const Game& game);

// The side a result code names the winner: Black for "BB", "BC", "WT" (White's time ran out).
Side WinnerOf(const std::string& resultCode);

// The column of the winner's side for a result code: 1 for "BB", "BC", "WT", else 33.
int BannerColumnFor(const std::string& resultCode);

}  // namespace kalmiro
