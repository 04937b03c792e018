// A move on the position: captures and the ko ban in the order play has always applied them.

#include "rules/position.h"

#include "rules/rules.h"

namespace kalmiro {

MoveResult Position::Play(int p, Side side, const std::function<void(const std::vector<int>&)>& whileTaken) {
    MoveResult move;
    // The marks of the last move go first, so a just-emptied point is as open to this move as
    // any empty one; the ban's point counts as open to the capture search too.
    ClearEmptiedMarks(Board);
    Put(p, side);
    move.taken = FindCaptures(Board, p, side, code::kEmptied);
    if (whileTaken) whileTaken(move.taken);
    if (KoPoint != 0) {
        // The ban set by the opponent's last move has been honoured.
        move.liftedKo = KoPoint;
        LiftKo();
    }
    if (move.taken.size() == 1 && IsKo(Board, p, move.taken.front(), side)) {
        KoPoint = move.taken.front();
        Board[KoPoint] = code::kKo;
        move.ko = true;
    }
    return move;
}

void Position::LiftKo() {
    // A stone put on the banned point itself, as a record from elsewhere may, stays.
    if (Board[KoPoint] == code::kKo) Board[KoPoint] = code::kEmpty;
    KoPoint = 0;
}

std::array<int, 4> Position::Neighbours(int p) {
    return {InRow1(p) ? 0 : p - 19, InRow19(p) ? 0 : p + 19, InColumn1(p) ? 0 : p - 1, InColumn19(p) ? 0 : p + 1};
}

bool Position::HasLiberty(int p) const {
    const int colour = Board[p];
    std::array<bool, kPoints + 1> seen{};
    std::vector<int> waiting{p};
    seen[p] = true;
    while (!waiting.empty()) {
        const int q = waiting.back();
        waiting.pop_back();
        for (int n : Neighbours(q)) {
            if (n == 0 || seen[n]) continue;
            if (!Occupied(n)) return true;
            if (Board[n] == colour) {
                seen[n] = true;
                waiting.push_back(n);
            }
        }
    }
    return false;
}

}  // namespace kalmiro
