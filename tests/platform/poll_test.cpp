// The one poll every backend shares, over a backend that only notes what it is asked to do:
// the key source first, the backend's wait as long as the idle rule lets it, the key buffer,
// the quit question.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/platform.h"

namespace kalmiro::test {
namespace {

class NotingBackend : public Platform {
public:
    // What each call of the backend was, in order: "await SLEEP", "answered KEY|none".
    std::vector<std::string> calls;
    // The letters the next waits take in, one each ("W" with Shift), ' ' for none.
    std::string typed;

    void FlushKeys() override { DropKeys(); }
    void PlayTone(int, double) override { Acted(); }
    void Beep() override { Acted(); }
    void PlayNotes(std::string_view) override { Acted(); }
    double Now() override { return now; }
    void Wait(double seconds) override {
        Acted();
        now += seconds;
    }
    double now = 0;

protected:
    void AwaitEvent() override {
        const double sleep = IdleSleep();
        calls.push_back("await " + (std::isinf(sleep) ? std::string("forever") : std::to_string(sleep)));
        if (typed.empty()) return;
        if (const char letter = typed.front(); letter != ' ') {
            keymap::KeyPress press{keymap::usage::Letter(letter), static_cast<char32_t>(letter | 0x20)};
            press.shift = true;
            KeyDown(press);
        }
        typed.erase(0, 1);
    }
    double KeySourceWait() const override { return 0.25; }
    void KeySourceAnswered(bool gotKey, double spent) override {
        calls.push_back(std::string("answered ") + (gotKey ? "key" : "none") + (spent >= 0 ? "" : " in negative time"));
    }
};

// A program's keys.
class Program {
public:
    std::deque<Key> keys;
    std::vector<double> waits;  // the wait it was allowed at each answer
    Key NextKey(double, double wait) {
        waits.push_back(wait);
        if (keys.empty()) return {};
        Key key = keys.front();
        keys.pop_front();
        return key;
    }
};

TEST(SharedPoll, AsksTheBackendToWaitOnlyAsLongAsTheIdleRuleLets) {
    NotingBackend platform;
    platform.typed = " W";
    EXPECT_EQ(platform.PollKey(), "");   // the first poll answers at once
    EXPECT_EQ(platform.PollKey(), "W");  // a loop that only waits: until a key comes
    EXPECT_EQ(platform.PollKey(), "");   // the last poll found a key: at once
    platform.Beep();
    EXPECT_EQ(platform.PollKey(), "");  // a sound since: at once
    EXPECT_EQ(platform.PollKey(), "");  // nothing since: until a key comes
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"await 0.000000", "await forever", "await 0.000000",
                                                         "await 0.000000", "await forever"}));
}

TEST(SharedPoll, APollAProgramAnswersAnswersAQuitAfterIt) {
    NotingBackend platform;
    Program program;
    program.keys = {"", "Q"};
    auto answer = [&program](double now, double wait) { return program.NextKey(now, wait); };
    int asked = 0;
    platform.SetQuitQuestion([&] {
        ++asked;
        return false;
    });
    platform.typed = "W";
    EXPECT_EQ(platform.PollFrom(answer), "");
    platform.AskQuit();  // the close button while the program thinks
    EXPECT_EQ(platform.PollFrom(answer), "Q");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(program.waits, (std::vector<double>{0.25, 0.25}));
    // The person's turn again: the poll after the program's answers at once, and takes the
    // key typed meanwhile.
    EXPECT_EQ(platform.PollKey(), "W");
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"answered none", "answered key", "await 0.000000"}));
}

}  // namespace
}  // namespace kalmiro::test
