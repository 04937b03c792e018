// The headless driver's script: what each command means, and how a bad line is refused.

#include <gtest/gtest.h>

#include "headless/script.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

TEST(Script, EveryCommandParses) {
    const auto commands = ParseScript(
        "# a comment\n"
        "keys W w , F1 KP8 ESC SPACE   # keys\n"
        "\n"
        "type \"A \\\"b\\\" #\"\n"
        "line \"\"\n"
        "ahead 8 8\r\n"
        "wait 1.5\n"
        "shot out.png\n"
        "state out.json");
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0].keys, (std::vector<ScriptKey>{{"W"}, {"w"}, {","}, {keys::Extended(59)}, {"", 8},
                                                         {"\x1b"}, {" "}}));
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].keys, (std::vector<ScriptKey>{{"A"}, {" "}, {"\""}, {"b"}, {"\""}, {" "}, {"#"}}));
    EXPECT_EQ(commands[2].keys, (std::vector<ScriptKey>{{"\r"}}));
    EXPECT_EQ(commands[3].kind, ScriptCommand::Kind::Ahead);
    EXPECT_EQ(commands[4].seconds, 1.5);
    EXPECT_EQ(commands[5].file, "out.png");
    EXPECT_EQ(commands[6].kind, ScriptCommand::Kind::State);
    EXPECT_EQ(commands[6].line, 9);
}

TEST(Script, BadLinesAreRefusedNamingTheLine) {
    for (const char* bad : {"keys NOSUCHKEY", "keys", "wait soon", "wait -1", "wait 1e9", "wait 1 2",
                            "type \"unclosed", "type noquotes", "line \"a\" extra", "shot", "state a b",
                            "frobnicate 3", "KEYS 1"}) {
        try {
            ParseScript(std::string("keys 1\n# fine\n") + bad + "\n");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, 3) << bad;
            EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
        }
    }
}

TEST(Driver, WaitLetsVirtualTimePassWithoutKeys) {
    auto run = Play("wait 2.5\n");
    EXPECT_NEAR(run->platform.Now(), 2.5, 0.01);
    EXPECT_EQ(run->game.Scene, "MainMenu");
}

TEST(Driver, StateDumpHoldsTheGameUnderItsOwnNames) {
    auto run = Play(EvenGame() + "keys SPACE\n");
    const auto dump = StateDump(run->game, run->platform.Now());
    EXPECT_EQ(dump["Scene"], "WhiteTurn");
    EXPECT_EQ(dump["Board"].size(), 362u);
    EXPECT_EQ(dump["Board"][181], 10);
    EXPECT_EQ(dump["MoveCount"], 1);
    EXPECT_EQ(dump["MoveRecord"], nlohmann::json::array({181.1}));
    EXPECT_EQ(dump["BlackName"], "BLACK");
    EXPECT_EQ(dump["TimeLimit"], "01:00:00");
}

}  // namespace
}  // namespace kalmiro::test
