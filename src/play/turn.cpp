// The turn loop: one procedure for both players, driven by their keys and places.

#include "game/screen.h"
#include "game/seat.h"
#include "play/play.h"
#include "record/entry.h"

namespace kalmiro {

namespace {

// Space pressed: true when the stone was placed, false when the point was refused.
bool PlaceStone(Game& game, Platform& platform, Side side) {
    const Side other = Opponent(side);
    WriteAt(platform, kMarkerRow, kPlaces[side].markerColumn, "    ");
    WriteAt(platform, kMarkerRow, kPlaces[other].markerColumn, "WAIT");
    const int p = BoardIndex(game.CursorX, game.CursorY);
    if (!game.Free(p)) {
        Tell(game, told::MoveRefused{side, p, game.Board[p] == code::kKo ? told::Refusal::Ko : told::Refusal::Occupied});
        platform.Beep();
        WriteAt(platform, kMarkerRow, kPlaces[other].markerColumn, "    ");
        WriteAt(platform, kMarkerRow, kPlaces[side].markerColumn, "PUT ");
        return false;
    }
    const Cell cell{game.CursorX, game.CursorY};
    // The tile is captured with the cursor image still on it. TakeBack XORs the stone off and this
    // tile on, which brings back both the point and the cursor.
    game.LastMoveTile = platform.CaptureImage(cell.x, cell.y, cell.x + 8, cell.y + 8);
    // XORing the tile with itself blanks the cell, so stone and cursor are drawn on a clear
    // ground.
    platform.PutImageXor(cell.x, cell.y, game.LastMoveTile);
    platform.PutImageXor(cell.x, cell.y, StoneImage(game, side));
    platform.PutImageXor(cell.x, cell.y, game.CursorImage);
    game.LastMovePoint = p;
    // Point 181 is written as 181.1 for black and 181.2 for white. It goes in before PlayMove,
    // since the record's reader takes whole numbers after a placement as its captures.
    AppendEntry(game, PlacementEntry(p, side));
    game.LastMoveCell = cell;
    game.CancelBlocked = 0;
    WriteAt(platform, 1, 14, "Cancel:[C]");
    ClockAtPlacement(game, platform, side);
    // The stone goes on the board with what it takes.
    const MoveResult move = PlayMove(game, platform, p, side);
    Tell(game, told::StonePlaced{side, p, move.taken, move.liftedKo, move.ko ? game.KoPoint : 0});
    // Keys typed while the move was drawn are dropped, so they do not act in the opponent's turn.
    platform.FlushKeys();
    return true;
}

}  // namespace

Procedure Turn(Game& game, Platform& platform, Side side) {
    EnterScene(game, side == kBlack ? Scene::BlackTurn : Scene::WhiteTurn);
    platform.PlayNotes("L32BP32Bp32b");
    WriteAt(platform, kMarkerRow, kPlaces[side].markerColumn, "PUT ");
    // Set after the notes, so the mover is not charged for them.
    platform.SetClock(game.PlayerClock[side].Seconds());
    // TakeBack compares this with OvertimeFlag to see whether overtime began during the turn. A
    // resumed turn keeps the value it started with.
    if (!game.TurnResumed) game.OvertimeAtTurnStart[side] = game.OvertimeFlag[side];
    game.TurnResumed = false;
    if (game.MoveCount <= game.HandicapCount) {
        // Nobody has moved yet: nothing to take back.
        game.CancelBlocked = 1;
        platform.SetTextPosition(1, 14);
        platform.WriteBlanks(10);
    }
    for (;;) {
        platform.SetKeyLocks(true, true);
        // StepCursor changes the coordinates in place, and MoveCursorImage needs the cell the
        // cursor left.
        const Cell old{game.CursorX, game.CursorY};
        const Key key = PollKey(game, platform);
        if (game.CancelBlocked != 1 && key == "C") return TakeBackIn(side);
        if (StepCursor(game.CursorX, game.CursorY, side, key)) {
            MoveCursorImage(game, platform, old);
            Tell(game, told::CursorMoved{side, BoardIndex(game.CursorX, game.CursorY)});
        } else if (key == " ") {
            if (PlaceStone(game, platform, side)) return TurnOf(Opponent(side));
        } else if (!key.empty() && key[0] == keys::kEscape) {
            Tell(game, told::PlayEnded{side});
            return Procedure::EndOfGameDialogue;
        }
        // Passes without a key and refused placements come here too, so the clock keeps running
        // while the player thinks.
        if (auto lost = ClockStep(game, platform, side)) return *lost;
    }
}

}  // namespace kalmiro
