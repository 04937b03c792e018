#include "game/game.h"

namespace kalmiro {

void AppendEntry(Game& game, float entry) {
    ++game.MoveCount;
    if (game.MoveCount >= static_cast<int>(game.MoveRecord.size())) game.MoveRecord.resize(game.MoveCount + 1, 0.0f);
    game.MoveRecord[game.MoveCount] = entry;
}

}  // namespace kalmiro
