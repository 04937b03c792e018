#pragma once
// The dispatch of the procedures: it stands above the rooms that define them (shell/, play/,
// end/, record/), so each of those links on what lies below it alone.

#include "game/flow.h"

namespace kalmiro {

// Start-up: opens the screen, then runs MainMenu and whatever follows until the program ends.
// A backend ends a run early by throwing StopRun.
void RunGame(Game& game, Platform& platform);
// Runs procedures from `first` until ExitProgram.
void RunFrom(Procedure first, Game& game, Platform& platform);

}  // namespace kalmiro
