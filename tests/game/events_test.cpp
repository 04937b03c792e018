// What the game tells its observers over a whole game: every stone, capture, refusal, take-back,
// clock event, claim, result and file, in order, agreeing with the record and the state dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/screen.h"
#include "headless/session.h"
#include "record/entry.h"
#include "support/files.h"
#include "support/support.h"
#include "support/told.h"

namespace kalmiro::test {
namespace {

constexpr int P(int row, int column) { return PointAt(row, column); }

// A ko at the top-left corner: White's stone on 2-2 is taken from 2-3, and White may not take
// back at once. Black's stone on 1-1's neighbours leave 1-1 a house of Black's.
const std::vector<int> kOpening = {P(1, 2), P(1, 3), P(3, 2), P(3, 3), P(2, 1), P(2, 4), P(10, 10), P(2, 2)};

struct WholeGame : InTempFolder {
    void Run() {
        std::string script = EvenGame("Kim", "Lee", "00:00:05");
        // Black thinks past the five seconds of the limit before the first stone: overtime.
        script += "wait 7\n" + MovesScript(kOpening);
        Cell at = CellOrigin(kOpening.back());
        // The ko taken, its retaking refused, a stone elsewhere.
        script += MoveKeys(at, P(2, 3), kBlack);
        at = CellOrigin(P(2, 3));
        script += MoveKeys(at, P(2, 2), kWhite);
        at = CellOrigin(P(2, 2));
        script += MoveKeys(at, P(15, 15), kWhite);
        at = CellOrigin(P(15, 15));
        // Black takes White's stone back; White plays again elsewhere. Black thinks into the
        // overtime minute's last seconds, then ends play.
        script += "keys C\n";
        script += MoveKeys(at, P(16, 16), kWhite);
        script += "wait 53\nkeys ESC\nkeys N\nkeys N\n";
        // Black claims the corner point from the centre, White claims nothing; the record is kept.
        script += MoveKeys(kCentreCell, P(1, 1), kBlack) + "keys ESC\nkeys ESC\n";
        script += "keys Y\nline \"g.gib\"\n";
        session = std::make_unique<HeadlessSession>(ParseScript(script));
        session->game.Observers.Add(told);
        session->Run();
    }
    Recorder told;
    std::unique_ptr<HeadlessSession> session;
};

TEST_F(WholeGame, WhatIsToldAgreesWithTheRecordTheDumpAndTheFile) {
    Run();
    const Game& game = session->game;
    ASSERT_EQ(SceneName(game.Scene), "MenuReturn");

    // The record rebuilt from what was told agrees with the game's.
    int takenBack = 0, refusedKo = 0;
    for (const Event& e : told.events) {
        if (const auto* back = std::get_if<told::TakenBack>(&e)) {
            ++takenBack;
            EXPECT_EQ(back->point, P(15, 15));
            EXPECT_EQ(back->canceller, kBlack);
            EXPECT_EQ(back->restored, std::vector<int>{});
        } else if (const auto* refused = std::get_if<told::MoveRefused>(&e)) {
            EXPECT_EQ(refused->why, told::Refusal::Ko);
            EXPECT_EQ(refused->point, P(2, 2));
            EXPECT_EQ(refused->colour, kWhite);
            ++refusedKo;
        }
    }
    EXPECT_EQ(RecordTold(told.events), Record(game));
    EXPECT_EQ(takenBack, 1);
    EXPECT_EQ(refusedKo, 1);

    // The ko: set by Black's capture on 2-2, and lifted by the next stone.
    const auto placed = told.All<told::StonePlaced>();
    const auto ko = std::find_if(placed.begin(), placed.end(), [](const auto& s) { return s.point == P(2, 3); });
    ASSERT_NE(ko, placed.end());
    EXPECT_EQ(ko->taken, std::vector<int>{P(2, 2)});
    EXPECT_EQ(ko->koSet, P(2, 2));
    ASSERT_NE(ko + 1, placed.end());
    EXPECT_EQ((ko + 1)->liftedKo, P(2, 2));

    // Overtime: begun once for Black, whose dump says so; its last seconds counted down.
    const auto overtime = told.All<told::OvertimeBegun>();
    ASSERT_EQ(overtime.size(), 1u);
    EXPECT_EQ(overtime[0].side, kBlack);
    EXPECT_EQ(game.OvertimeFlag[kBlack], 1);
    EXPECT_EQ(game.OvertimeFlag[kWhite], 0);
    std::vector<long> left;
    for (const auto& tone : told.All<told::WarningTone>()) {
        EXPECT_EQ(tone.side, kBlack);
        left.push_back(tone.secondsLeft);
    }
    ASSERT_GE(left.size(), 3u);
    for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i], 10 - static_cast<long>(i));
    // Within a turn (and within its overtime minute) each second once, one after another.
    long last = -1;
    int seconds = 0;
    for (const Event& e : told.events) {
        if (std::holds_alternative<told::SceneEntered>(e) || std::holds_alternative<told::OvertimeBegun>(e)) last = -1;
        if (const auto* second = std::get_if<told::ClockSecond>(&e)) {
            if (last >= 0) {
                EXPECT_EQ(second->seconds, last + 1);
            }
            last = second->seconds;
            ++seconds;
        }
    }
    EXPECT_GE(seconds, 5 + 53);  // the limit and the overtime wait at least

    // The questions, asked of the right player and answered as the keys said.
    const auto answered = told.All<told::QuestionAnswered>();
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[0].question, told::Question::Abandon);
    EXPECT_EQ(answered[0].asked, kBlack);
    EXPECT_FALSE(answered[0].yes);
    EXPECT_EQ(answered[1].asked, kWhite);
    EXPECT_EQ(answered[2].question, told::Question::Save);
    EXPECT_TRUE(answered[2].yes);
    EXPECT_EQ(told.All<told::QuestionAsked>().size(), 3u);

    // The counting's claim and the result as the dump has them.
    const auto claims = told.All<told::HouseClaimed>();
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_TRUE(claims[0].filled);
    EXPECT_EQ(claims[0].claimant, kBlack);
    EXPECT_EQ(claims[0].houses, game.Houses[kBlack]);
    const auto results = told.All<told::GameResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, game.ResultCode);
    EXPECT_EQ(results[0].message, game.ResultMessage);
    EXPECT_TRUE(results[0].counted);
    EXPECT_EQ(results[0].total, game.Total);
    EXPECT_EQ(results[0].winner, game.Total[kWhite] > game.Total[kBlack] ? kWhite : kBlack);

    // The file, saved under the name typed a character at a time.
    const auto files = told.All<told::FileTold>();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].act, told::FileAct::Saved);
    EXPECT_EQ(files[0].name, "g.gib");
    EXPECT_TRUE(std::filesystem::exists("g.gib"));
    const auto lines = told.All<told::LineEntered>();
    ASSERT_EQ(lines.size(), 4u);  // two names, the limit, the file
    EXPECT_EQ(lines[0].line, "Kim");
    EXPECT_EQ(lines[2].line, "00:00:05");
    std::string typed;
    for (const auto& c : told.All<told::CharacterTyped>())
        if (c.prompt == "Enter File-Spec. ") typed += c.character;
    EXPECT_EQ(typed, "g.gib");

    // The scenes in the order entered, the last the one the dump names.
    const auto scenes = told.All<told::SceneEntered>();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front().scene, Scene::MainMenu);
    EXPECT_EQ(scenes.back().scene, game.Scene);
    EXPECT_EQ(StateDump(game, 0)["Scene"], SceneName(scenes.back().scene));
}

// A replay tells each of its steps: the record's entries, placements and removals, in order.
TEST_F(WholeGame, AReplayTellsEachEntryOfTheRecordInOrder) {
    Run();
    ASSERT_TRUE(std::filesystem::exists("g.gib"));
    const std::vector<float> record = Record(session->game);
    Recorder replayed;
    HeadlessSession replay(ParseScript("keys 3\nline \"g.gib\"\nkeys A\nwait 60\n"));
    replay.game.Observers.Add(replayed);
    replay.Run();
    std::vector<float> shown;
    for (const auto& step : replayed.All<told::ReplayStep>())
        shown.push_back(step.removal ? static_cast<float>(step.point) : PlacementEntry(step.point, step.colour));
    const auto end = std::find(record.begin(), record.end(), kEndMarker);
    EXPECT_EQ(shown, std::vector<float>(record.begin(), end));
    const auto files = replayed.All<told::FileTold>();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].act, told::FileAct::Loaded);
    EXPECT_EQ(replayed.All<told::GameResult>().size(), 1u);
}

}  // namespace
}  // namespace kalmiro::test
