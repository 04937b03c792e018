#pragma once
// The tunes the game plays, in the PC's music notation: notes A..G (with # or + a half tone up,
// - a half tone down, a length after it, dots lengthening it by half again each), P a rest,
// L the length of the notes that follow, O the octave, > and < one octave up and down, T the
// tempo in quarter notes a minute. Anything else is passed over; each value is kept within
// what the notation allows.

#include <deque>
#include <string_view>

namespace kalmiro {

// Notes of a tune: the frequency (0 for a rest) and length in seconds of each.
struct Note {
    double hertz;
    double seconds;
};
std::deque<Note> ParseNotes(std::string_view notes);

}  // namespace kalmiro
