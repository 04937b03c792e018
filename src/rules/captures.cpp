// The search for captured groups, by whole rows and columns with walk marks, and the stones it
// takes off. The same taking off serves the counting of houses.

#include "rules/rules.h"

namespace kalmiro {

namespace {

using code::kBothWalked;
using code::kColumnWalked;
using code::kRowWalked;

// Finds out whether an opponent group has a liberty by marking whole runs of its stones, by row
// and by column, on the board itself. A stone walked one way still needs the other walk; one
// walked both ways is finished. Marks stay on the board between calls, so each search must end
// with them cleared or the group taken off.
class GroupSearch {
public:
    GroupSearch(BoardCodes& board, Side mover)
        : board_(board), own_(code::StoneOf(mover)), opponent_(code::StoneOf(Opponent(mover))) {}

    // True when the walk met a liberty.
    bool WalkRow(int j) {
        // Back to the left end of the run first. With opponent stones on 5, 6 and 7 and own stones
        // on 4 and 8, a walk from 6 backs to 5, then marks 5 to 7 and returns false; were 8 empty,
        // it would return true there.
        while (!InColumn1(j) && board_[j - 1] != own_) {
            --j;
            if (board_[j] != opponent_ && board_[j] != opponent_ + kColumnWalked) return true;
        }
        // Marks the run from end to end, so no later walk starts on this row run again.
        for (;;) {
            if (board_[j] == opponent_) board_[j] = static_cast<std::int16_t>(opponent_ + kRowWalked);
            else if (board_[j] == opponent_ + kColumnWalked) board_[j] = static_cast<std::int16_t>(opponent_ + kBothWalked);
            else return true;
            if (InColumn19(j) || board_[j + 1] == own_) return false;
            ++j;
        }
    }

    bool WalkColumn(int j) {
        // The same walk along a column, where neighbours lie 19 apart.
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
            // No half-walked stone is left, so every stone joined to the group has been walked
            // both ways without meeting a liberty.
            if (next == 0) return false;
            // A stone gets the walk it still lacks, which may half-mark new stones for the next
            // round.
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
    BoardCodes& board_;
    const int own_;
    const int opponent_;
};

}  // namespace

std::vector<int> FindCaptures(BoardCodes& board, int p, Side mover, int removedCode) {
    GroupSearch search(board, mover);
    struct Probe {
        bool (*offBoard)(int);
        int step;
        bool alongColumn;
    };
    static constexpr Probe kProbes[4] = {
        {InRow1, -19, true}, {InRow19, 19, true}, {InColumn1, -1, false}, {InColumn19, 1, false}};
    std::vector<int> taken;
    for (const Probe& probe : kProbes) {
        if (probe.offBoard(p)) continue;
        const int neighbour = p + probe.step;
        // A group already taken off by an earlier probe no longer shows the opponent's code, so it
        // is not counted twice.
        if (board[neighbour] != search.opponent()) continue;
        const bool liberty = (probe.alongColumn ? search.WalkColumn(neighbour) : search.WalkRow(neighbour)) ||
                             search.RescanMarks();
        if (liberty) {
            // Marks left behind would hide this group from later probes and let its both-walked
            // stones be taken off with another group.
            search.ClearGroupMarks();
        } else {
            // Taken off before the next probe, which therefore sees the group gone.
            const std::vector<int> group = TakeMarkedStones(board, Opponent(mover), removedCode);
            taken.insert(taken.end(), group.begin(), group.end());
        }
    }
    return taken;
}

std::vector<int> TakeMarkedStones(BoardCodes& board, Side colour, int removedCode) {
    const int marked = code::StoneOf(colour) + kBothWalked;
    std::vector<int> taken;
    for (int j = 1; j <= kPoints; ++j) {
        if (board[j] != marked) continue;
        board[j] = static_cast<std::int16_t>(removedCode);
        taken.push_back(j);
    }
    return taken;
}

void ClearEmptiedMarks(BoardCodes& board) {
    // Other codes, the ko ban's included, are left alone.
    for (int p = 1; p <= kPoints; ++p)
        if (board[p] == code::kEmptied) board[p] = code::kEmpty;
}

}  // namespace kalmiro
