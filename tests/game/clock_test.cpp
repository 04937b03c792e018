// A player's clock as a value: its settings, its "hh:mm:ss", and the rule's comparison.

#include <gtest/gtest.h>

#include <optional>

#include "game/clock.h"

namespace kalmiro::test {
namespace {

TEST(Clock, TakesShortFieldsAndNothingElse) {
    struct Case {
        const char* set;
        std::optional<const char*> text;
    };
    for (const Case& c : {Case{"0:0:10", "00:00:10"}, Case{"1", "01:00:00"}, Case{"12:30", "12:30:00"},
                          Case{"", std::nullopt}, Case{"abc", std::nullopt}, Case{"00:60:00", std::nullopt},
                          Case{"1:2:3:4", std::nullopt}, Case{"001:00:00", std::nullopt},
                          Case{"-1:00:00", std::nullopt}, Case{"1:", std::nullopt}, Case{"1::2", std::nullopt},
                          // A clock past a day, up to the hundred hours the display can show.
                          Case{"24:00:03", "24:00:03"}, Case{"99:59:59", "99:59:59"}}) {
        const std::optional<Clock> clock = Clock::Of(c.set);
        ASSERT_EQ(clock.has_value(), c.text.has_value()) << c.set;
        if (clock) {
            EXPECT_EQ(clock->Text(), *c.text) << c.set;
        }
    }
}

// The text shows the whole seconds run, a fraction left out, and stands at 99:59:59 as the
// stopwatch does (120 hours do not read 20:00:00).
TEST(Clock, ShowsTheWholeSecondsUpToNinetyNineHours) {
    struct Case {
        double seconds;
        const char* text;
        long whole;
    };
    for (const Case& c : {Case{0, "00:00:00", 0}, Case{37.75, "00:00:37", 37}, Case{59.999, "00:00:59", 59},
                          Case{60, "00:01:00", 60}, Case{725.5, "00:12:05", 725}, Case{86403, "24:00:03", 86403},
                          Case{Clock::kLongest, "99:59:59", Clock::kLongest},
                          Case{120 * 3600, "99:59:59", Clock::kLongest}, Case{-3, "00:00:00", 0}}) {
        EXPECT_EQ(Clock(c.seconds).Text(), c.text) << c.seconds;
        EXPECT_EQ(Clock(c.seconds).WholeSeconds(), c.whole) << c.seconds;
    }
    EXPECT_EQ(kZeroClock.Text(), "00:00:00");
}

// The limit is kept as the clock shows it: reached when the text is the same, in the same form.
TEST(Clock, ReachesALimitWhenItShowsIt) {
    EXPECT_TRUE(Clock(1800).Shows("00:30:00"));
    EXPECT_TRUE(Clock(1800.5).Shows("00:30:00"));
    EXPECT_FALSE(Clock(1799).Shows("00:30:00"));
    EXPECT_FALSE(Clock(1801).Shows("00:30:00"));
    EXPECT_FALSE(Clock(1800).Shows("0:30:00"));
    EXPECT_TRUE(kZeroClock.Shows("00:00:00"));
    EXPECT_TRUE(Clock(120 * 3600).Shows("99:59:59"));
}

}  // namespace
}  // namespace kalmiro::test
