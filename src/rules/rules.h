#pragma once
// The rules on the board alone: which stones a move takes off, and when a capture is a ko.
// Nothing here is shown or sounded; play, counting and the SGF converter show or record what
// these find.

#include <vector>

#include "board/types.h"

namespace kalmiro {

// The stones `mover`'s stone at P takes off: every opponent group that touches P and has no
// liberty, the groups in the order the probes up, down, left, right reach them, each group
// in ascending point order. Their points are left with `removedCode`.
std::vector<int> FindCaptures(BoardCodes& board, int p, Side mover, int removedCode);

// Every stone of `colour` carrying its both-walked mark (24 white, 14 black), in ascending
// order, its point given `removedCode`: the stones a finished walk takes off. Shared by the
// capture search and the counting of houses.
std::vector<int> TakeMarkedStones(BoardCodes& board, Side colour, int removedCode);

// Every code-7 point back to 0: those stones can no longer be put back.
void ClearEmptiedMarks(BoardCodes& board);

// After `mover`'s stone at P took the single stone at `taken`: true when that is a ko, every
// on-board neighbour of P being the taken point or an opponent stone, so that the opponent's
// next move may not retake at once.
bool IsKo(const BoardCodes& board, int p, int taken, Side mover);

}  // namespace kalmiro
