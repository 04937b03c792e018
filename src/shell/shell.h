#pragma once
// The program's shell: the main menu and the set-up of a new game.

#include "game/flow.h"

namespace kalmiro {

Procedure MainMenu(Game& game, Platform& platform);
Procedure NewGameSetup(Game& game, Platform& platform, bool handicap);

}  // namespace kalmiro
