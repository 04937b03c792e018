// Every record the game itself writes reads back and replays: after captures, a ko, take-backs
// of each kind and handicap stones, the reader finds no stone put on a stone and no removal of
// a stone the replay does not show.

#include <gtest/gtest.h>

#include "record/gibo.h"
#include "record/record_support.h"

namespace kalmiro {
namespace {

// The keys of a game as the players press them, the shared cursor followed from the centre.
class Moves {
public:
    explicit Moves(Side first) : toMove_(first) {}
    Moves& Play(int row, int column) {
        const int p = PointAt(row, column);
        script_ += test::MoveKeys(CellOrigin(cursor_), p, toMove_);
        cursor_ = p;
        toMove_ = Opponent(toMove_);
        return *this;
    }
    // "C": the last stone undone, the cursor left on its point, its player to move again.
    Moves& TakeBack() {
        script_ += "keys C\n";
        toMove_ = Opponent(toMove_);
        return *this;
    }
    const std::string& Script() const { return script_; }

private:
    std::string script_;
    int cursor_ = PointAt(10, 10);
    Side toMove_;
};

// The ko of rows 9 to 11: Black at (9,10), (10,9), (11,10), White at (9,11), (10,10), (10,12),
// (11,11), Black's move far away between; Black's stone at (10,11) then takes (10,10).
Moves& KoShape(Moves& moves) {
    return moves.Play(9, 10).Play(9, 11).Play(10, 9).Play(10, 10).Play(11, 10).Play(10, 12).Play(1, 1).Play(11, 11);
}

struct WrittenGame {
    const char* what;
    std::string start;
    std::string moves;
    ByStoneColour<int> captured;  // as the game ends, so it played what it meant to
};

class WrittenRecords : public test::RecordFolder {};

TEST_F(WrittenRecords, ReadBackAndReplayToTheirEnd) {
    Moves koTakenBack(kBlack), retakeTakenBack(kBlack), liftTakenBack(kBlack), captureTakenBack(kBlack);
    // The ko capture undone and made again: the stone it took comes back, then goes again.
    KoShape(koTakenBack).Play(10, 11).TakeBack().Play(10, 11).Play(19, 19).Play(19, 1);
    // After the ban is honoured White retakes; Black undoes the retake, its stone back.
    KoShape(retakeTakenBack).Play(10, 11).Play(19, 19).Play(19, 1).Play(10, 10).TakeBack().Play(18, 18);
    // The move that lifted the ban undone: the ban stands again, White plays elsewhere.
    KoShape(liftTakenBack).Play(10, 11).Play(19, 19).TakeBack().Play(18, 19).Play(17, 1);
    // Two stones taken in the corner, the capture undone, then played again.
    captureTakenBack.Play(1, 2).Play(1, 1).Play(2, 2).Play(2, 1).Play(9, 9).Play(5, 5).Play(3, 1);
    captureTakenBack.TakeBack().Play(3, 1).Play(1, 3);
    Moves handicap(kWhite), handicapSix(kWhite);
    // White's first move undone, so the handicap stones stand alone again; then a capture.
    handicap.Play(4, 3).TakeBack().Play(1, 1).Play(1, 2).Play(19, 19).Play(2, 1);
    // Six stones: the centre's stone moved to the side, as the set-up does.
    handicapSix.Play(10, 10).Play(1, 1).Play(10, 11).TakeBack().Play(11, 10);
    const WrittenGame games[] = {
        {"a ko taken back", test::EvenGame(), koTakenBack.Script(), {0, 1}},
        {"a retake taken back", test::EvenGame(), retakeTakenBack.Script(), {0, 1}},
        {"the ban's lifting taken back", test::EvenGame(), liftTakenBack.Script(), {0, 1}},
        {"a capture taken back", test::EvenGame(), captureTakenBack.Script(), {0, 2}},
        {"nine handicap stones", test::HandicapGame(9), handicap.Script(), {0, 1}},
        {"six handicap stones", test::HandicapGame(6), handicapSix.Script(), {0, 0}},
    };
    for (const WrittenGame& g : games) {
        SCOPED_TRACE(g.what);
        const auto played = test::Play(g.start + g.moves + "keys ESC\n");
        ASSERT_EQ(SceneName(played->game.Scene), "EndOfGameDialogue");
        ASSERT_EQ(played->game.Captured, g.captured);
        const std::vector<float> record(played->game.MoveRecord.begin() + 1,
                                        played->game.MoveRecord.begin() + played->game.MoveCount + 1);

        // Black abandons the game; it is saved, loaded at once and replayed to its end.
        const auto replayed = test::Play(g.start + g.moves +
                                         "keys ESC Y Y\nline \"game.gib\"\nkeys x 3\nline \"game.gib\"\n"
                                         "keys A\nwait 1000\n");
        EXPECT_EQ(SceneName(replayed->game.Scene), "MenuReturn") << test::TextRow(replayed->platform.screen(), 1);
        EXPECT_EQ(replayed->game.Captured, g.captured);
        std::string error;
        const auto read = ReadGibo(test::ReadFile("game.gib"), &error);
        ASSERT_TRUE(read) << error;
        ASSERT_GE(read->Entries.size(), record.size());
        EXPECT_EQ(std::vector<float>(read->Entries.begin(), read->Entries.begin() + record.size()), record);
    }
}

// Three kos along the top edge, taken in turn so that every move takes a stone: a game long
// past the file's 500 entries, counted with Black claiming the whole board, totals a score no
// game of 500 entries reaches. What the counting showed is saved, and loads and replays.
TEST_F(WrittenRecords, ALongGameCountedPastAThousandReadsBack) {
    Moves moves(kBlack);
    const int black[][2] = {{1, 1}, {2, 2}, {1, 6}, {2, 7}, {1, 11}, {2, 12}, {1, 3}, {1, 13}};
    const int white[][2] = {{1, 4}, {2, 3}, {1, 9}, {2, 8}, {1, 14}, {2, 13}, {1, 7}};
    for (int i = 0; i < 8; ++i) {
        moves.Play(black[i][0], black[i][1]);
        if (i < 7) moves.Play(white[i][0], white[i][1]);
    }
    constexpr int kRounds = 230;  // three stones a side each
    for (int round = 0; round < kRounds; ++round)
        moves.Play(1, 2).Play(1, 8).Play(1, 12).Play(1, 3).Play(1, 7).Play(1, 13);
    const std::string counted = test::EvenGame() + moves.Script() + "keys ESC N N\nkeys SPACE ESC ESC\n";
    const auto played = test::Play(counted);
    ASSERT_EQ(SceneName(played->game.Scene), "SavePrompt");
    ASSERT_GT(played->game.Total[kBlack], 1000.0f);

    const auto replayed = test::Play(counted + "keys Y\nline \"game.gib\"\nkeys x 3\nline \"game.gib\"\nkeys A\nwait 3600\n");
    EXPECT_EQ(SceneName(replayed->game.Scene), "MenuReturn") << test::TextRow(replayed->platform.screen(), 1);
    EXPECT_EQ(replayed->game.Total, played->game.Total);
    std::string error;
    const auto read = ReadGibo(test::ReadFile("game.gib"), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->Total, played->game.Total);
}

}  // namespace
}  // namespace kalmiro
