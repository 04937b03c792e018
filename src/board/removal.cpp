// The rules' results as the players see and hear them: stones taken off one by one, and the
// cross of the ko ban.

#include "board/board.h"
#include "game/game.h"
#include "rules/rules.h"

namespace kalmiro {

void ShowRemovedStones(Game& game, Platform& platform, Side colour, const std::vector<int>& points) {
    for (int j : points) {
        ++game.Captured[colour];
        game.LastRemovedPoint = j;
        AppendEntry(game, static_cast<float>(j));
        const Cell cell = CellOrigin(j);
        game.LastRemovedCell = cell;
        platform.Pause(15000);
        platform.PutImageXor(cell.x, cell.y, StoneImage(game, colour));
        platform.PlayTone(80, 1);
        EmptyPointDrawing(platform, cell);
        ShowCaptured(game, platform, colour);
    }
}

void KoCheck(Game& game, Platform& platform, int p, Side mover) {
    if (!IsKo(game.Board, p, game.LastRemovedPoint, mover)) return;
    game.KoCell = game.LastRemovedCell;
    game.KoPoint = game.LastRemovedPoint;
    platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
    game.Board[game.KoPoint] = code::kKo;
}

void ClearKo(Game& game, Platform& platform) {
    platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
    game.Board[game.KoPoint] = code::kEmpty;
    game.KoPoint = 0;
}

}  // namespace kalmiro
