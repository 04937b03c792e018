// The search for captured groups, by whole rows and columns with walk marks, and the removal
// of the stones it finds. The same removal serves the counting of houses.

#include "board/board.h"
#include "rules/rules.h"

namespace kalmiro {

namespace {

using code::kBothWalked;
using code::kColumnWalked;
using code::kRowWalked;

class GroupSearch {
public:
    GroupSearch(Game& game, Side mover)
        : board_(game.Board), own_(code::StoneOf(mover)), opponent_(code::StoneOf(Opponent(mover))) {}

    // True when the walk met a liberty.
    bool WalkRow(int j) {
        while (!InColumn1(j) && board_[j - 1] != own_) {
            --j;
            if (board_[j] != opponent_ && board_[j] != opponent_ + kColumnWalked) return true;
        }
        for (;;) {
            if (board_[j] == opponent_) board_[j] = static_cast<std::int16_t>(opponent_ + kRowWalked);
            else if (board_[j] == opponent_ + kColumnWalked) board_[j] = static_cast<std::int16_t>(opponent_ + kBothWalked);
            else return true;
            if (InColumn19(j) || board_[j + 1] == own_) return false;
            ++j;
        }
    }

    bool WalkColumn(int j) {
        while (!InRow1(j) && board_[j - 19] != own_) {
            j -= 19;
            if (board_[j] != opponent_ && board_[j] != opponent_ + kRowWalked) return true;
        }
        for (;;) {
            if (board_[j] == opponent_) board_[j] = static_cast<std::int16_t>(opponent_ + kColumnWalked);
            else if (board_[j] == opponent_ + kRowWalked) board_[j] = static_cast<std::int16_t>(opponent_ + kBothWalked);
            else return true;
            if (InRow19(j) || board_[j + 19] == own_) return false;
            j += 19;
        }
    }

    // Walks every half-walked stone until a liberty is met (true) or none is left (false).
    bool RescanMarks() {
        for (;;) {
            int next = 0;
            for (int p = 1; p <= kPoints && next == 0; ++p)
                if (board_[p] == opponent_ + kColumnWalked || board_[p] == opponent_ + kRowWalked) next = p;
            if (next == 0) return false;
            const bool liberty = board_[next] == opponent_ + kColumnWalked ? WalkRow(next) : WalkColumn(next);
            if (liberty) return true;
        }
    }

    void ClearGroupMarks() {
        for (int p = 1; p <= kPoints; ++p)
            if (board_[p] >= opponent_ && board_[p] <= opponent_ + 9) board_[p] = static_cast<std::int16_t>(opponent_);
    }

    int opponent() const { return opponent_; }

private:
    std::array<std::int16_t, kPoints + 1>& board_;
    const int own_;
    const int opponent_;
};

}  // namespace

void FindCaptures(Game& game, Platform& platform, int p, Side mover) {
    GroupSearch search(game, mover);
    struct Probe {
        bool (*offBoard)(int);
        int step;
        bool alongColumn;
    };
    static constexpr Probe kProbes[4] = {
        {InRow1, -19, true}, {InRow19, 19, true}, {InColumn1, -1, false}, {InColumn19, 1, false}};
    for (const Probe& probe : kProbes) {
        if (probe.offBoard(p)) continue;
        const int neighbour = p + probe.step;
        if (game.Board[neighbour] != search.opponent()) continue;
        const bool liberty = (probe.alongColumn ? search.WalkColumn(neighbour) : search.WalkRow(neighbour)) ||
                             search.RescanMarks();
        if (liberty)
            search.ClearGroupMarks();
        else
            RemoveMarkedStones(game, platform, Opponent(mover));
    }
}

void RemoveMarkedStones(Game& game, Platform& platform, Side colour) {
    const int marked = code::StoneOf(colour) + kBothWalked;
    for (int j = 1; j <= kPoints; ++j) {
        if (game.Board[j] != marked) continue;
        ++game.Captured[colour];
        game.LastRemovedPoint = j;
        AppendEntry(game, static_cast<float>(j));
        const Cell cell = CellOrigin(j);
        game.LastRemovedCell = cell;
        platform.Pause(15000);
        platform.PutImageXor(cell.x, cell.y, StoneImage(game, colour));
        game.Board[j] = static_cast<std::int16_t>(game.RemovedStoneCode);
        platform.PlayTone(80, 1);
        EmptyPointDrawing(platform, cell);
        ShowCaptured(game, platform, colour);
    }
}

void ClearEmptiedMarks(Game& game) {
    for (int p = 1; p <= kPoints; ++p)
        if (game.Board[p] == code::kEmptied) game.Board[p] = code::kEmpty;
}

}  // namespace kalmiro
