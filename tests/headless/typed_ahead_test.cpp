// Keys typed ahead while the game is busy (drawing, pausing, sounding) are dropped at every
// place the game empties the key buffer, and only there: each key typed ahead behind the key
// that starts the busy stretch must leave the game exactly as if it had never been typed,
// while the same key pressed when the game next asks must act.

#include <gtest/gtest.h>

#include "end/counting.h"
#include "record/record_support.h"

namespace kalmiro::test {
namespace {

struct AheadCase {
    const char* name;
    std::string before;  // the script up to the busy stretch
    const char* start;   // the key that starts it
    const char* ahead;   // keys typed ahead behind it
};

void PrintTo(const AheadCase& c, std::ostream* out) { *out << c.name; }

std::string Ended() { return EvenGame() + "keys ESC\n"; }        // at Black's question
std::string Counted() { return Ended() + "keys N N\n"; }        // at Black's counting prompt

const AheadCase kAheadCases[] = {
    {"MainMenu", Ended() + "keys Y N\n", "X", "1"},
    {"NewGameSetup", "keys 1\nline \"B\"\nline \"W\"\ntype \"01:00:00\"\n", "ENTER", "SPACE"},
    {"Placement", EvenGame(), "SPACE", "4"},
    {"BlacksQuestion", EvenGame(), "ESC", "Y"},
    {"WhitesQuestion", Ended(), "N", "Y"},
    {"SavePrompt", Ended(), "Y", "N"},
    {"MenuReturn", Ended() + "keys Y\n", "N", "X"},
    {"BlacksCountingPrompt", Ended() + "keys N\n", "N", "S"},
    {"BlacksCountingPromptAnswered", Counted(), "S", "S"},
    {"WhitesCountingPrompt", Counted() + "keys S\n", "ESC", "6"},
    {"WhitesCountingPromptAnswered", Counted() + "keys ESC\n", "6", "6"},
    {"HandicapReplayStart", "keys 3\ntype \"handicap_count.gib\"\n", "ENTER", "SPACE"},
};

// Everything a player could tell apart: the game's values and the screen.
struct Seen {
    explicit Seen(const std::string& script) {
        auto run = Play(script);
        state = StateDump(run->game, run->platform.Now()).dump(1);
        screen = run->platform.screen().Capture(0, 0, Screen::kWidth - 1, Screen::kHeight - 1);
    }
    bool operator==(const Seen&) const = default;
    std::string state;
    Image screen;
};

class TypedAhead : public RecordFolder, public ::testing::WithParamInterface<AheadCase> {
protected:
    void SetUp() override {
        RecordFolder::SetUp();
        Copy("handicap_count.gib");
    }
};

TEST_P(TypedAhead, IsDroppedAsIfNeverTyped) {
    const AheadCase& c = GetParam();
    const Seen never(c.before + "keys " + c.start + "\n");
    const Seen typedAhead(c.before + "ahead " + c.start + " " + c.ahead + "\n");
    const Seen pressedLater(c.before + "keys " + c.start + " " + c.ahead + "\n");
    EXPECT_TRUE(typedAhead == never) << "the keys typed ahead acted:\n" << typedAhead.state;
    EXPECT_FALSE(pressedLater == never) << "the same keys pressed when asked must act";
}

INSTANTIATE_TEST_SUITE_P(EveryFlush, TypedAhead, ::testing::ValuesIn(kAheadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Twenty keys typed ahead in a turn: up and down by turns, so only where the buffer cuts them
// does the cursor end a row above where it stood.
TEST(TypedAhead, KeysPastTheBuffersFifteenNeverAct) {
    const auto start = Play(EvenGame());
    std::string ahead = "ahead";
    for (int i = 0; i < 10; ++i) ahead += " W Z";
    const auto run = Play(EvenGame() + ahead + "\n");
    EXPECT_EQ(SceneName(run->game.Scene), "BlackTurn");
    EXPECT_EQ(run->game.CursorX, start->game.CursorX);
    EXPECT_EQ(run->game.CursorY, start->game.CursorY - 10) << "the sixteenth key, a Z, acted";
}

// The prompt after a claim empties the buffer again, so the claim's own flush shows only when
// the fill is watched by itself.
TEST(TypedAhead, AClaimDropsTheKeysTypedWhileItRan) {
    for (const bool fill : {true, false}) {
        Table table;
        table.platform.AppendScript(ParseScript("ahead SPACE S\n"));
        ASSERT_EQ(table.platform.PollKey(), " ");
        if (fill) HouseFill(table.game, table.platform, kBlack);
        Key next;
        try {
            next = table.platform.PollKey();
        } catch (const StopRun&) {
            next = "(none)";
        }
        EXPECT_EQ(next, fill ? "(none)" : "S");
        EXPECT_EQ(table.game.Houses[kBlack], fill ? kPoints : 0);
    }
}

}  // namespace
}  // namespace kalmiro::test
