// "C": the opponent's last placement undone with everything it changed, and the turn given
// back to the player who made it.

#include "game/screen.h"
#include "play/play.h"

namespace kalmiro {

namespace {
// A stone of `side` put back on its point.
void RestoreStone(Game& game, Platform& platform, int p, Side side) {
    const Cell cell = CellOrigin(p);
    platform.FillBox(cell.x, cell.y, cell.x + 8, cell.y + 8, 0);
    platform.PutImageXor(cell.x, cell.y, StoneImage(game, side));
    game.Board[p] = static_cast<std::int16_t>(code::StoneOf(side));
    --game.Captured[side];
    ShowCaptured(game, platform, side);
}
}  // namespace

Procedure TakeBack(Game& game, Platform& platform, Side canceller) {
    EnterScene(game, canceller == kBlack ? Scene::BlackTakeBack : Scene::WhiteTakeBack);
    const Side mover = Opponent(canceller);
    const PlayerPlaces& places = kPlaces[canceller];
    platform.SetTextPosition(1, 14);
    platform.WriteBlanks(10);
    WriteAt(platform, kMarkerRow, kPlaces[kBlack].markerColumn, canceller == kBlack ? "    " : "WAIT");
    WriteAt(platform, kMarkerRow, kPlaces[kWhite].markerColumn, canceller == kBlack ? "WAIT" : "    ");
    --game.MoveCount;
    game.CancelBlocked = 1;

    // The canceller's clock goes back to where this turn began: the turn is not charged.
    game.PlayerClock[canceller] =
        game.OvertimeAtTurnStart[canceller] == 1 ? kZeroClock : game.ClockAtLastMove[canceller];
    ShowClock(game, platform, canceller);
    if (game.OvertimeFlag[canceller] == 1 && game.OvertimeAtTurnStart[canceller] == 0) {
        WriteAt(platform, 23, places.clockColumn, "       ");
        WriteAt(platform, 24, places.clockColumn, "       ");
        game.OvertimeFlag[canceller] = 0;
    }

    told::TakenBack what{canceller, game.LastMovePoint, {}, 0};
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    game.CursorX = game.LastMoveCell.x;
    game.CursorY = game.LastMoveCell.y;
    game.Board[game.LastMovePoint] = code::kEmpty;
    platform.PutImageXor(game.CursorX, game.CursorY, StoneImage(game, mover));
    platform.PutImageXor(game.CursorX, game.CursorY, game.LastMoveTile);

    if (game.KoPoint != 0) {
        // The move took one stone in ko shape: that stone comes back and the ban goes.
        --game.MoveCount;
        const int ko = game.KoPoint;
        game.KoPoint = 0;
        RestoreStone(game, platform, ko, canceller);
        what.restored.push_back(ko);
    }
    if (game.LiftedKoPoint != 0) {
        game.KoPoint = game.LiftedKoPoint;
        game.KoCell = game.LiftedKoCell;
        game.Board[game.KoPoint] = code::kKo;
        platform.PutImageXor(game.KoCell.x, game.KoCell.y, game.CrossImage);
        what.koRestored = game.KoPoint;
    }
    for (int p = 1; p <= kPoints; ++p) {
        if (game.Board[p] != code::kEmptied) continue;
        --game.MoveCount;
        RestoreStone(game, platform, p, canceller);
        what.restored.push_back(p);
    }

    game.PlayerClock[mover] = game.ClockAtLastMove[mover];
    ShowClock(game, platform, mover);
    Tell(game, what);
    return TurnOf(mover);
}

}  // namespace kalmiro
