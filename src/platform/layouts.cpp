/*
 * Turns a key's place into the character a US, German or French keyboard types there, and a
 * character back into a keystroke. Both directions rest on one shared index: position i in a
 * layout's plain or shifted string belongs to the place at position i in kPlaces. Find picks the
 * layout, and its lookups then scan that list.
 */
#include "platform/layouts.h"

#include <array>

#include "platform/keymap.h"

namespace kalmiro {

namespace {

using namespace keymap::usage;

// The main block row by row, as the places stand on a keyboard; then Space.
constexpr std::array<int, 49> kPlaces = {
    kBackquote, kDigit1, kDigit1 + 1, kDigit1 + 2, kDigit1 + 3, kDigit1 + 4, kDigit1 + 5, kDigit1 + 6,
    kDigit1 + 7, kDigit1 + 8, kDigit0, kMinus, kEqual,
    Letter('q'), Letter('w'), Letter('e'), Letter('r'), Letter('t'), Letter('y'), Letter('u'), Letter('i'),
    Letter('o'), Letter('p'), kBracketLeft, kBracketRight, kBackslash,
    Letter('a'), Letter('s'), Letter('d'), Letter('f'), Letter('g'), Letter('h'), Letter('j'), Letter('k'),
    Letter('l'), kSemicolon, kQuote,
    kIntlBackslash, Letter('z'), Letter('x'), Letter('c'), Letter('v'), Letter('b'), Letter('n'), Letter('m'),
    kComma, kPeriod, kSlash,
    kSpace,
};

// Each string needs 49 characters, by rows 13, 13, 11, 11 and 1; one dropped would shift every
// later key.
constexpr Layout kLayouts[] = {
    {"us",
     U"`1234567890-=" U"qwertyuiop[]\\" U"asdfghjkl;'" U"\\zxcvbnm,./" U" ",
     U"~!@#$%^&*()_+" U"QWERTYUIOP{}|" U"ASDFGHJKL:\"" U"|ZXCVBNM<>?" U" "},
    {"de",
     U"^1234567890ß´" U"qwertzuiopü+#" U"asdfghjklöä" U"<yxcvbnm,.-" U" ",
     U"°!\"§$%&/()=?`" U"QWERTZUIOPÜ*'" U"ASDFGHJKLÖÄ" U">YXCVBNM;:_" U" "},
    {"fr",
     U"²&é\"'(-è_çà)=" U"azertyuiop^$*" U"qsdfghjklmù" U"<wxcvbn,;:!" U" ",
     U" 1234567890°+" U"AZERTYUIOP¨£µ" U"QSDFGHJKLM%" U">WXCVBN?./§" U" "},
};

}  // namespace

const Layout* Layout::Find(std::string_view wanted) {
    for (const Layout& layout : kLayouts)
        if (layout.name == wanted) return &layout;
    return nullptr;
}

char32_t Layout::Character(int usage, bool shift) const {
    for (std::size_t i = 0; i < kPlaces.size(); ++i) {
        if (kPlaces[i] != usage) continue;
        const char32_t c = (shift ? shifted : plain)[i];
        // A blank anywhere but on Space marks a key that types nothing, as French Shift with
        // kBackquote.
        return c == U' ' && usage != kSpace ? 0 : c;
    }
    return 0;
}

std::optional<Layout::Stroke> Layout::StrokeFor(char32_t c) const {
    // Plain goes first, so French "1" is found only in the second pass, as kDigit1 with Shift.
    for (const bool shift : {false, true})
        for (std::size_t i = 0; i < kPlaces.size(); ++i)
            if ((shift ? shifted : plain)[i] == c && Character(kPlaces[i], shift) == c) return Stroke{kPlaces[i], shift};
    return std::nullopt;
}

}  // namespace kalmiro
