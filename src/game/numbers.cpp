#include "game/numbers.h"

#include <cmath>
#include <cstdio>

namespace kalmiro {

std::string NumberText(double value) {
    // Stored numbers are single precision: show what the float holds to seven digits.
    const float single = static_cast<float>(value);
    char digits[48];
    std::snprintf(digits, sizeof digits, "%.7g", std::fabs(static_cast<double>(single)));
    return std::string(single < 0 ? "-" : " ") + digits;
}

std::string FormatNumber(std::string_view pattern, double value) {
    const int decimals = pattern.find('.') == std::string_view::npos ? 0 : 1;
    const int width = static_cast<int>(pattern.size());
    char text[64];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%*ld", width, std::lround(value));
    else
        std::snprintf(text, sizeof text, "%*.1f", width, value);
    std::string result = text;
    // As the old PRINT USING did.
    if (static_cast<int>(result.size()) > width) result = "%" + result;
    return result;
}

}  // namespace kalmiro
