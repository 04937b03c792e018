/*
 * Turns tune text into a queue of frequencies and durations in one left-to-right pass. The main
 * loop and its two helpers, for digits and for dots, move one shared cursor, so the order of their
 * calls matters. Octave, length and tempo hold until changed and start afresh with each call.
 */
#include "platform/tune.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kalmiro {

std::deque<Note> ParseNotes(std::string_view text) {
    std::deque<Note> notes;
    int octave = 4, length = 4, tempo = 120;
    size_t i = 0;
    auto number = [&](int fallback) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return fallback;
        int value = 0;
        // The bound keeps the value from overflowing: at most five digits are taken, and the main
        // loop passes over the rest.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 10000)
            value = value * 10 + (text[i++] - '0');
        return value;
    };
    auto seconds = [&](int noteLength) {
        // Length 0 counts as 1. At tempo 120 a quarter lasts 240 / 120 / 4 = 0.5 s, with one dot
        // 0.75, with two 0.875.
        double s = 240.0 / tempo / std::max(1, noteLength);
        double extra = s / 2;
        while (i < text.size() && text[i] == '.') {
            s += extra;
            extra /= 2;
            ++i;
        }
        return s;
    };
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    while (i < text.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
        if (c >= 'A' && c <= 'G') {
            int semitone = kSemitone[c - 'A'];
            if (i < text.size() && (text[i] == '#' || text[i] == '+')) { ++semitone; ++i; }
            else if (i < text.size() && text[i] == '-') { --semitone; ++i; }
            // Must be read before seconds() looks for dots, which follow the digits.
            const int own = number(length);
            // Octave 3 is the one that starts at middle C, so its A is 440 Hz.
            const double hertz = 440.0 * std::pow(2.0, (semitone - 9) / 12.0 + (octave - 3));
            notes.push_back({hertz, seconds(own)});
        } else if (c == 'P') {
            notes.push_back({0.0, seconds(number(length))});
        } else if (c == 'L') {
            length = std::clamp(number(4), 1, 64);
        } else if (c == 'O') {
            octave = std::clamp(number(4), 0, 6);
        } else if (c == 'T') {
            tempo = std::clamp(number(120), 32, 255);
        } else if (c == '>') {
            octave = std::min(octave + 1, 6);
        } else if (c == '<') {
            octave = std::max(octave - 1, 0);
        }
    }
    return notes;
}

}  // namespace kalmiro
