// The turn loop: the keys of each player, refusals, placements, the markers and the record, and
// a whole game whose screen must match its board after every move.

#include <gtest/gtest.h>

#include "board/board.h"
#include "record/entry.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// The markers of row 4 as "black|white".
std::string Markers(const Screen& screen) {
    const std::string row = TextRow(screen, 4);
    return row.substr(2, 4) + "|" + row.substr(34, 4);
}
std::string MarkersFor(Side toMove) { return toMove == kBlack ? "PUT |    " : "    |PUT "; }

void PutCursor(Table& table, Cell cell) {
    table.platform.PutImageXor(table.game.CursorX, table.game.CursorY, table.game.CursorImage);
    table.game.CursorX = cell.x;
    table.game.CursorY = cell.y;
    table.platform.PutImageXor(cell.x, cell.y, table.game.CursorImage);
}

Image WholeScreen(const Screen& screen) { return screen.Capture(0, 0, Screen::kWidth - 1, Screen::kHeight - 1); }

// ---- Take-back is offered only once someone has moved ---------------------------------------

struct FirstTurnCase {
    const char* name;
    std::string setup;
    Side first;
};

class FirstTurn : public ::testing::TestWithParam<FirstTurnCase> {};

TEST_P(FirstTurn, IgnoresCancelUntilAStoneIsPlaced) {
    const FirstTurnCase& c = GetParam();
    const std::string helpLine = "Put:[Space]  Cancel:[C]  Game-Over:[ESC]";
    const std::string blanked = "Put:[Space]              Game-Over:[ESC]";

    auto start = Play(c.setup + "keys C\n");
    const Game& game = start->game;
    EXPECT_EQ(SceneName(game.Scene), c.first == kBlack ? "BlackTurn" : "WhiteTurn");
    EXPECT_EQ(game.MoveCount, game.HandicapCount);
    EXPECT_EQ(game.CancelBlocked, 1);
    EXPECT_EQ(TextRow(start->platform.screen(), 1), blanked);
    EXPECT_EQ(Markers(start->platform.screen()), MarkersFor(c.first));
    EXPECT_EQ(ScreenMismatches(game, start->platform.screen()), "");

    // The first stone offers the take-back to the other player and hands over the turn.
    auto moved = Play(c.setup + "keys C SPACE\n");
    EXPECT_EQ(SceneName(moved->game.Scene), c.first == kBlack ? "WhiteTurn" : "BlackTurn");
    EXPECT_EQ(moved->game.MoveCount, moved->game.HandicapCount + 1);
    EXPECT_FLOAT_EQ(moved->game.MoveRecord[moved->game.MoveCount], PlacementEntry(181, c.first));
    EXPECT_EQ(moved->game.CancelBlocked, 0);
    EXPECT_EQ(TextRow(moved->platform.screen(), 1), helpLine);
    EXPECT_EQ(Markers(moved->platform.screen()), MarkersFor(Opponent(c.first)));
}

INSTANTIATE_TEST_SUITE_P(Games, FirstTurn,
                         ::testing::Values(FirstTurnCase{"EvenGame", EvenGame(), kBlack},
                                           // Four stones leave the centre free for White's first stone.
                                           FirstTurnCase{"HandicapGame", HandicapGame(4), kWhite}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The shared cursor -----------------------------------------------------------------------

struct WrapCase {
    const char* name;
    Side side;
    const char* key;
    int fromRow, fromColumn;  // one step from the edge: the key is pressed twice
    int toRow, toColumn;
};

class CursorWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(CursorWrap, ComesInAtTheOppositeEdge) {
    const WrapCase& c = GetParam();
    Table table;
    table.Setup(R"(X.
                   .O)");
    PutCursor(table, CellOrigin(PointAt(c.fromRow, c.fromColumn)));
    table.Run(std::string("keys ") + c.key + " " + c.key + "\n", TurnOf(c.side));
    EXPECT_EQ(Cursor(table.game), CellOrigin(PointAt(c.toRow, c.toColumn)));
    EXPECT_EQ(SceneName(table.game.Scene), c.side == kBlack ? "BlackTurn" : "WhiteTurn");
    // One cursor only, and the stones it passed over unchanged.
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CursorWrap,
    ::testing::Values(WrapCase{"BlackUp", kBlack, "W", 2, 1, 19, 1}, WrapCase{"BlackLeft", kBlack, "A", 1, 2, 1, 19},
                      WrapCase{"BlackRight", kBlack, "S", 7, 18, 7, 1}, WrapCase{"BlackDown", kBlack, "Z", 18, 7, 1, 7},
                      WrapCase{"WhiteUp", kWhite, "8", 2, 2, 19, 2}, WrapCase{"WhiteLeft", kWhite, "4", 2, 2, 2, 19},
                      WrapCase{"WhiteRight", kWhite, "6", 19, 18, 19, 1},
                      WrapCase{"WhiteDown", kWhite, "2", 18, 19, 1, 19},
                      // The keypad gives White's digits: the turn forces Num Lock on.
                      WrapCase{"WhiteKeypadUp", kWhite, "KP8", 2, 2, 19, 2},
                      WrapCase{"WhiteKeypadLeft", kWhite, "KP4", 2, 2, 2, 19},
                      WrapCase{"WhiteKeypadRight", kWhite, "KP6", 19, 18, 19, 1},
                      WrapCase{"WhiteKeypadDown", kWhite, "KP2", 18, 19, 1, 19}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeadKeysCase {
    const char* name;
    std::vector<int> moves;  // Black first; the player to move then presses the keys
};

class DeadKeys : public ::testing::TestWithParam<DeadKeysCase> {};

TEST_P(DeadKeys, SmallLettersAndExtendedKeysDoNothing) {
    // Under the forced Caps Lock a small letter comes from Shift; arrows are two-character codes.
    const std::string before = EvenGame() + MovesScript(GetParam().moves);
    auto quiet = Play(before);
    auto pressed = Play(before + "keys w a s z c UP DOWN LEFT RIGHT HOME F1 TAB ENTER\n");
    EXPECT_EQ(SceneName(pressed->game.Scene), SceneName(quiet->game.Scene));
    EXPECT_EQ(pressed->game.Board, quiet->game.Board);
    EXPECT_EQ(pressed->game.MoveCount, quiet->game.MoveCount);
    EXPECT_EQ(Cursor(pressed->game), Cursor(quiet->game));
    EXPECT_EQ(Beeps(pressed->platform), Beeps(quiet->platform));
    EXPECT_TRUE(WholeScreen(pressed->platform.screen()) == WholeScreen(quiet->platform.screen()))
        << "the screen changed";
}

INSTANTIATE_TEST_SUITE_P(Turns, DeadKeys,
                         ::testing::Values(DeadKeysCase{"BlackTurn", {181, 182}}, DeadKeysCase{"WhiteTurn", {181}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Space -----------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    Side side;
    int row, column;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, BeepsOnceAndTheTurnGoesOn) {
    const RefusalCase& c = GetParam();
    constexpr const char* kPosition = R"(XO7
                                         .K.)";
    Table table;
    table.Setup(kPosition);
    const Side other = Opponent(c.side);
    const int refused = PointAt(c.row, c.column);
    table.Run(MoveKeys(Cursor(table.game), refused, c.side), TurnOf(c.side));
    EXPECT_EQ(SceneName(table.game.Scene), c.side == kBlack ? "BlackTurn" : "WhiteTurn");
    EXPECT_EQ(Beeps(table.platform), 1) << table.platform.SoundLogText();
    EXPECT_EQ(table.game.MoveCount, 0);
    EXPECT_EQ(Diagram(table.game, kPosition), "XO7\n.K.\n");
    EXPECT_EQ(Markers(table.platform.screen()), MarkersFor(c.side));
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");

    // Still the same player's turn: the point just emptied by a capture takes a stone.
    const int emptied = PointAt(1, 3);
    table.Run(MoveKeys(Cursor(table.game), emptied, c.side), TurnOf(c.side));
    EXPECT_EQ(SceneName(table.game.Scene), other == kBlack ? "BlackTurn" : "WhiteTurn");
    EXPECT_EQ(table.game.Board[emptied], code::StoneOf(c.side));
    EXPECT_EQ(Record(table.game), std::vector<float>{PlacementEntry(emptied, c.side)});
    EXPECT_EQ(Beeps(table.platform), 1);
    EXPECT_EQ(Markers(table.platform.screen()), MarkersFor(other));
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

INSTANTIATE_TEST_SUITE_P(Points, Refusal,
                         ::testing::Values(RefusalCase{"BlackOnBlack", kBlack, 1, 1},
                                           RefusalCase{"BlackOnWhite", kBlack, 1, 2},
                                           RefusalCase{"BlackOnKoPoint", kBlack, 2, 2},
                                           RefusalCase{"WhiteOnBlack", kWhite, 1, 1},
                                           RefusalCase{"WhiteOnWhite", kWhite, 1, 2},
                                           RefusalCase{"WhiteOnKoPoint", kWhite, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Placement, DropsKeysTypedWhileTheCapturesAreRemoved) {
    Table table;
    table.Setup(R"(XOOOX
                   .XX..)");
    const int p = PointAt(2, 4);
    PutCursor(table, CellOrigin(p));
    // White's keys, typed while Black's stone takes three: a cursor step and a take-back.
    table.Run("ahead SPACE 2 2 C\n", Procedure::BlackTurn);
    EXPECT_EQ(SceneName(table.game.Scene), "WhiteTurn");
    EXPECT_EQ(table.game.Captured[kWhite], 3);
    EXPECT_EQ(table.game.MoveCount, 4);
    EXPECT_EQ(Cursor(table.game), CellOrigin(p));
    EXPECT_EQ(table.game.CancelBlocked, 0);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

TEST(Placement, SetsNoBanAfterTakingTwoStonesEvenInKoShape) {
    Table table;
    // Black's stone at row 2, column 3 takes the two white stones at its left and then stands
    // alone among white stones, next to the last one taken: the shape of a ko but for the count.
    table.Setup(R"(XXO.
                   OO.O
                   XXO.)");
    table.Run(MovesScript({PointAt(2, 3)}), Procedure::BlackTurn);
    EXPECT_EQ(table.game.Captured[kWhite], 2);
    EXPECT_EQ(table.game.KoPoint, 0);
    EXPECT_EQ(Diagram(table.game, 3, 4), "XXO.\n77XO\nXXO.\n");
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen()), "");
}

// ---- A whole game ------------------------------------------------------------------------------

struct Step {
    Side side;
    int row, column;
    std::vector<int> taken;  // points removed, in the order recorded
    int koAfter = 0;         // the ban standing after the move
    bool refused = false;
};

constexpr Side B = kBlack, W = kWhite;
constexpr int P(int row, int column) { return PointAt(row, column); }

// Captures in the corner, on the edge, of a group over a star point, by each colour, a stone
// placed where one was just taken, and a ko fight at the centre star point with both
// recaptures refused.
const std::vector<Step> kGame = {
    {B, 1, 2, {}},        {W, 1, 1, {}},  {B, 2, 1, {P(1, 1)}},            // corner
    {W, 1, 5, {}},        {B, 1, 4, {}},  {W, 1, 6, {}},
    {B, 1, 7, {}},        {W, 4, 4, {}},  {B, 2, 5, {}},
    {W, 4, 5, {}},        {B, 2, 6, {P(1, 5), P(1, 6)}},                      // edge group
    {W, 1, 5, {}},                                                            // on code 7
    {B, 3, 4, {}},        {W, 10, 12, {}}, {B, 3, 5, {}},   {W, 9, 11, {}},
    {B, 5, 4, {}},        {W, 11, 11, {}}, {B, 5, 5, {}},   {W, 10, 10, {}},
    {B, 10, 9, {}},       {W, 18, 19, {}}, {B, 9, 10, {}},  {W, 17, 17, {}},
    {B, 11, 10, {}},      {W, 16, 16, {}}, {B, 4, 3, {}},   {W, 15, 15, {}},
    {B, 4, 6, {P(4, 4), P(4, 5)}},                                            // over the star point
    {W, 14, 14, {}},      {B, 19, 19, {}}, {W, 19, 18, {P(19, 19)}},          // White in the corner
    {B, 10, 11, {P(10, 10)}, P(10, 10)},                                      // ko taken
    {W, 10, 10, {}, P(10, 10), true},                                         // recapture refused
    {W, 3, 16, {}},       {B, 4, 16, {}},                                     // a threat and its answer
    {W, 10, 10, {P(10, 11)}, P(10, 11)},                                      // ko retaken
    {B, 10, 11, {}, P(10, 11), true},
    {B, 16, 4, {}},       {W, 10, 11, {}},                                    // White ends the ko
    {B, 19, 1, {}},
};

TEST(WholeGame, ScreenRecordAndBoardAgreeAfterEveryMove) {
    Table table;
    Game& game = table.game;
    std::vector<float> record;
    std::array<int, 2> captured{};
    int beeps = 0;
    for (size_t i = 0; i < kGame.size(); ++i) {
        const Step& s = kGame[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        const int p = PointAt(s.row, s.column);
        const Side other = Opponent(s.side);
        table.Run(MoveKeys(Cursor(game), p, s.side), TurnOf(s.side));
        if (s.refused) {
            ++beeps;
            EXPECT_EQ(SceneName(game.Scene), s.side == kBlack ? "BlackTurn" : "WhiteTurn");
            EXPECT_EQ(Markers(table.platform.screen()), MarkersFor(s.side));
        } else {
            record.push_back(PlacementEntry(p, s.side));
            for (int q : s.taken) record.push_back(static_cast<float>(q));
            captured[other] += static_cast<int>(s.taken.size());
            EXPECT_EQ(SceneName(game.Scene), other == kBlack ? "BlackTurn" : "WhiteTurn");
            EXPECT_EQ(game.Board[p], code::StoneOf(s.side));
            for (int q : s.taken) EXPECT_EQ(game.Board[q], q == s.koAfter ? code::kKo : code::kEmptied) << q;
            EXPECT_EQ(Markers(table.platform.screen()), MarkersFor(other));
        }
        EXPECT_EQ(Record(game), record);
        EXPECT_EQ(game.Captured, captured);
        EXPECT_EQ(game.KoPoint, s.koAfter);
        EXPECT_EQ(Beeps(table.platform), beeps);
        EXPECT_EQ(Cursor(game), CellOrigin(p));
        EXPECT_EQ(WalkMarksLeft(game), "");
        ASSERT_EQ(ScreenMismatches(game, table.platform.screen()), "");
        EXPECT_EQ(TextRow(table.platform.screen(), 7).substr(3, 3), InThreeColumns(captured[kWhite]));
        EXPECT_EQ(TextRow(table.platform.screen(), 7).substr(35, 3), InThreeColumns(captured[kBlack]));
    }
}

}  // namespace
}  // namespace kalmiro::test
