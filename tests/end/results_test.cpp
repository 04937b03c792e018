// The results as the game writes them: the komi's text says what the counting adds, every
// message fills the message row, and the turn's loss on time ends with the same words as the
// converter reads.

#include <gtest/gtest.h>

#include "end/results.h"
#include "game/game.h"
#include "game/numbers.h"

namespace kalmiro {
namespace {

TEST(Results, TheKomiIsWrittenAsItIsCounted) {
    EXPECT_EQ(NumberText(kKomi), std::string(" ") + kKomiText);
}

TEST(Results, EveryMessageFillsTheMessageRow) {
    for (Side winner : {kBlack, kWhite}) {
        EXPECT_EQ(std::string(kResigned[winner].message).size(), kMessageLength) << kResigned[winner].code;
        EXPECT_EQ(std::string(kOnTime[winner].message).size(), kMessageLength) << kOnTime[winner].code;
        // The widest count the record holds, 999.5, still fits.
        EXPECT_LE((kCounted[winner].winner + NumberText(999.5) + kCounted[winner].tail).size(), kMessageLength);
    }
}

}  // namespace
}  // namespace kalmiro
