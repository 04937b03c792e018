#include "platform/utf8.h"

#include <cstdio>

namespace kalmiro::utf8 {

std::size_t Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

namespace {
// The bytes that may follow `lead` second. The narrow ranges leave out the longer spellings of
// shorter characters (E0 80..9F, F0 80..8F), the surrogates U+D800..DFFF (ED A0..BF) and
// everything past U+10FFFF (F4 90..BF): none of them is a character.
bool SecondFits(unsigned char lead, unsigned char second) {
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    return second >= low && second <= high;
}
}  // namespace

std::optional<std::u32string> Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = Length(lead);
        if (length == 0 || i + length > text.size()) return std::nullopt;
        if (length > 1 && !SecondFits(lead, static_cast<unsigned char>(text[i + 1]))) return std::nullopt;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

char32_t OneCharacter(std::string_view text) {
    const auto characters = Decode(text);
    return characters && characters->size() == 1 ? characters->front() : 0;
}

std::string_view BaseLetters(char32_t c) {
    // Latin-1's letters from U+00C0 and Latin Extended-A's to U+017F, one base letter each;
    // '?' marks a letter of two (below) or a sign that is no letter.
    static constexpr std::string_view kLatin1 = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
    static constexpr std::string_view kExtendedA =
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTt"
        "UuUuUuUuUuUuWwYyYZzZzZzs";
    static_assert(kLatin1.size() == 0x40 && kExtendedA.size() == 0x80);
    switch (c) {
        case 0xC6: return "AE";
        case 0xDE: return "TH";
        case 0xDF: return "ss";
        case 0xE6: return "ae";
        case 0xFE: return "th";
        case 0x132: return "IJ";
        case 0x133: return "ij";
        case 0x152: return "OE";
        case 0x153: return "oe";
        default: break;
    }
    // Pinyin's vowels with a caron (Lǚ, Lǐ), from Latin Extended-B.
    static constexpr std::string_view kCaronVowels = "AaIiOoUuUuUuUuUu";
    // The full-width letters of Chinese, Japanese and Korean text, each the letter it is.
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ??????abcdefghijklmnopqrstuvwxyz";
    std::string_view letter;
    if (c >= 0xC0 && c < 0x100) letter = kLatin1.substr(c - 0xC0, 1);
    if (c >= 0x100 && c < 0x180) letter = kExtendedA.substr(c - 0x100, 1);
    if (c >= 0x1CD && c < 0x1DD) letter = kCaronVowels.substr(c - 0x1CD, 1);
    if (c >= 0xFF21 && c < 0xFF21 + kLetters.size()) letter = kLetters.substr(c - 0xFF21, 1);
    return letter == "?" ? std::string_view() : letter;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};  // by the bytes that follow
    const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    out.push_back(static_cast<char>(kLead[more] | (c >> (6 * more))));
    for (int k = more - 1; k >= 0; --k) out.push_back(static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F)));
}

std::string Printable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Length(c);
        if (length > 1 && i + length <= text.size() && Decode(text.substr(i, length))) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        if (length == 1) {
            out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
        ++i;
    }
    return out;
}

}  // namespace kalmiro::utf8
