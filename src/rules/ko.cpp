// The ko ban: after a single stone takes a single stone and stands alone among the opponent's
// stones, the point just emptied may not be played by the opponent's next move.

#include "board/board.h"
#include "rules/rules.h"

namespace kalmiro {

void KoCheck(Game& game, Platform& platform, int p, Side mover) {
    const int q = game.LastRemovedPoint;
    const int opponent = code::StoneOf(Opponent(mover));
    struct Look {
        bool (*offBoard)(int);
        int step;
    };
    static constexpr Look kLooks[4] = {{InRow1, -19}, {InColumn1, -1}, {InColumn19, 1}, {InRow19, 19}};
    for (const Look& look : kLooks) {
        if (look.offBoard(p)) continue;
        const int neighbour = p + look.step;
        if (neighbour != q && game.Board[neighbour] != opponent) return;
    }
    game.KoCell = game.LastRemovedCell;
    game.KoPoint = q;
    platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
    game.Board[q] = code::kKo;
}

void ClearKo(Game& game, Platform& platform) {
    platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
    game.Board[game.KoPoint] = code::kEmpty;
    game.KoPoint = 0;
}

}  // namespace kalmiro
