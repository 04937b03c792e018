#pragma once
// A player's clock as a value: the seconds it has run, as the stopwatch keeps them. Its text
// "hh:mm:ss" is how the panel shows it and the state dump writes it, and how the rule compares
// it with the time limit, which the set-up keeps in that form.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kalmiro {

class Clock {
public:
    // The most its two digits of hours show: where the stopwatch stands.
    static constexpr long kLongest = Platform::kLongestClock;

    constexpr Clock() = default;
    constexpr explicit Clock(double seconds) : seconds_(seconds) {}
    // A clock setting: "h:m:s" with one or two digits a field (the minutes and seconds may be
    // left out, as a time-of-day setting allows), hours to 99; nothing else is one.
    static std::optional<Clock> Of(std::string_view text);

    constexpr double Seconds() const { return seconds_; }
    // The seconds its text shows, at most 99:59:59.
    long WholeSeconds() const;
    std::string Text() const;
    // The rule's one comparison: a clock reaches a limit ("hh:mm:ss") when it shows it.
    bool Shows(std::string_view limit) const { return Text() == limit; }

    friend constexpr bool operator==(const Clock&, const Clock&) = default;

private:
    double seconds_ = 0;
};

inline constexpr Clock kZeroClock{};

}  // namespace kalmiro
