// Clicks played through the whole game, as the window and the driver's "click X Y" give them:
// the stones they put are the ones the same player's keys put, and they answer only where the
// game asks for a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "headless/session.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

constexpr int P(int row, int column) { return PointAt(row, column); }

std::string ClickOn(int point) {
    const Cell cell = CellOrigin(point);
    return "click " + std::to_string(cell.x + 4) + " " + std::to_string(cell.y + 4) + "\n";
}

// A capture in the corner, a stone on the cursor's first point, and White's stones steered the
// long way round the edge.
const std::vector<int> kStones = {P(10, 10), P(1, 2), P(2, 1), P(19, 19), P(1, 3), P(2, 2), P(2, 3), P(1, 1)};

TEST(Clicks, PutTheStonesThePlayersKeysPut) {
    std::string clicked = "click 100 116\nline \"KIM\"\nline \"LEE\"\nline \"00:30:00\"\n";
    // Two clicks on a point: the first steers there, the second puts the stone.
    for (int point : kStones) clicked += ClickOn(point) + ClickOn(point);
    const auto byClicks = Play(clicked);
    const auto byKeys = Play(EvenGame("KIM", "LEE", "00:30:00") + MovesScript(kStones));
    EXPECT_EQ(byClicks->game.Scene, Scene::BlackTurn);
    EXPECT_EQ(byClicks->game.MoveCount, byKeys->game.MoveCount);
    EXPECT_EQ(byClicks->game.MoveRecord, byKeys->game.MoveRecord);
    EXPECT_EQ(byClicks->game.Board, byKeys->game.Board);
    EXPECT_EQ(byClicks->game.Captured, byKeys->game.Captured);
    EXPECT_EQ(Cursor(byClicks->game), Cursor(byKeys->game));
    // The pictures but for the clocks' row: the clicks' keys come a poll later each.
    for (int row = 1; row <= Screen::kRows; ++row) {
        if (row == 21) continue;
        EXPECT_EQ(TextRow(byClicks->platform.screen(), row), TextRow(byKeys->platform.screen(), row)) << row;
    }
}

TEST(Clicks, AnswerWhereAnyKeyWillDoAndNowhereTheyAreNotAsked) {
    // The menu's "3", a file that is not there, and the click that is any key: the menu again.
    const auto failed = Play("click 40 148\nline \"nosuch.gib\"\nclick 160 100\n");
    EXPECT_EQ(failed->game.Scene, Scene::MainMenu);
    // A click while a name is typed types nothing; at the end's question it answers nothing:
    // the game goes as it goes without them.
    const std::string centre = ClickOn(P(10, 10));
    const auto clicked = Play("keys 1\n" + centre + "line \"KIM\"\nline \"LEE\"\nline \"00:30:00\"\nkeys ESC\n" + centre + centre);
    const auto unclicked = Play(EvenGame("KIM", "LEE", "00:30:00") + "keys ESC\n");
    EXPECT_EQ(clicked->game.Name[kBlack], "KIM");
    EXPECT_EQ(clicked->game.Scene, Scene::EndOfGameDialogue);
    EXPECT_EQ(clicked->game.MoveRecord, unclicked->game.MoveRecord);
    EXPECT_EQ(clicked->game.Board, unclicked->game.Board);
}

}  // namespace
}  // namespace kalmiro::test
