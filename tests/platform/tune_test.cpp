// Tunes in the PC's music notation, as the game's sounds are written: what each note sounds and
// how long, the defaults, and the values kept within what the notation allows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/tune.h"

namespace kalmiro::test {
namespace {

TEST(Tunes, TheTurnTuneIsThreeShortNotesWithRests) {
    const auto notes = ParseNotes("L32BP32Bp32b");
    ASSERT_EQ(notes.size(), 5u);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].seconds, 1.0 / 16, 1e-9);
        EXPECT_EQ(notes[i].hertz > 0, i % 2 == 0);
    }
    EXPECT_NEAR(notes[0].hertz, 987.77, 0.01);
}

// Each tune's notes as "HERTZ/SECONDS", to two decimals.
std::vector<std::string> Heard(std::string_view tune) {
    std::vector<std::string> heard;
    for (const Note& note : ParseNotes(tune)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.2f/%.4f", note.hertz, note.seconds);
        heard.push_back(text);
    }
    return heard;
}

TEST(Tunes, ReadEveryMarkOfTheNotation) {
    const struct {
        const char* tune;
        std::vector<std::string> heard;
    } cases[] = {
        // Octave 4 and quarter notes at 120 a minute unless said: A of octave 3 is 440 Hz.
        {"A", {"880.00/0.5000"}},
        {"O3A", {"440.00/0.5000"}},
        {"o3c", {"261.63/0.5000"}},
        {"O3A#A+A-", {"466.16/0.5000", "466.16/0.5000", "415.30/0.5000"}},
        // A note's own length, then the one L sets, and the tempo's.
        {"O3A8AL2AT60A", {"440.00/0.2500", "440.00/0.5000", "440.00/1.0000", "440.00/2.0000"}},
        // Dots: a half again, then a quarter.
        {"O3A.A..", {"440.00/0.7500", "440.00/0.8750"}},
        {"P8P", {"0.00/0.2500", "0.00/0.5000"}},
        {"O3>A<<A", {"880.00/0.5000", "220.00/0.5000"}},
        // Kept within the notation: octaves 0..6, lengths 1..64, tempi 32..255.
        {"O9A>A", {"3520.00/0.5000", "3520.00/0.5000"}},
        {"O0<C", {"32.70/0.5000"}},
        {"L99AL0A", {"880.00/0.0312", "880.00/2.0000"}},
        {"T1AT999A", {"880.00/1.8750", "880.00/0.2353"}},
        // Anything else is passed over.
        {"X Y,A;", {"880.00/0.5000"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Heard(c.tune), c.heard) << c.tune;
}

}  // namespace
}  // namespace kalmiro::test
