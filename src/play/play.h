#pragma once
// What the turn loop, the clocks and the take-back share.

#include <optional>

#include "game/flow.h"

namespace kalmiro {

// The turn of `side`; a take-back by `canceller` of the other side's last stone; a lost overtime.
Procedure Turn(Game& game, Platform& platform, Side side);
Procedure TakeBack(Game& game, Platform& platform, Side canceller);
Procedure LoseOnTime(Game& game, Platform& platform, Side loser);

// Where each player's things stand on the game screen.
struct PlayerPlaces {
    int markerColumn;     // "PUT " / "WAIT" on row 4
    int clockColumn;      // the clock on row 21, the overtime notes on rows 23 and 24
    const char* timeOverSecondLine;
};

constexpr PlayerPlaces kPlaces[2] = {
    {3, 1, "  Over!!"},
    {35, 33, " Over!!"},
};

constexpr int kMarkerRow = 4;
constexpr int kClockRow = 21;

// The clock part of every pass of the turn loop for the player to move: the display, the
// start of overtime and its minute. Returns LoseOnTime when the minute has run out.
std::optional<Procedure> ClockStep(Game& game, Platform& platform, Side side);

// The clocks at a placement: the clock kept for a take-back, and the overtime minute restarted.
void ClockAtPlacement(Game& game, Platform& platform, Side side);

void ShowClock(const Game& game, Platform& platform, Side side);

}  // namespace kalmiro
