// A click as the keys it stands for, in every kind of scene, on the board and off it, on the
// cursor's own point and away from it: what the page's taps do, in the game's one key poll.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "game/click.h"

namespace kalmiro::test {
namespace {

constexpr int P(int row, int column) { return PointAt(row, column); }

struct Pixel {
    int x, y;
};
// The crossing of a point, as the board draws it.
Pixel On(int point) {
    const Cell cell = CellOrigin(point);
    return {cell.x + 4, cell.y + 4};
}
// A pixel at the left of text row `row`, where no board is.
Pixel Row(int row) { return {4, 8 * row - 4}; }

struct Case {
    const char* name;
    Scene scene;
    int cursor;
    // Clicks, a round at a time; after each round the steering presses its keys until it has
    // none (the cursor moved by each, as the game moves it).
    std::vector<std::vector<Pixel>> rounds;
    // The keys of each round, the click's own first, rounds parted by "|".
    std::string keys;
};

std::string Played(const Case& c) {
    Game game;
    game.Scene = c.scene;
    const Cell at = CellOrigin(c.cursor);
    game.CursorX = at.x;
    game.CursorY = at.y;
    const Side side = c.scene == Scene::WhiteTurn || c.scene == Scene::WhiteCounting ? kWhite : kBlack;
    std::string keys;
    for (std::size_t round = 0; round < c.rounds.size(); ++round) {
        if (round > 0) keys += "|";
        for (const Pixel& click : c.rounds[round]) keys += ClickKey(game, click.x, click.y);
        for (int step = 0; step < 40; ++step) {
            const Key key = SteeringKey(game);
            if (key.empty()) break;
            keys += key;
            StepCursor(game.CursorX, game.CursorY, side, key);
        }
    }
    return keys;
}

TEST(Click, IsTheKeysATapPresses) {
    const int centre = P(10, 10);
    const Case cases[] = {
        // The menu: a line is its key, a row above or below it too; elsewhere nothing.
        {"menu line 1", Scene::MainMenu, centre, {{Row(15)}}, "1"},
        {"menu under line 1", Scene::MainMenu, centre, {{Row(16)}}, "1"},
        {"menu above line 1", Scene::MainMenu, centre, {{Row(14)}}, "1"},
        {"menu line 2", Scene::MainMenu, centre, {{Row(17)}}, "2"},
        {"menu under line 2", Scene::MainMenu, centre, {{Row(18)}}, "2"},
        {"menu line 3", Scene::MainMenu, centre, {{Row(19)}}, "3"},
        {"menu line 4", Scene::MainMenu, centre, {{{300, 8 * 21 - 1}}}, "4"},
        {"menu under line 4", Scene::MainMenu, centre, {{Row(22)}}, "4"},
        {"menu title", Scene::MainMenu, centre, {{Row(2), Row(12), Row(23)}}, ""},
        // Where any key will do, a click anywhere is one.
        {"any key to the menu", Scene::MenuReturn, centre, {{Row(1)}}, " "},
        {"any key after a failure", Scene::FileFailure, centre, {{On(P(1, 1))}}, " "},
        // A turn: Black steers with W A S Z, White with its keypad, across first, then down,
        // the shortest way round the edges; a second click on the point puts the stone.
        {"black steers", Scene::BlackTurn, centre, {{On(P(12, 8))}}, "AAZZ"},
        {"black steers round", Scene::BlackTurn, P(10, 1), {{On(P(10, 19))}}, "A"},
        {"white steers", Scene::WhiteTurn, centre, {{On(P(8, 11))}}, "688"},
        {"second click on arrival", Scene::BlackTurn, centre, {{On(P(10, 12))}, {On(P(10, 12))}}, "SS| "},
        {"second click on the way", Scene::WhiteTurn, centre, {{On(P(11, 10)), On(P(11, 10))}}, "2 "},
        {"another point instead", Scene::BlackTurn, centre, {{On(P(10, 12)), On(P(9, 10))}}, "W"},
        // The cursor's own point: a first click only marks it, a second puts the stone.
        {"cursor's point once", Scene::BlackTurn, centre, {{On(centre)}}, ""},
        {"cursor's point twice", Scene::BlackTurn, centre, {{On(centre)}, {On(centre)}}, "| "},
        {"a stone, then the cursor's point", Scene::BlackTurn, centre,
         {{On(P(10, 11)), On(P(10, 11))}, {On(P(10, 11))}}, "S |"},
        // A pixel half way between crossings goes to the lower right one.
        {"between crossings", Scene::BlackTurn, centre, {{{On(centre).x + 5, On(centre).y + 5}}}, "SZ"},
        // The counting steers the claimant as the turn does.
        {"black claims", Scene::BlackCounting, centre, {{On(P(10, 9))}, {On(P(10, 9))}}, "A| "},
        {"white claims", Scene::WhiteCounting, centre, {{On(P(10, 11)), On(P(10, 11))}}, "6 "},
        // Off the board, and where the game asks no board key, nothing.
        {"off the board", Scene::BlackTurn, centre, {{Row(1), {10, 100}, {310, 100}}}, ""},
        {"a name typed", Scene::BlackNameEntry, centre, {{On(P(1, 1)), On(P(1, 1))}}, ""},
        {"the time limit typed", Scene::TimeLimitEntry, centre, {{On(P(1, 1))}}, ""},
        {"a file name typed", Scene::SaveRecord, centre, {{On(P(1, 1))}}, ""},
        {"the end's question", Scene::EndOfGameDialogue, centre, {{On(P(1, 1)), On(P(1, 1))}}, ""},
        {"the save question", Scene::SavePrompt, centre, {{On(P(1, 1))}}, ""},
        {"a replay", Scene::Replay, centre, {{On(P(1, 1))}}, ""},
        {"the quit question", Scene::QuitQuestion, centre, {{On(P(1, 1))}}, ""},
        {"a take-back", Scene::BlackTakeBack, centre, {{On(P(1, 1))}}, ""},
        {"a loss on time", Scene::LoseOnTime, centre, {{On(P(1, 1))}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Played(c), c.keys) << c.name;
}

TEST(Click, SteeringEndsWithItsScene) {
    Game game;
    game.Scene = Scene::BlackTurn;
    const Pixel far = On(P(1, 1));
    ClickKey(game, far.x, far.y);
    ClickKey(game, far.x, far.y);
    // White's turn came first (a key typed meanwhile put a stone): Black's steering is gone, and
    // the click's stone is not White's.
    game.Scene = Scene::WhiteTurn;
    EXPECT_EQ(SteeringKey(game), "");
    game.Scene = Scene::BlackTurn;
    EXPECT_EQ(SteeringKey(game), "");
}

}  // namespace
}  // namespace kalmiro::test
