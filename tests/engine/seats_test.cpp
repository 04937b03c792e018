// Two kinds of seat in one game: a fake GTP engine plays Black, a seat of the test's plays White
// from a plan, and an observer keeps what the game tells. Neither seat is the keyboard, so the
// players' questions (the menu, the limit, the save) are Black's engine's.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/player.h"
#include "game/seat.h"
#include "headless/session.h"
#include "platform/process.h"
#include "record/entry.h"
#include "support/files.h"
#include "support/support.h"
#include "support/told.h"

namespace kalmiro::test {
namespace {

const std::string kFake = std::string(KALMIRO_TEST_DATA) + "/../engine/fake_gtp.py";
constexpr double kStep = 0.05;

// Plays one side from a plan, a step each time it is asked anew: walk the cursor to a point
// with the side's keys and press Space, or press the keys given. A step's keys all pressed, the
// next time it is asked is the next step (a refused stone leaves the turn asking again).
class PlannedSeat : public Seat {
public:
    struct Step {
        int point = 0;           // a stone here, or
        std::vector<Key> keys;   // these keys
    };
    PlannedSeat(const Game& game, std::deque<Step> plan) : game_(game), plan_(std::move(plan)) {}
    void Polled(bool asked) override { polls += asked ? 1 : 0; }
    Key NextKey(Side side, double now, double /*wait*/) override {
        if (keys_.empty()) {
            if (plan_.empty()) return "";
            Begin(side, plan_.front());
            plan_.pop_front();
            due_ = now + kStep;
        }
        if (now < due_) return "";
        due_ = now + kStep;
        Key key = keys_.front();
        keys_.pop_front();
        return key;
    }
    bool Done() const { return plan_.empty() && keys_.empty(); }
    int polls = 0;

private:
    void Begin(Side side, const Step& step) {
        for (const Key& key : step.keys) keys_.push_back(key);
        if (step.point == 0) return;
        static constexpr const char* kKeys[2][4] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};
        const Cell to = CellOrigin(step.point);
        for (int y = game_.CursorY; y > to.y; y -= 10) keys_.push_back(kKeys[side][0]);
        for (int y = game_.CursorY; y < to.y; y += 10) keys_.push_back(kKeys[side][3]);
        for (int x = game_.CursorX; x > to.x; x -= 10) keys_.push_back(kKeys[side][1]);
        for (int x = game_.CursorX; x < to.x; x += 10) keys_.push_back(kKeys[side][2]);
        keys_.push_back(" ");
    }
    const Game& game_;
    std::deque<Step> plan_;
    std::deque<Key> keys_;
    double due_ = 0;
};

// The game as it stood when its result and record were done: at the way back to the menu, which
// empties the game again.
class AtMenuReturn : public Observer {
public:
    explicit AtMenuReturn(const Game& game) : game_(game) {}
    void Told(const Event& event) override {
        const auto* entered = std::get_if<told::SceneEntered>(&event);
        if (entered && entered->scene == Scene::MenuReturn) {
            dump = StateDump(game_, 0);
            record = Record(game_);
        }
    }
    nlohmann::json dump;
    std::vector<float> record;

private:
    const Game& game_;
};

struct TwoSeats : InTempFolder {};

// The fake engine takes the first free point from the top left, so Black fills row 1 and then
// row 2; White's stones on 2-1, 3-2 and 4-1 make Black's stone on 3-1 take 2-1 in ko shape.
TEST_F(TwoSeats, AnEngineAndAPlannedSeatPlayAWholeGameAndWhatIsToldAgreesWithTheRecordAndTheDump) {
    const int koPoint = PointAt(2, 1), koTaker = PointAt(3, 1);
    std::deque<PlannedSeat::Step> plan;
    plan.push_back({0, {"L", "e", "e", std::string(1, keys::kEnter)}});  // White's name
    for (int p : {PointAt(2, 1), PointAt(3, 2), PointAt(4, 1)}) plan.push_back({p, {}});
    // Far from Black's rows while Black fills them up to the ko.
    for (int i = 0; i < 34; ++i) plan.push_back({PointAt(16 + i / 19, 1 + i % 19), {}});
    plan.push_back({koPoint, {}});            // at once: refused, the ko
    plan.push_back({PointAt(19, 19), {}});    // elsewhere
    plan.push_back({0, {"C"}});               // Black's next stone taken back; Black plays again
    plan.push_back({PointAt(19, 18), {}});
    plan.push_back({0, {std::string(1, keys::kEscape)}});  // play ends
    plan.push_back({0, {"N"}});                            // White does not abandon the game
    plan.push_back({0, {std::string(1, keys::kEscape)}});  // White claims nothing

    HeadlessSession session("");
    engine::PlayerOptions options;
    options.commands[kBlack] = *SplitCommandWords(kFake + " plays", nullptr);
    options.timeOut = 30;
    options.stepSeconds = kStep;
    options.timeLimit = "00:00:05";
    options.saveFile = "seats.gib";
    std::ostringstream log;
    options.log = &log;
    engine::EnginePlayer black(session.game, session.platform, options);
    ASSERT_EQ(black.Start(), "");
    PlannedSeat white(session.game, plan);
    session.game.Seats[kWhite] = &white;
    Recorder told;
    AtMenuReturn done(session.game);
    session.game.Observers.Add(told);
    session.game.Observers.Add(done);
    EXPECT_EQ(session.Run(), 0);
    session.game.Seats[kWhite] = nullptr;
    const Game& game = session.game;
    EXPECT_EQ(SceneName(game.Scene), "ExitProgram");

    // Played to its end by the seats alone: saved by Black's engine, and the program left.
    EXPECT_TRUE(session.exited) << SceneName(game.Scene) << "\n" << log.str();
    EXPECT_TRUE(white.Done());
    const nlohmann::json& dump = done.dump;
    ASSERT_FALSE(dump.is_null());
    EXPECT_EQ(dump["BlackName"], "Fakep");
    EXPECT_EQ(dump["WhiteName"], "Lee");
    EXPECT_EQ(dump["TimeLimit"], "00:00:05");
    EXPECT_TRUE(black.Notes().empty()) << log.str();
    for (const auto& key : told.All<told::KeyTaken>()) EXPECT_TRUE(key.bySeat) << key.key;

    // What was told makes the record, and the file holds it.
    EXPECT_EQ(RecordTold(told.events), done.record);
    ASSERT_TRUE(std::filesystem::exists("seats.gib"));
    const auto files = told.All<told::FileTold>();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].act, told::FileAct::Saved);
    EXPECT_EQ(files[0].name, "seats.gib");

    // The ko: taken by Black with one stone, its retaking by White refused.
    const auto placed = told.All<told::StonePlaced>();
    const auto ko = std::find_if(placed.begin(), placed.end(), [&](const auto& s) { return s.point == koTaker; });
    ASSERT_NE(ko, placed.end());
    EXPECT_EQ(ko->colour, kBlack);
    EXPECT_EQ(ko->taken, std::vector<int>{koPoint});
    EXPECT_EQ(ko->koSet, koPoint);
    const auto refused = told.All<told::MoveRefused>();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].colour, kWhite);
    EXPECT_EQ(refused[0].point, koPoint);
    EXPECT_EQ(refused[0].why, told::Refusal::Ko);

    // White's take-back of Black's stone, which Black's engine played again.
    const auto back = told.All<told::TakenBack>();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].canceller, kWhite);
    const auto again = std::count_if(placed.begin(), placed.end(), [&](const auto& s) { return s.point == back[0].point; });
    EXPECT_EQ(again, 2);

    // Overtime begun for exactly the sides the dump says are in it.
    std::array<int, 2> overtime{};
    for (const auto& begun : told.All<told::OvertimeBegun>()) ++overtime[begun.side];
    EXPECT_EQ(overtime[kBlack], dump["BlackOvertime"]);
    EXPECT_EQ(overtime[kWhite], dump["WhiteOvertime"]);
    EXPECT_EQ(overtime[kWhite], 1);

    // The end: asked of Black, then White; the counting's claims, the result, the save question.
    const auto answered = told.All<told::QuestionAnswered>();
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[0].asked, kBlack);
    EXPECT_EQ(answered[1].asked, kWhite);
    EXPECT_EQ(answered[2].question, told::Question::Save);
    EXPECT_TRUE(answered[2].yes);
    std::array<int, 2> houses{};
    for (const auto& claim : told.All<told::HouseClaimed>()) houses[claim.claimant] = claim.houses;
    EXPECT_EQ(houses[kBlack], dump["BlackHouses"]);
    EXPECT_EQ(houses[kWhite], dump["WhiteHouses"]);
    const auto results = told.All<told::GameResult>();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(dump["ResultCode"], results[0].code);
    EXPECT_EQ(dump["ResultMessage"], results[0].message);
    EXPECT_EQ(dump["BlackTotal"], results[0].total[kBlack]);
    EXPECT_EQ(dump["WhiteTotal"], results[0].total[kWhite]);
    EXPECT_EQ(dump["MoveCount"], static_cast<int>(done.record.size()));
}

}  // namespace
}  // namespace kalmiro::test
