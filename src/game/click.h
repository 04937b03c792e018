#pragma once
// A click on the screen as the keys it stands for, as a tap on the page is: where any key will
// do it is one, at the menu a line is its key, in a turn or the counting it steers the player
// to move to the point clicked, one key of that player's own a poll, and a second click on the
// point puts the stone there (claims it, in the counting). Anywhere else it does nothing.

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// The menu's lines: where the menu writes each, and its key.
struct MenuLine {
    int row;
    int column;
    const char* text;
    char key;
};
inline constexpr MenuLine kMenuLines[] = {
    {15, 10, "* KALMIRO Dugi............1", '1'},
    {17, 14, "(JEOP KALMIRO)........2", '2'},
    {19, 10, "* Load GIBO (Bock Gi).....3", '3'},
    {21, 10, "* Exit to System..........4", '4'},
};

// The key a click at screen pixel (x, y) is at once, "" for none; a click on the board in a
// turn or the counting only says where the steering goes (game.Steering).
Key ClickKey(Game& game, int x, int y);

// The key the steering presses now, "" for none: the next step toward the point clicked, the
// stone once the cursor stands there after a second click. A steering whose scene is over ends.
Key SteeringKey(Game& game);

}  // namespace kalmiro
