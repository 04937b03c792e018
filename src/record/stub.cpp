/*
 * Gives the four record procedures bodies that ignore their arguments and just return the main
 * menu.
 */
#include "game/flow.h"
namespace kalmiro {
Procedure SavePrompt(Game&, Platform&) { return Procedure::MainMenu; }
Procedure SaveRecord(Game&, Platform&) { return Procedure::MainMenu; }
Procedure MenuReturn(Game&, Platform&) { return Procedure::MainMenu; }
Procedure LoadAndReplay(Game&, Platform&) { return Procedure::MainMenu; }
}
