// The platform core shared by every backend: the stopwatch, drawing, screenshots.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "platform/screenshot.h"
#include "platform/utf8.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

TEST(Utf8, ReadsAndWritesEveryLengthAndRefusesWhatIsNotUtf8) {
    const std::u32string characters = {U'a', U'\u00FC', U'\u20AC', U'\U0001F600'};
    std::string text;
    for (const char32_t c : characters) utf8::Append(text, c);
    EXPECT_EQ(text, "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::Decode(text), characters);
    for (const char* bad : {"\x80", "\xC0\x80", "\xC3", "\xE2\x82", "\xE2\x28\xAC", "\xF5\x80\x80\x80"})
        EXPECT_EQ(utf8::Decode(bad), std::nullopt) << bad;
    EXPECT_EQ(utf8::OneCharacter("\xC3\xBC"), U'\u00FC');
    EXPECT_EQ(utf8::OneCharacter("ab"), 0);
    EXPECT_EQ(utf8::OneCharacter(""), 0);
}

// Only well-formed UTF-8 is read: each case is the bytes and the characters they hold, or none.
struct Spelling {
    const char* what;
    std::string bytes;
    std::optional<std::u32string> characters;
};

TEST(Utf8, ReadsOnlyWellFormedCharacters) {
    const std::optional<std::u32string> none;
    for (const Spelling& c : {
             Spelling{"U+0080, the first of two bytes", "\xC2\x80", U"\u0080"},
             Spelling{"U+07FF, the last of two bytes", "\xDF\xBF", U"\u07FF"},
             Spelling{"U+0800, the first of three bytes", "\xE0\xA0\x80", U"\u0800"},
             Spelling{"U+D7FF, just below the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
             Spelling{"U+E000, just above the surrogates", "\xEE\x80\x80", U"\uE000"},
             Spelling{"U+FFFF, the last of three bytes", "\xEF\xBF\xBF", U"\uFFFF"},
             Spelling{"U+10000, the first of four bytes", "\xF0\x90\x80\x80", U"\U00010000"},
             Spelling{"U+10FFFF, the last character", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
             Spelling{"a NUL among letters", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
             Spelling{"'/' in two bytes", "\xC0\xAF", none},
             Spelling{"'A' in two bytes", "\xC1\x81", none},
             Spelling{"'A' in three bytes", "\xE0\x81\x81", none},
             Spelling{"U+07FF in three bytes", "\xE0\x9F\xBF", none},
             Spelling{"'A' in four bytes", "\xF0\x80\x81\x81", none},
             Spelling{"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", none},
             Spelling{"the surrogate U+D800", "\xED\xA0\x80", none},
             Spelling{"the surrogate U+DFFF", "\xED\xBF\xBF", none},
             Spelling{"a surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", none},
             Spelling{"U+110000", "\xF4\x90\x80\x80", none},
             Spelling{"U+13FFFF", "\xF4\xBF\xBF\xBF", none},
             Spelling{"a lead past F4", "\xF5\x80\x80\x80", none},
             Spelling{"the lead FF", "\xFF", none},
             Spelling{"two bytes cut short", "a\xC3", none},
             Spelling{"three bytes cut short", "\xE2\x82", none},
             Spelling{"four bytes cut short", "\xF0\x9F\x98", none},
             Spelling{"a letter where a continuation belongs", "\xF0\x9F\x98" "a", none},
             Spelling{"a stray continuation byte", "a\x80" "b", none},
             Spelling{"a continuation too many", "\xC3\xBC\xBC", none},
         })
        EXPECT_EQ(utf8::Decode(c.bytes), c.characters) << c.what;
    // What is written reads back, at every edge of every length.
    for (const char32_t c : {U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFF',
                             U'\U00010000', U'\U0010FFFF'}) {
        std::string text;
        utf8::Append(text, c);
        EXPECT_EQ(utf8::OneCharacter(text), c) << static_cast<unsigned long>(c);
    }
}

TEST(Stopwatch, CountsWholeSecondsFromTheSecondsSet) {
    HeadlessPlatform platform({});
    platform.SetClock(58);
    EXPECT_EQ(platform.ReadClock(), 58);
    platform.Wait(0.999);
    EXPECT_EQ(platform.ReadClock(), 58);
    platform.Wait(0.002);
    EXPECT_EQ(platform.ReadClock(), 59);
    platform.Wait(1);
    EXPECT_EQ(platform.ReadClock(), 60);
    platform.SetClock(1 * 3600 + 59 * 60 + 59);
    platform.Wait(1);
    EXPECT_EQ(platform.ReadClock(), 2 * 3600);
}

TEST(Stopwatch, NeverSkipsASecondAfterAStall) {
    HeadlessPlatform platform({});
    platform.SetClock(57);
    platform.Wait(5);
    EXPECT_EQ(platform.ReadClock(), 58);
    EXPECT_EQ(platform.ReadClock(), 59);
    EXPECT_EQ(platform.ReadClock(), 60);
    EXPECT_EQ(platform.ReadClock(), 61);
    EXPECT_EQ(platform.ReadClock(), 62);
    EXPECT_EQ(platform.ReadClock(), 62);
}

// A waiting window sleeps until ClockChangesAt(): it must be the moment the next reading
// differs, and no later, or a second would be shown late or never seen.
TEST(Stopwatch, TellsWhenItsReadingNextChanges) {
    HeadlessPlatform platform({});
    platform.Wait(0.25);
    platform.SetClock(58);
    const double set = platform.Now();
    EXPECT_DOUBLE_EQ(platform.ClockChangesAt(), set + 1);
    platform.Wait(0.5);
    EXPECT_EQ(platform.ReadClock(), 58);
    EXPECT_DOUBLE_EQ(platform.ClockChangesAt(), set + 1);
    platform.Wait(platform.ClockChangesAt() - platform.Now());
    EXPECT_EQ(platform.ReadClock(), 59);
    EXPECT_DOUBLE_EQ(platform.ClockChangesAt(), set + 2);
    // After a stall the readings catch up one a pass: the next change is already due.
    platform.Wait(3.5);
    EXPECT_EQ(platform.ReadClock(), 60);
    EXPECT_LE(platform.ClockChangesAt(), platform.Now());
    const std::uint64_t readings = platform.ClockReadings();
    EXPECT_EQ(platform.ReadClock(), 61);
    EXPECT_EQ(platform.ReadClock(), 62);
    EXPECT_EQ(platform.ClockReadings(), readings + 2);
    EXPECT_GT(platform.ClockChangesAt(), platform.Now());
}

// Two digits of hours show no more than 99:59:59: the clock stands there rather than start again
// at 00 hours (120 hours read 20:00:00), and a waiting window no longer wakes for its next second.
TEST(Stopwatch, StandsAtNinetyNineHoursFiftyNineMinutesFiftyNineSeconds) {
    HeadlessPlatform platform({});
    platform.SetClock(Platform::kLongestClock - 1);
    platform.Wait(1);
    EXPECT_EQ(platform.ReadClock(), Platform::kLongestClock);
    EXPECT_EQ(platform.ClockChangesAt(), std::numeric_limits<double>::infinity());
    for (const double hours : {1.0 / 3600, 20.0, 1000.0}) {
        platform.Wait(hours * 3600);
        EXPECT_EQ(platform.ReadClock(), Platform::kLongestClock) << hours;
    }
    platform.SetClock(0);
    platform.Wait(120 * 3600);
    long reading = 0;
    for (int i = 0; i < 400000 && reading != Platform::kLongestClock; ++i) reading = platform.ReadClock();
    EXPECT_EQ(reading, Platform::kLongestClock);
    EXPECT_EQ(platform.ReadClock(), Platform::kLongestClock);
}

// Seconds set with a fraction keep it as the part of a second already run; seconds the
// readings cannot show are held to the nearest they can.
TEST(Stopwatch, KeepsTheFractionSetAndHoldsWhatItCannotShow) {
    struct Case {
        double set, wait;
        long read;
    };
    for (const Case& c : {Case{57.75, 0.2, 57}, Case{57.75, 0.25, 58}, Case{59.5, 0.5, 60}, Case{-5, 0.5, 0},
                          Case{-0.5, 0.75, 0}, Case{1e9, 0, Platform::kLongestClock},
                          Case{Platform::kLongestClock + 0.5, 1, Platform::kLongestClock}}) {
        HeadlessPlatform platform({});
        platform.SetClock(c.set);
        platform.Wait(c.wait);
        EXPECT_EQ(platform.ReadClock(), c.read) << c.set << " and " << c.wait;
    }
}

TEST(Drawing, CircleOfRadiusFourIsNineByNineAndFillStopsAtItsRim) {
    Screen screen;
    screen.DrawCircle(40, 40, 4, 3);
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (screen.Pixel(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_EQ(right - left + 1, 9);
    EXPECT_EQ(bottom - top + 1, 9);
    screen.FloodFill(40, 40, 3, 3);
    EXPECT_EQ(screen.Pixel(40, 40), 3);
    EXPECT_EQ(screen.Pixel(36, 36), 0);  // a corner outside the rim
    EXPECT_EQ(screen.Pixel(50, 50), 0);
}

TEST(Drawing, NothingIsWrittenOutsideTheScreen) {
    Screen screen;
    screen.DrawLine(-50, -50, 400, 300, 3);
    screen.FillBox(310, 190, 400, 400, 3);
    screen.DrawCircle(319, 199, 30, 3);
    Image image{9, 9, std::vector<std::uint8_t>(81, 3)};
    screen.PutXor(315, 195, image);
    screen.PutXor(-4, -4, image);
    screen.FloodFill(500, 500, 3, 3);
    EXPECT_EQ(screen.Pixel(319, 199), 0);  // filled, then put over by exclusive-or
    EXPECT_EQ(screen.Pixel(0, 0), 3);
}

// The text grid keeps what was written, where a picture drawn over it would read back as
// no character (a stone in a gap of a question, the cursor over a prompt), until the screen
// is cleared.
TEST(TextGrid, KeepsWhatWasWrittenUnderAPictureUntilCleared) {
    Screen screen;
    const std::string question = "Did  's plaer";
    for (std::size_t i = 0; i < question.size(); ++i)
        screen.DrawCharacter(1, 1 + static_cast<int>(i), static_cast<unsigned char>(question[i]));
    EXPECT_EQ(screen.WrittenRow(1), question + std::string(27, ' '));
    Image stone{9, 9, std::vector<std::uint8_t>(81, 3)};
    screen.PutXor(28, 0, stone);
    EXPECT_NE(screen.TextRow(1).substr(0, 13), question);  // what the picture shows
    EXPECT_EQ(screen.WrittenRow(1).substr(0, 13), question);
    screen.DrawCharacter(1, 40, 'X');
    EXPECT_EQ(screen.WrittenRow(1)[39], 'X');
    EXPECT_EQ(screen.WrittenRow(2), std::string(40, ' '));
    EXPECT_EQ(screen.WrittenRow(0), std::string(40, ' '));  // no such row
    EXPECT_EQ(screen.WrittenRow(26), std::string(40, ' '));
    screen.Clear();
    EXPECT_EQ(screen.WrittenRow(1), std::string(40, ' '));
}

TEST(Screenshots, AFullDeviceIsSaidAndLeavesNothingBehind) {
    // A busy picture, so the writer fails in the middle of its rows and not only at the end.
    Screen screen;
    std::uint32_t noise = 12345;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            screen.SetPixel(x, y, static_cast<int>(noise >> 30));
        }
    // Under the sanitizers a leak or an object skipped on the way out fails the run.
    EXPECT_EQ(WriteScreenshot(screen, "/dev/full"), "cannot write /dev/full: No space left on device");
}

// F12's pictures are numbered files made new: a name already there, even as a link to nothing,
// is passed over, and nothing is ever created through a link.
class NumberedScreenshots : public InTempFolder {};
TEST_F(NumberedScreenshots, TakeTheNextNumberPastALinkToNothing) {
    namespace fs = std::filesystem;
    fs::create_symlink("elsewhere.png", "kalmiro-0001.png");
    const Screen screen;
    for (const char* expected : {"./kalmiro-0002.png", "./kalmiro-0003.png"}) {
        std::string name;
        EXPECT_EQ(WriteNextScreenshot(screen, &name), "");
        EXPECT_EQ(name, expected);
        EXPECT_EQ(ReadFile(name).substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status("elsewhere.png")));
    EXPECT_EQ(fs::read_symlink("kalmiro-0001.png"), "elsewhere.png");
}

}  // namespace
}  // namespace kalmiro::test
