// Any bytes as a tune in music notation. The reader must end, and every note it gives must be
// one a speaker can sound: a frequency and a length that are finite and not negative. No byte
// gives more than one note, and no note lasts longer than a whole note at the slowest tempo
// with every dot it can carry, so a tune of N bytes lasts at most N such notes.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/tune.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "notes_fuzz: %s\n", what.c_str());
    std::abort();
}

// A whole note at tempo 32 lasts 7.5 s; its dots add a half, a quarter, ... of that.
constexpr double kLongestNote = 2 * 240.0 / 32;

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto notes = ParseNotes(text);
    if (notes.size() > size) Fault(std::to_string(notes.size()) + " notes from " + std::to_string(size) + " bytes");
    double total = 0;
    for (const Note& note : notes) {
        if (!std::isfinite(note.hertz) || note.hertz < 0) Fault("a note of " + std::to_string(note.hertz) + " Hz");
        if (!std::isfinite(note.seconds) || note.seconds < 0)
            Fault("a note of " + std::to_string(note.seconds) + " s");
        if (note.seconds > kLongestNote) Fault("a note of " + std::to_string(note.seconds) + " s, longer than any");
        total += note.seconds;
    }
    if (total > kLongestNote * static_cast<double>(size))
        Fault("a tune of " + std::to_string(size) + " bytes lasting " + std::to_string(total) + " s");
    return 0;
}
