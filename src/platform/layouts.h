#pragma once
// Keyboard layouts, beside the key translation (platform/keymap.h) that reads their keys: what
// the key at a place is labelled on a US, German or French keyboard, and what it types. The
// headless driver's scripts press keys through them, so a run sees what a player with that
// keyboard would.

#include <optional>
#include <string>
#include <string_view>

namespace kalmiro {

struct Layout {
    // "us", "de" (German QWERTZ) or "fr" (French AZERTY); nullptr for any other name.
    static const Layout* Find(std::string_view name);
    static constexpr std::string_view kNames = "us, de, fr";

    // What the key at a place types, plain or with Shift; 0 for nothing.
    char32_t Character(int usage, bool shift) const;
    // The key and Shift that type `c`, a plain stroke before a shifted one.
    struct Stroke {
        int usage;
        bool shift;
    };
    std::optional<Stroke> StrokeFor(char32_t c) const;

    std::string_view name;
    // The main block's keys in the order of kPlaces, plain and with Shift (a blank: nothing).
    std::u32string_view plain, shifted;
};

}  // namespace kalmiro
