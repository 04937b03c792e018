#pragma once
// The position the rules keep between moves: every point's code, the point a ko bans, and the
// code-7 marks of the stones the last move took. Play, the SGF converter, the engine and the
// record reader all stand on this one; nothing here is shown or sounded.

#include <array>
#include <functional>
#include <vector>

#include "board/types.h"

namespace kalmiro {

// What one move did, for whoever shows or records it.
struct MoveResult {
    std::vector<int> taken;  // the stones taken off, in the order play removes and records them
    int liftedKo = 0;        // the ban of the opponent's last move, honoured and lifted; 0 if none
    bool ko = false;         // one stone taken in ko shape: KoPoint now bans its retaking
};

struct Position {
    BoardCodes Board{};
    int KoPoint = 0;

    // A stone may go here: the point is empty, or emptied by the last move's captures.
    bool Free(int p) const { return Board[p] == code::kEmpty || Board[p] == code::kEmptied; }
    bool Occupied(int p) const { return Board[p] == code::kBlack || Board[p] == code::kWhite; }

    // `side`'s stone at P as the turn loop plays it, on a point the caller has found Free: the
    // last move's code-7 marks cleared, the stone put, the opponent's groups without a liberty
    // taken off (left code 7), the last ban lifted, a new one set when the move took a single
    // stone in ko shape. A group left without a liberty of its own stays, as the game lets it.
    // `whileTaken`, when given, sees the taken stones while they are off the board and the last
    // ban still stands: the moment play shows them going.
    MoveResult Play(int p, Side side, const std::function<void(const std::vector<int>&)>& whileTaken = {});

    // Lifts the ban: its point empty again, KoPoint 0. Only while a ban exists.
    void LiftKo();

    // A stone put without the rules taking anything: a handicap stone, or a record's placement
    // as the replay draws it.
    void Put(int p, Side side) { Board[p] = static_cast<std::int16_t>(code::StoneOf(side)); }

    // True when the stones joined to P have a point beside them that holds no stone.
    bool HasLiberty(int p) const;

    // The on-board neighbours of P, up, down, left, right; 0 for a side off the board.
    static std::array<int, 4> Neighbours(int p);
};

}  // namespace kalmiro
