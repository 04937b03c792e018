// The ko ban: after a single stone takes a single stone and stands alone among the opponent's
// stones, the point just emptied may not be played by the opponent's next move.

#include "rules/rules.h"

namespace kalmiro {

bool IsKo(const BoardCodes& board, int p, int taken, Side mover) {
    const int opponent = code::StoneOf(Opponent(mover));
    struct Look {
        bool (*offBoard)(int);
        int step;
    };
    static constexpr Look kLooks[4] = {{InRow1, -19}, {InColumn1, -1}, {InColumn19, 1}, {InRow19, 19}};
    for (const Look& look : kLooks) {
        if (look.offBoard(p)) continue;
        const int neighbour = p + look.step;
        if (neighbour != taken && board[neighbour] != opponent) return false;
    }
    return true;
}

}  // namespace kalmiro
