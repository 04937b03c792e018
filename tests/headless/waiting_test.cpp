// A wait in a turn lets the clock run on virtual time: the polls that would find nothing new
// are skipped, and the game must see exactly what it sees when every 1 ms poll is made.

#include <gtest/gtest.h>

#include "dispatch/dispatch.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// Counts the polls, and, when `everyPoll`, makes each of them as a busy loop's, so none is
// skipped: the 1 ms steps all made, the way to compare against.
class CountedPolls : public HeadlessPlatform {
public:
    CountedPolls(std::string_view script, bool everyPoll, Game& game)
        : HeadlessPlatform(ParseScript(script),
                           [this, &game](const std::string&) { states.push_back(StateDump(game, Now()).dump()); }),
          everyPoll_(everyPoll) {}
    Key PollKey() override {
        ++polls;
        if (everyPoll_) Acted();
        return HeadlessPlatform::PollKey();
    }
    long long polls = 0;
    std::vector<std::string> states;  // at each "state" command

private:
    bool everyPoll_;
};

struct WaitRun {
    WaitRun(std::string_view script, bool everyPoll) : platform(script, everyPoll, game) {
        try {
            RunGame(game, platform);
        } catch (const StopRun&) {
        }
    }
    Game game;
    CountedPolls platform;
};

struct WaitCase {
    const char* name;
    std::string script;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

const std::string kLimit30 = EvenGame("B", "W", "00:00:30");

const WaitCase kWaitCases[] = {
    // Normal time to the limit, overtime's ticks of its last ten seconds and the loss on time,
    // looked at a poll's step either side of the moments they happen.
    {"NormalTimeToLossOnTime", kLimit30 + "wait 29.9995\nstate a\nwait 0.0007\nstate b\nwait 45\nstate c\n"
                                          "wait 14.9993\nstate d\nwait 0.001\nstate e\nwait 100\n"},
    // A move in overtime, then the other side's normal time and overtime to its loss.
    {"OvertimeOnBothSides", EvenGame("B", "W", "00:00:05") + "wait 7.25\nkeys SPACE\nwait 3.3\nstate a\n"
                                                              "wait 5\nkeys 6 6 SPACE\nwait 58.7\nstate b\n"
                                                              "wait 1.2\nstate c\nwait 30\n"},
    // Keys held in a turn repeat on their own times while the clock runs.
    {"HeldKeysInATurn", EvenGame() + "hold KeyW 2.5\nwait 0.5\nhold Numpad6 1.3\nstate a\nkeys SPACE\n"
                                     "hold Numpad4 3.01\nwait 2\n"},
    // White's first turn after the handicap stones, to its loss on time.
    {"HandicapToLossOnTime", HandicapGame(4, "00:01:00") + "wait 0.0003\nwait 59.9999\nstate a\n"
                                                           "wait 0.0002\nwait 61\n"},
    // The menu and the questions after a game read no clock: nothing moves at all.
    {"MenuAndQuestions", "wait 500.0004\nstate a\n" + EvenGame() + "keys ESC\nwait 30.5\nstate b\nkeys N\n"
                                                                   "wait 3\nkeys N\nwait 7\n"},
};

class Waiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waiting, SeesWhatEveryPollWouldSee) {
    WaitRun skipping(GetParam().script, false);
    WaitRun stepping(GetParam().script, true);
    EXPECT_EQ(skipping.platform.states, stepping.platform.states);
    EXPECT_EQ(skipping.platform.SoundLogText(), stepping.platform.SoundLogText());
    EXPECT_EQ(StateDump(skipping.game, skipping.platform.Now()), StateDump(stepping.game, stepping.platform.Now()));
    EXPECT_TRUE(skipping.platform.screen().Capture(0, 0, Screen::kWidth - 1, Screen::kHeight - 1) ==
                stepping.platform.screen().Capture(0, 0, Screen::kWidth - 1, Screen::kHeight - 1));
    EXPECT_LT(skipping.platform.polls, stepping.platform.polls / 10) << "the polls were not skipped";
}

INSTANTIATE_TEST_SUITE_P(InATurnAndOut, Waiting, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten minutes of a turn: a few polls a second of the clock, not a thousand.
TEST(Waiting, InATurnCostsAFewPollsASecond) {
    WaitRun run(EvenGame() + "wait 600\n", false);
    EXPECT_EQ(SceneName(run.game.Scene), "BlackTurn");
    EXPECT_EQ(run.game.PlayerClock[kBlack].Text(), "00:10:00");
    EXPECT_LT(run.platform.polls, 5 * 600);
}

}  // namespace
}  // namespace kalmiro::test
