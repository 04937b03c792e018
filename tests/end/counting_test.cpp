// The counting of houses on small positions: claims, dead stones, refusals, abandoned fills,
// the prompts, and the score with its result.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "end/counting.h"
#include "end/end.h"
#include "end/results.h"
#include "game/screen.h"
#include "record/entry.h"
#include "record/gibo.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// A game screen holding a position (the top-left corner of the board as a diagram, the rest
// empty), with the cursor at the centre, ESC pressed and both players answering "N"; then the
// counting runs from `keys`.
class CountingTable {
public:
    CountingTable(std::string_view position, const std::string& keys) : platform(ParseScript("keys N N\n" + keys)) {
        platform.OpenGraphicsScreen();
        MakeImages(game, platform);
        platform.ClearScreen();
        game.Name = {"BLACK", "WHITE"};
        WriteAt(platform, 1, 1, "Put:[Space]  Cancel:[C]  Game-Over:[ESC]", true);
        DrawGameScreen(game, platform);
        std::istringstream in{std::string(position)};
        int row = 0;
        for (std::string line; std::getline(in, line);) {
            const auto first = line.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            ++row;
            for (std::size_t i = first; i < line.size(); ++i) {
                const int p = PointAt(row, static_cast<int>(i - first) + 1);
                if (line[i] == 'X' || line[i] == 'O') {
                    const Side side = line[i] == 'X' ? kBlack : kWhite;
                    game.Board[p] = static_cast<std::int16_t>(code::StoneOf(side));
                    DrawStone(game, platform, CellOrigin(p), side);
                }
            }
        }
        game.CursorX = kCentreCell.x;
        game.CursorY = kCentreCell.y;
        platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
    }

    // Runs the dialogue and the counting to the save prompt.
    void Count() {
        ASSERT_EQ(EndOfGameDialogue(game, platform), Procedure::Counting);
        beepsBefore = test::Beeps(platform);
        bandBefore = platform.CaptureImage(0, 11, 319, 16);
        ASSERT_EQ(Counting(game, platform), Procedure::SavePrompt);
    }

    int CountingBeeps() const { return test::Beeps(platform) - beepsBefore; }
    std::string Row(int row) const { return TextRow(platform.screen(), row); }

    Game game;
    HeadlessPlatform platform;
    int beepsBefore = 0;
    Image bandBefore;
};

// The whole board as a diagram: `corner` at the top left, `rest` everywhere else.
std::string WholeBoard(std::string_view corner, char rest) {
    const std::vector<std::string> lines = Lines(corner);
    std::string board;
    for (int r = 0; r < 19; ++r) {
        std::string line(19, rest);
        if (r < static_cast<int>(lines.size())) line.replace(0, lines[r].size(), lines[r]);
        board += line + "\n";
    }
    return board;
}

// Keys of one claim: the claimant walks the cursor from the centre to the point and presses
// Space. The first key also dismisses the prompt.
std::string Claim(Side side, int row, int column) { return MoveKeys(kCentreCell, PointAt(row, column), side); }
const std::string kEndPhase = "keys ESC\n";

struct ClaimCase {
    const char* name;
    const char* position;
    std::string keys;  // both phases
    const char* after;
    char restAfter;
    int blackHouses, whiteHouses;
    int whiteTaken, blackTaken;  // dead stones removed in the count
    const char* resultMessage;
    const char* figures;  // as shown: row 8's "BL:" and "WH:", then row 7's stones taken, left and right
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class Claims : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(Claims, CountTheRegionAndNameTheWinner) {
    const ClaimCase& c = GetParam();
    CountingTable table(c.position, c.keys);
    table.Count();
    const Game& game = table.game;

    EXPECT_EQ(Diagram(game, 19, 19), WholeBoard(c.after, c.restAfter));
    EXPECT_EQ(game.Houses[kBlack], c.blackHouses);
    EXPECT_EQ(game.Houses[kWhite], c.whiteHouses);
    EXPECT_EQ(game.Captured[kWhite], c.whiteTaken);
    EXPECT_EQ(game.Captured[kBlack], c.blackTaken);
    EXPECT_FLOAT_EQ(game.Total[kBlack], static_cast<float>(c.blackHouses + c.whiteTaken));
    EXPECT_FLOAT_EQ(game.Total[kWhite], static_cast<float>(c.whiteHouses + c.blackTaken) + 5.5f);
    EXPECT_EQ(game.ResultMessage, c.resultMessage);
    const bool whiteWins = game.ResultMessage.starts_with("WHITE");
    EXPECT_EQ(game.ResultCode, whiteWins ? "WC" : "BC");
    EXPECT_EQ(game.BannerColumn, whiteWins ? 33 : 1);
    // Every dead stone is recorded after the end marker, as a bare point.
    ASSERT_EQ(game.MoveCount, 1 + c.whiteTaken + c.blackTaken);
    EXPECT_FLOAT_EQ(game.MoveRecord[1], kEndMarker);
    for (int i = 2; i <= game.MoveCount; ++i) {
        const float entry = game.MoveRecord[i];
        EXPECT_EQ(entry, static_cast<float>(static_cast<int>(entry)));
        EXPECT_EQ(game.Board[static_cast<int>(entry)], code::kCounted);
    }
    // Crossed houses, removed stones drawn as grid, White's cursor still up at the centre.
    EXPECT_EQ(ScreenMismatches(game, table.platform.screen(), true), "");
    EXPECT_EQ(table.Row(1), game.ResultMessage + std::string(40 - game.ResultMessage.size(), ' '));
    EXPECT_EQ(table.Row(8).substr(0, 6) + "|" + table.Row(8).substr(32, 6) + "|" + table.Row(7).substr(3, 3) + "|" +
                  table.Row(7).substr(35, 3),
              c.figures);
}

INSTANTIATE_TEST_SUITE_P(
    Counting, Claims,
    ::testing::Values(
        ClaimCase{"ClosedHouse",
                  R"(..X
                     ..X
                     XXX)",
                  Claim(kBlack, 1, 1) + kEndPhase + kEndPhase,
                  R"(##X
                     ##X
                     XXX)",
                  '.', 4, 0, 0, 0, "WHITE's  1.5 JIB SEUNG !!!....", "BL:  4|WH:  0|  0|  0"},
        ClaimCase{"DeadStonesInAHouse",
                  R"(.O.X
                     O..X
                     ...X
                     XXXX)",
                  Claim(kBlack, 3, 3) + kEndPhase + kEndPhase,
                  R"(###X
                     ###X
                     ###X
                     XXXX)",
                  '.', 9, 0, 2, 0, "BLACK's  5.5 Jib SEUNG !!!....", "BL:  9|WH:  0|  2|  0"},
        ClaimCase{"ClaimStartedOnAnOpponentStone",
                  R"(.O.X
                     O..X
                     ...X
                     XXXX)",
                  Claim(kBlack, 1, 2) + kEndPhase + kEndPhase,
                  R"(###X
                     ###X
                     ###X
                     XXXX)",
                  '.', 9, 0, 2, 0, "BLACK's  5.5 Jib SEUNG !!!....", "BL:  9|WH:  0|  2|  0"},
        ClaimCase{"MarginOfTwoAndAHalf",
                  R"(...X
                     ...X
                     ..XX
                     XXX.)",
                  Claim(kBlack, 2, 2) + kEndPhase + kEndPhase,
                  R"(###X
                     ###X
                     ##XX
                     XXX.)",
                  '.', 8, 0, 0, 0, "BLACK's  2.5 Jib SEUNG !!!....", "BL:  8|WH:  0|  0|  0"},
        // Nothing closes the region: it spreads over every point but Black's own stones.
        ClaimCase{"OpenRegionSpreadsToTheEdges",
                  R"(.....
                     .XO..
                     .X...)",
                  "keys SPACE\n" + kEndPhase + kEndPhase,
                  R"(#####
                     #X###
                     #X###)",
                  '#', 359, 0, 1, 0, "BLACK's  354.5 Jib SEUNG !!!....", "BL:359|WH:  0|  1|  0"},
        ClaimCase{"WhiteHouseWithADeadBlackStone",
                  R"(.X.O
                     ...O
                     OOOO)",
                  kEndPhase + Claim(kWhite, 1, 1) + kEndPhase,
                  R"(###O
                     ###O
                     OOOO)",
                  '.', 0, 6, 0, 1, "WHITE's  12.5 JIB SEUNG !!!....", "BL:  0|WH:  6|  0|  1"},
        // Equal houses, no prisoners: the komi decides.
        ClaimCase{"EqualHousesWhiteWinsByKomi",
                  R"(..X.............O..
                     ..X.............O..
                     XXX.............OOO)",
                  Claim(kBlack, 1, 1) + kEndPhase + Claim(kWhite, 1, 19) + kEndPhase,
                  R"(##X.............O##
                     ##X.............O##
                     XXX.............OOO)",
                  '.', 4, 4, 0, 0, "WHITE's  5.5 JIB SEUNG !!!....", "BL:  4|WH:  4|  0|  0"},
        // Ten steps down and ten right from the centre wrap round to the top-left corner; ten
        // steps down and ten left to the top-right one.
        ClaimCase{"CursorKeysWrapAtTheEdges",
                  R"(..X.............O..
                     ..X.............O..
                     XXX.............OOO)",
                  "keys Z Z Z Z Z Z Z Z Z Z S S S S S S S S S S SPACE\n" + kEndPhase +
                      "keys 2 2 2 2 2 2 2 2 2 2 4 4 4 4 4 4 4 4 4 4 SPACE\n" + kEndPhase,
                  R"(##X.............O##
                     ##X.............O##
                     XXX.............OOO)",
                  '.', 4, 4, 0, 0, "WHITE's  5.5 JIB SEUNG !!!....", "BL:  4|WH:  4|  0|  0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Counting, DeadStonesGoOneByOneInPointOrder) {
    CountingTable table(R"(.O.X
                           O..X
                           ...X
                           XXXX)",
                        Claim(kBlack, 3, 3) + kEndPhase + kEndPhase);
    table.Count();
    EXPECT_FLOAT_EQ(table.game.MoveRecord[2], 2.0f);
    EXPECT_FLOAT_EQ(table.game.MoveRecord[3], 20.0f);
    // Each removal waits its pause and sounds its low tone.
    std::vector<double> times;
    for (const auto& line : table.platform.SoundLog())
        if (line.ends_with("tone 80 1")) times.push_back(std::stod(line));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], Platform::IdleSeconds(15000) - 1e-6);
}

struct RefusalCase {
    const char* name;
    const char* position;
    std::string keys;
    const char* after;
    int blackHouses;
    int countingBeeps;  // one a prompt, plus one a refusal
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, BeepTwiceAndChangeNothing) {
    const RefusalCase& c = GetParam();
    CountingTable table(c.position, c.keys);
    table.Count();
    EXPECT_EQ(Diagram(table.game, 19, 19), WholeBoard(c.after, '.'));
    EXPECT_EQ(table.game.Houses[kBlack], c.blackHouses);
    EXPECT_EQ(table.game.Houses[kWhite], 0);
    EXPECT_EQ(table.game.Captured, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(table.game.MoveCount, 1);
    EXPECT_EQ(table.CountingBeeps(), c.countingBeeps);
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen(), true), "");
}

constexpr const char* kBlackCorner = R"(..X...O
                                        ..X...O
                                        XXX...O)";
constexpr const char* kBlackCornerCounted = R"(##X...O
                                               ##X...O
                                               XXX...O)";

INSTANTIATE_TEST_SUITE_P(
    Counting, Refusals,
    ::testing::Values(
        RefusalCase{"BlackOnOwnStone", kBlackCorner, Claim(kBlack, 3, 3) + kEndPhase + kEndPhase, kBlackCorner, 0, 4},
        RefusalCase{"BlackOnCountedPoint", kBlackCorner,
                    Claim(kBlack, 1, 1) + Claim(kBlack, 2, 2) + kEndPhase + kEndPhase, kBlackCornerCounted, 4, 5},
        RefusalCase{"WhiteOnOwnStone", kBlackCorner, kEndPhase + Claim(kWhite, 2, 7) + kEndPhase, kBlackCorner, 0, 4},
        RefusalCase{"WhiteOnBlacksHouse", kBlackCorner,
                    Claim(kBlack, 1, 1) + kEndPhase + Claim(kWhite, 1, 2) + kEndPhase, kBlackCornerCounted, 4, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Counting, WhiteRegionReachingBlacksHouseIsAbandoned) {
    // White's open region takes in Black's stones as dead and reaches the counted corner.
    CountingTable table(kBlackCorner, Claim(kBlack, 1, 1) + kEndPhase + "keys SPACE\n" + kEndPhase);
    table.Count();
    const Game& game = table.game;
    EXPECT_EQ(Diagram(game, 19, 19), WholeBoard(kBlackCornerCounted, '.'));
    EXPECT_EQ(WalkMarksLeft(game), "");
    EXPECT_EQ(game.Captured, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(game.Houses, (std::array<int, 2>{4, 0}));
    EXPECT_EQ(game.MoveCount, 1);
    // Black's prompt and the one after the claim; White's prompt, the abandonment, the prompt.
    EXPECT_EQ(table.CountingBeeps(), 5);
    EXPECT_EQ(ScreenMismatches(game, table.platform.screen(), true), "");
    EXPECT_EQ(game.ResultMessage, "WHITE's  1.5 JIB SEUNG !!!....");
}

TEST(Counting, EscapeAtBothPromptsGoesStraightToTheScore) {
    CountingTable table("", kEndPhase + kEndPhase);
    table.game.Captured = {3, 7};  // 3 black stones taken by White, 7 white ones by Black
    table.Count();
    const Game& game = table.game;
    EXPECT_EQ(table.CountingBeeps(), 2);
    EXPECT_FLOAT_EQ(game.Total[kBlack], 7.0f);
    EXPECT_FLOAT_EQ(game.Total[kWhite], 8.5f);
    EXPECT_EQ(game.ResultMessage, "WHITE's  1.5 JIB SEUNG !!!....");
    EXPECT_EQ(game.ResultCode, "WC");
    // The panels: houses on row 8, komi on row 9, totals on rows 10 and 11, and the two rules.
    EXPECT_EQ(table.Row(8).substr(0, 6), "BL:  0");
    EXPECT_EQ(table.Row(8).substr(32, 6), "WH:  0");
    EXPECT_EQ(table.Row(9).substr(37, 3), "5.5");
    EXPECT_EQ(table.Row(10).substr(3, 3), "  7");
    EXPECT_EQ(table.Row(11).substr(35, 5), "  8.5");
    const Screen& screen = table.platform.screen();
    for (int x = 0; x <= 50; ++x) EXPECT_EQ(screen.Pixel(x, 68), 3) << "x " << x;
    for (int x = 256; x <= 319; ++x) EXPECT_EQ(screen.Pixel(x, 76), 3) << "x " << x;
    EXPECT_EQ(screen.Pixel(51, 68), 0);
    EXPECT_EQ(screen.Pixel(255, 76), 0);
    EXPECT_EQ(table.Row(5).substr(32, 8), "WINNER!!");
    // Black's cursor went with its phase; White's stays at the centre.
    EXPECT_EQ(ScreenMismatches(game, screen, true), "");
}

// Totals of a thousand and more stand at the largest their fields hold, in the count and in its
// replay, as a capture count does: White's "1400.5" was written "%1400.5" from row 11, column 36,
// its ".5" wrapping to row 12, column 1.
class LargeTotals : public InTempFolder {};

TEST_F(LargeTotals, StandAtTheLargestTheirFieldsHold) {
    struct Case {
        std::array<float, 2> totals;
        const char* black;  // row 10, columns 1..6
        const char* white;  // row 11, columns 33..40
    };
    for (const Case& c : {Case{{998, 999.5f}, "   998", "   999.5"}, Case{{999, 1000.5f}, "   999", "   999.5"},
                          Case{{1400, 1400.5f}, "   999", "   999.5"}}) {
        SCOPED_TRACE(c.totals[kWhite]);
        // Counted: the stones taken make the totals, with White's komi.
        CountingTable table("", kEndPhase + kEndPhase);
        table.game.Captured = {static_cast<int>(c.totals[kWhite] - kKomi), static_cast<int>(c.totals[kBlack])};
        table.Count();
        // Read back: a record written by hand, long enough for such totals to be taken.
        Gibo gibo{1, {"KIM", "LEE"}, c.totals, {0, 0}, "WC", table.game.ResultMessage, {181.1f, kEndMarker}};
        gibo.Entries.resize(1000, 0.0f);
        WriteFile("large.gib", WriteGibo(gibo));
        auto replay = Play("keys 3\nline \"large.gib\"\n");
        ASSERT_EQ(SceneName(replay->game.Scene), "MenuReturn") << TextRow(replay->platform.screen(), 1);
        for (const Screen* screen : {&table.platform.screen(), &replay->platform.screen()}) {
            EXPECT_EQ(Text(*screen, 10, 1, 6), c.black);
            EXPECT_EQ(Text(*screen, 11, 33, 8), c.white);
            EXPECT_EQ(Text(*screen, 12, 1, 3), "   ");
        }
    }
}

TEST(Counting, PromptsLeaveTheTopOfTheBoardAsTheyFoundIt) {
    // Both cursors visit the top row; stones stand in the band the prompts cover.
    CountingTable table(kBlackCorner, "keys W W W W W W W W W S ESC\nkeys 8 8 8 8 8 8 8 8 8 2 2 2 2 2 2 2 2 2 ESC\n");
    table.Count();
    EXPECT_EQ(table.platform.CaptureImage(0, 11, 319, 16), table.bandBefore);
    for (int y = 8; y <= 10; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(table.platform.screen().Pixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(table.Row(1), table.game.ResultMessage + std::string(40 - table.game.ResultMessage.size(), ' '));
    EXPECT_EQ(ScreenMismatches(table.game, table.platform.screen(), true), "");
}

// The first key at a prompt is read under the counting's locks: after the end-of-game question,
// which turns Num Lock off, White's first keypad key came as a cursor code and did nothing.
TEST(Counting, TheFirstKeypadKeyAtAPromptMovesTheCursor) {
    for (const char* keys : {"KP6", "KP6 KP2"}) {
        SCOPED_TRACE(keys);
        auto session = Play(EvenGame() + "keys SPACE\nkeys ESC N N\nkeys ESC\nkeys " + keys + "\n");
        const Game& game = session->game;
        EXPECT_EQ(SceneName(game.Scene), "WhiteCounting");
        EXPECT_EQ(BoardIndex(game.CursorX, game.CursorY), std::string(keys) == "KP6" ? PointAt(10, 11) : PointAt(11, 11));
        EXPECT_TRUE(session->platform.NumLock());
    }
}

TEST(Counting, TheSceneNamesThePhase) {
    CountingTable black(kBlackCorner, "");
    EXPECT_EQ(EndOfGameDialogue(black.game, black.platform), Procedure::Counting);
    EXPECT_THROW(Counting(black.game, black.platform), StopRun);
    EXPECT_EQ(SceneName(black.game.Scene), "BlackCounting");
    // The pictures on row 1 reach one pixel line into row 2, over its first eleven columns.
    EXPECT_EQ(black.Row(2).substr(11), "else, then Hit [ESC]         ");

    CountingTable white(kBlackCorner, kEndPhase);
    EXPECT_EQ(EndOfGameDialogue(white.game, white.platform), Procedure::Counting);
    EXPECT_THROW(Counting(white.game, white.platform), StopRun);
    EXPECT_EQ(SceneName(white.game.Scene), "WhiteCounting");
    // The prompt shows White's stone where the house's owner is named.
    EXPECT_EQ(white.platform.CaptureImage(78, 0, 86, 8), white.game.WhiteStoneImage);
}

TEST(Counting, AGamePlayedToTheCount) {
    // Black closes the top-left corner with a white stone inside, White the top-right corner.
    const std::vector<int> moves = {3, 17, 22, 36, 39, 55, 40, 56, 41, 57, 181, 1};
    auto session = Play(EvenGame() + MovesScript(moves) + "keys ESC N N\n" + Claim(kBlack, 2, 2) + kEndPhase +
                        Claim(kWhite, 1, 19) + kEndPhase);
    const Game& game = session->game;
    EXPECT_EQ(SceneName(game.Scene), "SavePrompt");
    EXPECT_EQ(Diagram(game, 3, 19), "##X.............O##\n"
                                    "##X.............O##\n"
                                    "XXX.............OOO\n");
    EXPECT_EQ(game.Houses, (std::array<int, 2>{4, 4}));
    EXPECT_EQ(game.Captured, (std::array<int, 2>{0, 1}));
    EXPECT_FLOAT_EQ(game.Total[kBlack], 5.0f);
    EXPECT_FLOAT_EQ(game.Total[kWhite], 9.5f);
    EXPECT_EQ(game.ResultCode, "WC");
    EXPECT_EQ(game.ResultMessage, "WHITE's  4.5 JIB SEUNG !!!....");
    ASSERT_EQ(game.MoveCount, 14);
    EXPECT_FLOAT_EQ(game.MoveRecord[13], kEndMarker);
    EXPECT_FLOAT_EQ(game.MoveRecord[14], 1.0f);
    EXPECT_EQ(ScreenMismatches(game, session->platform.screen(), true), "");
    EXPECT_EQ(TextRow(session->platform.screen(), 5).substr(32, 8), "WINNER!!");
}

// The region a claim should take, found the plain way: every point joined to the start through
// points that are not the claimant's stones.
std::vector<int> RegionOf(const Game& game, int start, int wall) {
    std::vector<int> region, todo{start};
    std::vector<bool> seen(kPoints + 1, false);
    seen[start] = true;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        region.push_back(p);
        const int neighbours[4][2] = {{!InRow1(p), p - 19}, {!InRow19(p), p + 19}, {!InColumn1(p), p - 1},
                                      {!InColumn19(p), p + 1}};
        for (const auto& [onBoard, q] : neighbours)
            if (onBoard && !seen[q] && game.Board[q] != wall) {
                seen[q] = true;
                todo.push_back(q);
            }
    }
    return region;
}

TEST(HouseFill, TakesExactlyTheRegionOrNothingOnRandomBoards) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Game game;
        HeadlessPlatform platform({});
        MakeImages(game, platform);
        const int stonesInHundred = 25 + static_cast<int>(random() % 50);
        for (int p = 1; p <= kPoints; ++p) {
            const int r = static_cast<int>(random() % 100);
            game.Board[p] = static_cast<std::int16_t>(r >= stonesInHundred ? code::kEmpty
                                                      : r % 2            ? code::kBlack
                                                                         : code::kWhite);
        }
        for (const Side claimant : {kBlack, kWhite}) {
            game.RemovedStoneCode = claimant == kBlack ? 34 : 44;
            const int wall = code::StoneOf(claimant);
            const int dead = code::StoneOf(Opponent(claimant));
            for (int claim = 0; claim < 6; ++claim) {
                const int start = 1 + static_cast<int>(random() % kPoints);
                const auto before = game.Board;
                const auto housesBefore = game.Houses, capturedBefore = game.Captured;
                const Cell cell = CellOrigin(start);
                game.CursorX = cell.x;
                game.CursorY = cell.y;
                HouseFill(game, platform, claimant);

                for (int p = 1; p <= kPoints; ++p) {
                    const int c = game.Board[p];
                    ASSERT_TRUE(c == 0 || c == 10 || c == 20 || c == 88) << "point " << p << " code " << c;
                }
                bool refused = before[start] == wall || before[start] == code::kCounted;
                std::vector<int> region;
                if (!refused) region = RegionOf(game, start, wall);  // walls never change
                const bool meetsCounted = std::any_of(region.begin(), region.end(),
                                                      [&](int p) { return before[p] == code::kCounted; });
                if (refused || meetsCounted) {
                    ASSERT_EQ(game.Board, before) << "start " << start;
                    ASSERT_EQ(game.Houses, housesBefore);
                    ASSERT_EQ(game.Captured, capturedBefore);
                    continue;
                }
                auto expected = before;
                int deadStones = 0;
                for (int p : region) {
                    deadStones += before[p] == dead;
                    expected[p] = code::kCounted;
                }
                ASSERT_EQ(game.Board, expected) << "start " << start;
                ASSERT_EQ(game.Houses[claimant], housesBefore[claimant] + static_cast<int>(region.size()));
                ASSERT_EQ(game.Captured[Opponent(claimant)], capturedBefore[Opponent(claimant)] + deadStones);
            }
        }
    }
}

}  // namespace
}  // namespace kalmiro::test
