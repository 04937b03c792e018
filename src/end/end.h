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

// Writes `side`'s total of the count in its panel: Black's in three columns at row 10, column 4,
// White's with its half point in five at row 11, column 36. A total past its field, which only a
// long game or a record written by hand reaches, stands at the largest the field holds (999,
// 999.5), as a capture count does, instead of running on into the next row.
void ShowTotal(const Game& game, Platform& platform, Side side);

// The column of the winner's side for a result code: 1 for "BB", "BC", "WT", else 33.
int BannerColumnFor(const std::string& resultCode);

}  // namespace kalmiro
