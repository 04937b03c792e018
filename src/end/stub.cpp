/*
 * Both procedures leave the game untouched and return the main menu.
 */
#include "game/flow.h"
namespace kalmiro {
Procedure EndOfGameDialogue(Game&, Platform&) { return Procedure::MainMenu; }
Procedure Counting(Game&, Platform&) { return Procedure::MainMenu; }
}
