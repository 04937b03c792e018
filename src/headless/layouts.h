#pragma once
// Keyboard layouts for the headless driver, so a script can press a key by its place and see
// what a player with that keyboard would: what the key is labelled, and what it types.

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
