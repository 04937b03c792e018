// The idle rule by which the window and the page sleep while the game waits, and the headless
// driver skips the polls that would find nothing new: on its own, then as a backend drives it.

#include <gtest/gtest.h>

#include <limits>

#include "headless/headless.h"
#include "platform/idle.h"

namespace kalmiro::test {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

TEST(IdleRule, OnItsOwnSleepsOnlyAfterAnEmptyPollWithNothingDone) {
    const struct Case {
        const char* what;
        bool lastEmpty, acted, keyWaiting, screenChanged, clockRead;
        double sleep;
    } cases[] = {
        {"a loop that only waits for a key: a menu", true, false, false, false, false, kForever},
        {"a loop that reads the stopwatch: until it changes", true, false, false, false, true, 0.4},
        {"the last poll found a key", false, false, false, false, false, 0},
        {"a wait, a sound or a program's answer since", true, true, false, false, false, 0},
        {"a key waiting", true, false, true, false, false, 0},
        {"a changed screen", true, false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        IdleRule rule;
        rule.Polled(c.lastEmpty, 7, 3);
        if (c.acted) rule.Acted();
        const std::uint64_t generation = c.screenChanged ? 8 : 7, readings = c.clockRead ? 4 : 3;
        EXPECT_EQ(rule.OnlyWaits(c.keyWaiting, generation), c.sleep > 0) << c.what;
        EXPECT_EQ(rule.Sleep(c.keyWaiting, generation, readings, 0.4), c.sleep) << c.what;
    }
    IdleRule rule;
    EXPECT_EQ(rule.Sleep(false, 0, 0, 1), 0) << "the first poll";
    rule.Polled(true, 0, 0);
    EXPECT_EQ(rule.Sleep(false, 0, 1, -0.5), 0) << "still catching up after a stall";
    rule.Acted();
    rule.Polled(true, 0, 1);
    EXPECT_EQ(rule.Sleep(false, 0, 1, 1), kForever) << "a poll forgets what was done before it";
}

// Driven as a backend drives it: a poll, then Polled with what it found. Its time passes
// without the game doing anything (a wait of the game's own counts as something done).
class SleepingBackend : public HeadlessPlatform {
public:
    SleepingBackend() : HeadlessPlatform({}) {}
    using Platform::Acted;
    using Platform::IdleSleep;
    using Platform::Polled;
    double Now() override { return HeadlessPlatform::Now() + passed_; }
    void Pass(double seconds) { passed_ += seconds; }

private:
    double passed_ = 0;
};

TEST(IdleRule, SleepsOnlyWhileALoopOnlyWaits) {
    SleepingBackend platform;
    const double forever = kForever;
    EXPECT_EQ(platform.IdleSleep(), 0) << "the first poll";
    platform.Polled(true);
    EXPECT_EQ(platform.IdleSleep(), forever) << "polled again with nothing done: a menu";
    // A turn reads the stopwatch each pass: it sleeps until the reading changes, no longer.
    platform.SetClock(58);
    platform.Polled(true);
    platform.Pass(0.25);
    EXPECT_EQ(platform.ReadClock(), 58);
    EXPECT_DOUBLE_EQ(platform.IdleSleep(), 0.75);
    platform.Pass(0.75);
    EXPECT_EQ(platform.ReadClock(), 59);
    EXPECT_DOUBLE_EQ(platform.IdleSleep(), 1);
    // Still catching up after a stall: at once.
    platform.Polled(true);
    platform.Pass(3.5);
    EXPECT_EQ(platform.ReadClock(), 60);
    EXPECT_EQ(platform.IdleSleep(), 0);
    // Anything done since the last poll, or a key found or waiting, answers at once.
    platform.Polled(true);
    platform.Acted();
    EXPECT_EQ(platform.IdleSleep(), 0) << "a wait or a sound";
    platform.Polled(true);
    platform.SetPixel(5, 5, 3);
    EXPECT_EQ(platform.IdleSleep(), 0) << "a changed screen";
    platform.Polled(false);
    EXPECT_EQ(platform.IdleSleep(), 0) << "the last poll found a key";
    platform.Polled(true);
    platform.AskQuit();
    EXPECT_EQ(platform.IdleSleep(), 0) << "a quit waiting to be asked";
}

}  // namespace
}  // namespace kalmiro::test
