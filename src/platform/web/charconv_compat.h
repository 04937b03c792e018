#pragma once
// Emscripten 3.1.6's C++ library reads only whole numbers with std::from_chars; the record and
// SGF readers read their decimal fields with it too. For the web build only, the same reading
// of float and double by strtof/strtod (correctly rounded; the page has the C locale only).
// The readers check their fields' characters first, so strtod's wider grammar never shows.

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {

template <typename T, T (*Parse)(const char*, char**)>
inline from_chars_result KalmiroDecimal(const char* first, const char* last, T& value) {
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const T parsed = Parse(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (end == text.c_str()) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

inline double KalmiroStrtod(const char* text, char** end) { return std::strtod(text, end); }
inline float KalmiroStrtof(const char* text, char** end) { return std::strtof(text, end); }

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return KalmiroDecimal<double, KalmiroStrtod>(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return KalmiroDecimal<float, KalmiroStrtof>(first, last, value);
}

}  // namespace std
