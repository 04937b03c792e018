// The rules' results as the players see and hear them: stones taken off one by one, and the
// cross of the ko ban.

#include "game/screen.h"
#include "rules/position.h"

namespace kalmiro {

// Goes point by point, so count, record and screen advance together, and the last point stays
// behind in LastRemovedPoint and LastRemovedCell. An empty list changes nothing.
void ShowRemovedStones(Game& game, Platform& platform, Side colour, const std::vector<int>& points) {
    for (int j : points) {
        ++game.Captured[colour];
        game.LastRemovedPoint = j;
        AppendEntry(game, static_cast<float>(j));
        const Cell cell = CellOrigin(j);
        game.LastRemovedCell = cell;
        platform.Pause(15000);
        // The stone is still on the screen, so exclusive-or with its own image blanks it.
        platform.PutImageXor(cell.x, cell.y, StoneImage(game, colour));
        platform.PlayTone(80, 1);
        EmptyPointDrawing(platform, cell);
        ShowCaptured(game, platform, colour);
    }
}

namespace {
void ToggleKoCross(const Game& game, Platform& platform) {
    platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
}
}  // namespace

MoveResult PlayMove(Game& game, Platform& platform, int p, Side mover) {
    const MoveResult move = game.Play(p, mover, [&](const std::vector<int>& taken) {
        ShowRemovedStones(game, platform, Opponent(mover), taken);
    });
    game.LiftedKoPoint = move.liftedKo;
    if (move.liftedKo != 0) {
        // Copied before a new ban below can overwrite KoCell; the old cross too must be toggled
        // off while KoCell still names its place.
        game.LiftedKoCell = game.KoCell;
        ToggleKoCross(game, platform);
    }
    if (move.ko) {
        // The callback above left the cell of the stone just taken here.
        game.KoCell = game.LastRemovedCell;
        ToggleKoCross(game, platform);
    }
    return move;
}

// The cross must be showing: with none there, the toggle would draw one.
void ClearKo(Game& game, Platform& platform) {
    ToggleKoCross(game, platform);
    game.LiftKo();
}

}  // namespace kalmiro
