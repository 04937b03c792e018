// A move on the position: what it takes, in which order, and what becomes of the ko ban and of
// the code-7 marks; the same for play, the converter, the engine and the record reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "rules/position.h"

namespace kalmiro {
namespace {

// A position from rows from the top left: X black, O white, 7 just emptied, # the ko ban's point.
Position From(const std::vector<std::string_view>& rows) {
    Position position;
    int row = 1;
    for (std::string_view line : rows) {
        for (int column = 1; column <= static_cast<int>(line.size()); ++column) {
            const int p = PointAt(row, column);
            switch (line[column - 1]) {
                case 'X': position.Board[p] = code::kBlack; break;
                case 'O': position.Board[p] = code::kWhite; break;
                case '7': position.Board[p] = code::kEmptied; break;
                case '#':
                    position.Board[p] = code::kKo;
                    position.KoPoint = p;
                    break;
                default: break;
            }
        }
        ++row;
    }
    return position;
}

struct PlayCase {
    const char* name;
    std::vector<std::string_view> before;
    int row, column;
    Side mover;
    std::vector<int> taken;
    int liftedKo, koPoint;
};

class Plays : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Plays, TakeWhatPlayTakesInItsOrder) {
    const PlayCase& c = GetParam();
    Position position = From(c.before);
    const int p = PointAt(c.row, c.column);
    const int oldKo = position.KoPoint;
    bool seen = false;
    const MoveResult move = position.Play(p, c.mover, [&](const std::vector<int>& taken) {
        // The stones are off while the last ban still stands.
        seen = true;
        EXPECT_EQ(taken, c.taken);
        for (int q : taken) EXPECT_EQ(position.Board[q], code::kEmptied) << q;
        EXPECT_EQ(position.KoPoint, oldKo);
        if (oldKo != 0) {
            EXPECT_EQ(position.Board[oldKo], code::kKo);
        }
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(move.taken, c.taken);
    EXPECT_EQ(move.liftedKo, c.liftedKo);
    EXPECT_EQ(move.ko, c.koPoint != 0);
    EXPECT_EQ(position.KoPoint, c.koPoint);
    EXPECT_EQ(position.Board[p], code::StoneOf(c.mover));
    for (int q : c.taken) EXPECT_EQ(position.Board[q], q == c.koPoint ? code::kKo : code::kEmptied) << q;
    if (c.liftedKo != 0) {
        EXPECT_EQ(position.Board[c.liftedKo], code::kEmpty);
    }
    // No mark of an earlier move is left.
    for (int q = 1; q <= kPoints; ++q)
        if (position.Board[q] == code::kEmptied) {
            EXPECT_NE(std::find(c.taken.begin(), c.taken.end(), q), c.taken.end()) << q;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Plays,
    ::testing::Values(
        // The groups in the order of the probes up, down, left, right; each in ascending order.
        PlayCase{"LeftGroupAfterUpperGroup",
                 {"XOOX",
                  "O.XX",
                  "XX..",
                  "....",
                  "...."},
                 2, 2, kBlack, {2, 3, 20}, 0, 0},
        PlayCase{"DownBeforeLeft",
                 {"....",
                  "X...",
                  "O.X.",
                  "XOOX",
                  ".XX."},
                 3, 2, kBlack, {59, 60, 39}, 0, 0},
        PlayCase{"SingleStoneInKoShapeSetsTheBan",
                 {".XO.",
                  "XO.O",
                  ".XO."},
                 2, 3, kBlack, {21}, 0, 21},
        PlayCase{"TheLastBanIsLiftedAndANewOneSet",
                 {".XO...#",
                  "XO.O...",
                  ".XO...."},
                 2, 3, kBlack, {21}, 7, 21},
        PlayCase{"AFriendBesideMeansNoBan",
                 {".XO.",
                  "XO.X",
                  ".XO."},
                 2, 3, kBlack, {21}, 0, 0},
        PlayCase{"TheMarksOfTheLastMoveGoFirst",
                 {"7.7O",
                  "..OX",
                  "...."},
                 1, 3, kWhite, {}, 0, 0},
        PlayCase{"AStoneWithoutLibertyStays",
                 {"XO..",
                  "O...",
                  "...."},
                 1, 1, kBlack, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Position, AStoneOnTheBannedPointItselfStaysWhenTheBanIsLifted) {
    // A record from elsewhere may play there: the converter plays it as it stands.
    Position position = From({".#"});
    const MoveResult move = position.Play(2, kBlack);
    EXPECT_EQ(move.liftedKo, 2);
    EXPECT_EQ(position.Board[2], code::kBlack);
    EXPECT_EQ(position.KoPoint, 0);
}

TEST(Position, FreeAndLiberties) {
    const Position position = From({"XO7#",
                                    "O..."});
    EXPECT_FALSE(position.Free(1));
    EXPECT_TRUE(position.Free(3));   // just emptied
    EXPECT_FALSE(position.Free(4));  // banned
    EXPECT_TRUE(position.Free(21));
    EXPECT_FALSE(position.HasLiberty(1));
    EXPECT_TRUE(position.HasLiberty(2));  // the emptied point beside it
    EXPECT_EQ(Position::Neighbours(1), (std::array<int, 4>{0, 20, 0, 2}));
    EXPECT_EQ(Position::Neighbours(361), (std::array<int, 4>{342, 0, 360, 0}));
}

}  // namespace
}  // namespace kalmiro
