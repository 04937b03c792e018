// The game's number forms: the figures of the record and the result, the panels' fields.

#include <gtest/gtest.h>

#include "game/numbers.h"

namespace kalmiro::test {
namespace {

TEST(NumberForms, AsTheRecordAndThePanelsShowThem) {
    struct Case {
        double value;
        const char* text;
    };
    // Zero and above open with a blank where -3 has its sign. The fractions are floats widened to
    // double: 73.1f arrives as about 73.0999985, so the text must stop at a float's precision to
    // read 73.1.
    for (const Case& c : {Case{73.1f, " 73.1"}, Case{99.9f, " 99.9"}, Case{45, " 45"}, Case{1, " 1"},
                          Case{50.5f, " 50.5"}, Case{2.5f, " 2.5"}, Case{0.5f, " 0.5"}, Case{361.2f, " 361.2"},
                          Case{187.1f, " 187.1"}, Case{0, " 0"}, Case{-3, "-3"}, Case{1234567, " 1234567"}})
        EXPECT_EQ(NumberText(c.value), c.text) << c.value;
    struct Formatted {
        const char* pattern;
        double value;
        const char* text;
    };
    // The pattern's length is the field's width, filled from the right, and 12.6 rounds to 13.
    // 1234 overflows ### and is shown whole behind a % instead of losing figures.
    for (const Formatted& c : {Formatted{"###", 0, "  0"}, Formatted{"###", 7, "  7"}, Formatted{"###", 100, "100"},
                               Formatted{"###", 12.6, " 13"}, Formatted{"###", 1234, "%1234"},
                               Formatted{"###.#", 50.5, " 50.5"}, Formatted{"###.#", 5.5, "  5.5"},
                               Formatted{"###.#", 180.5, "180.5"}})
        EXPECT_EQ(FormatNumber(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

}  // namespace
}  // namespace kalmiro::test
