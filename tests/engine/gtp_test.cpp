// The protocol from the controller's side, against fake engines: which answer belongs to which
// question, and how long any one call may keep the game waiting.

#include <gtest/gtest.h>

#include <limits>

#include "engine/gtp.h"

namespace kalmiro {
namespace {

using engine::Answer;
using engine::GtpEngine;

const std::string kFake = std::string(KALMIRO_TEST_DATA) + "/../engine/fake_gtp.py";

// Every call has come back; the last answer, or nothing while none has come.
std::optional<Answer> ReceiveFor(GtpEngine& engine, double seconds, int calls) {
    for (int i = 0; i < calls; ++i)
        if (auto answer = engine.Receive(seconds)) return answer;
    return std::nullopt;
}

// Commands are numbered, so answers to nothing asked (a second answer, an extra one without
// a number) are dropped and the next question still gets its own answer; an engine that
// never numbers its answers is followed in order.
TEST(GtpAnswers, AnswersToNothingAskedAreDropped) {
    for (const char* mode : {"twice", "unasked", "noids", "plays"}) {
        SCOPED_TRACE(mode);
        GtpEngine engine({"python3", kFake, mode}, 5);
        ASSERT_EQ(engine.Start(), "");
        const Answer move = engine.Ask("genmove black", true);
        EXPECT_TRUE(move.ok());
        EXPECT_EQ(move.text, "A19");
        const Answer name = engine.Ask("name");
        EXPECT_EQ(name.text, std::string("Fake ") + mode);
        EXPECT_TRUE(engine.Ask("play white B19").ok());
        EXPECT_EQ(engine.Ask("genmove black", true).text, "C19");
        engine.Stop();
    }
}

// The end of an answer may come in another read than the line before it.
TEST(GtpAnswers, AnAnswerSplitAcrossReadsIsFound) {
    GtpEngine engine({"sh", "-c", "read l; printf '=1 D'; sleep 0.1; printf '4\\n'; sleep 0.1; printf '\\n'; sleep 5"},
                     5);
    ASSERT_EQ(engine.Start(), "");
    const Answer answer = engine.Ask("genmove black", true);
    EXPECT_TRUE(answer.ok()) << answer.text;
    EXPECT_EQ(answer.text, "D4");
}

// An engine that keeps writing and never ends its answer: each Receive still returns in its
// own time, long before the time-out, and an answer past the longest any engine gives is a
// broken engine, said at once.
TEST(GtpAnswers, AnEngineThatKeepsWritingStillGivesTheGameItsTurn) {
    GtpEngine chatty({"python3", kFake, "chatty"}, 3);
    ASSERT_EQ(chatty.Start(), "");
    ASSERT_TRUE(chatty.Ask("name").ok());  // it has started, and now chats
    ASSERT_TRUE(chatty.Send("genmove black"));
    for (const double seconds : {0.5, 0.5, 0.0, 0.5}) EXPECT_EQ(chatty.Receive(seconds), std::nullopt);
    EXPECT_TRUE(chatty.Running());
    chatty.Stop();

    GtpEngine endless({"python3", kFake, "endless"}, 5);
    ASSERT_EQ(endless.Start(), "");
    ASSERT_TRUE(endless.Send("genmove black"));
    const auto answer = ReceiveFor(endless, 0.5, 20);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, Answer::Failure);
    EXPECT_EQ(answer->text, "endless answer");
    EXPECT_FALSE(endless.Running());
}

// The time-out holds from the first answer on, and a limit set for a whole turn cuts every
// answer short (one still to come: an answer already written is read before the limit is
// looked at).
TEST(GtpAnswers, NoAnswerIsWaitedForPastTheTimeOutOrTheLimit) {
    GtpEngine slow({"python3", kFake, "slow", "3"}, 0.5);
    ASSERT_EQ(slow.Start(), "");
    const Answer first = slow.Ask("name");
    EXPECT_EQ(first.kind, Answer::Failure);
    EXPECT_EQ(first.text, "no answer in time");

    GtpEngine limited({"python3", kFake, "thinks", "0.5"}, 5);
    ASSERT_EQ(limited.Start(), "");
    EXPECT_TRUE(limited.Ask("name").ok());
    limited.LimitTo(RealSeconds() + 0.1);
    EXPECT_EQ(limited.Ask("genmove black", true).text, "no answer in time");
    limited.LimitTo(std::numeric_limits<double>::infinity());
    ASSERT_EQ(limited.Start(), "");
    EXPECT_EQ(limited.Ask("genmove black", true).text, "A19");
}

}  // namespace
}  // namespace kalmiro
