/*
 * Turns a typed setting into seconds and seconds back into "hh:mm:ss": "1:5" is read as 3900 and
 * written as "01:05:00".
 */
#include "game/clock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kalmiro {

std::optional<Clock> Clock::Of(std::string_view text) {
    long fields[3] = {0, 0, 0};
    int field = 0;
    size_t i = 0;
    while (true) {
        int digits = 0;
        long value = 0;
        // Reads up to three digits, so that a third one is seen and refused below.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 3) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 2) return std::nullopt;
        fields[field++] = value;
        if (i == text.size()) break;
        if (text[i] != ':' || field == 3) return std::nullopt;
        ++i;
    }
    if (fields[1] > 59 || fields[2] > 59) return std::nullopt;
    return Clock(static_cast<double>(fields[0] * 3600 + fields[1] * 60 + fields[2]));
}

long Clock::WholeSeconds() const {
    // The negated test sends NaN to 0 too; the cap comes before the cast, which is undefined for a
    // double too large for long.
    if (!(seconds_ > 0)) return 0;
    return seconds_ >= kLongest ? kLongest : static_cast<long>(std::floor(seconds_));
}

std::string Clock::Text() const {
    const long s = WholeSeconds();
    char text[64];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

}  // namespace kalmiro
