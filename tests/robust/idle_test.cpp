// A game that waits for a key must leave the picture alone, except for the clock's seconds: the
// window presents a frame whenever the screen's generation moves, so a generation raised on
// every poll costs a frame and CPU on every poll.

#include <gtest/gtest.h>

#include "headless/headless.h"
#include "support/support.h"

namespace kalmiro {
namespace {

// Counts the polls at which the picture had changed since the poll before, within the last
// command of the script (a long wait).
class WatchedPolls : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    Key PollKey() override {
        const Key key = HeadlessPlatform::PollKey();
        if (ScriptUsedUp()) {
            if (watching_ && screen().Generation() != last_) ++changes;
            watching_ = true;
            last_ = screen().Generation();
        }
        return key;
    }
    int changes = 0;

private:
    bool watching_ = false;
    std::uint64_t last_ = 0;
};

int PictureChangesWhileWaiting(const std::string& script) {
    Game game;
    WatchedPolls platform(ParseScript(script));
    try {
        RunGame(game, platform);
    } catch (const StopRun&) {
    }
    return platform.changes;
}

TEST(Waiting, ChangesThePictureOnlyWhenTheClockTicks) {
    // Five and a half seconds of a turn, polled 5500 times: the clock shows five new seconds.
    EXPECT_EQ(PictureChangesWhileWaiting(test::EvenGame() + "wait 5.5\n"), 5);
    // At the menu, and in the questions after a game, nothing moves at all.
    EXPECT_EQ(PictureChangesWhileWaiting("wait 5\n"), 0);
    EXPECT_EQ(PictureChangesWhileWaiting(test::EvenGame() + "keys ESC\nwait 5\n"), 0);
    EXPECT_EQ(PictureChangesWhileWaiting(test::EvenGame() + "keys ESC Y\nwait 5\n"), 0);
}

}  // namespace
}  // namespace kalmiro
