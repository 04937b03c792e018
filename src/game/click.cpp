#include "game/click.h"

#include <optional>

#include "board/board.h"
#include "game/seat.h"

namespace kalmiro {
namespace {

// The side whose keys move the cursor in `scene`, none where a click steers no one.
std::optional<Side> SteeringSide(Scene scene) {
    if (scene == Scene::BlackTurn || scene == Scene::BlackCounting) return kBlack;
    if (scene == Scene::WhiteTurn || scene == Scene::WhiteCounting) return kWhite;
    return std::nullopt;
}

int CursorPoint(const Game& game) { return BoardIndex(game.CursorX, game.CursorY); }

// The menu line at pixel row y, by its key: a line takes a click a row above or below it too,
// the menu leaving a row between its lines.
Key MenuKeyAt(int y) {
    const int row = y / 8 + 1;
    for (int tried : {row, row - 1, row + 1})
        for (const MenuLine& line : kMenuLines)
            if (line.row == tried) return Key(1, line.key);
    return "";
}

}  // namespace

Key ClickKey(Game& game, int x, int y) {
    // Where any key will do, a click is one.
    if (WhoAnswers(game).answer == Answer::AnyKey) return " ";
    if (game.Scene == Scene::MainMenu) return MenuKeyAt(y);
    const int point = PointNearest(x, y);
    if (!SteeringSide(game.Scene) || point == 0) return "";
    ClickSteering& steering = game.Steering;
    if (steering.target == point && steering.scene == game.Scene) {
        steering.place = true;
    } else {
        // A second click on the point the cursor stands on puts a stone there; a first steers
        // there.
        steering.target = point;
        steering.scene = game.Scene;
        steering.place = steering.lastClicked == point && CursorPoint(game) == point;
    }
    steering.lastClicked = point;
    return "";
}

Key SteeringKey(Game& game) {
    ClickSteering& steering = game.Steering;
    if (steering.target == 0) return "";
    const std::optional<Side> side = SteeringSide(game.Scene);
    if (steering.scene != game.Scene || !side) {
        steering.target = 0;  // the turn is over: what was asked of it is gone too
        return "";
    }
    const std::vector<Key> keys = CursorKeysToward(*side, CursorPoint(game), steering.target);
    if (!keys.empty()) return keys.front();
    const bool place = steering.place;
    steering.target = 0;
    steering.place = false;
    if (!place) return "";
    steering.lastClicked = 0;
    return " ";
}

}  // namespace kalmiro
