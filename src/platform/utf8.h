#pragma once
// UTF-8, as typed lines, the page's keys and the driver's scripts carry their text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kalmiro::utf8 {

// The bytes of the character that starts with `lead`; 0 for a byte that starts none.
std::size_t Length(unsigned char lead);
// The characters of `text`; nullopt where it is not well-formed UTF-8: a byte out of place, a
// character cut short, a longer spelling than a character needs, a surrogate or a code point
// past U+10FFFF.
std::optional<std::u32string> Decode(std::string_view text);
// The character `text` holds when it is exactly one, else 0.
char32_t OneCharacter(std::string_view text);
// A Latin letter with marks the screen's font lacks, as the letters it is written with in plain
// ASCII: "o" for o-umlaut, "E" for E-acute, "ss" for sharp s, "AE" for the ligature, "u" for
// pinyin's u with diaeresis and caron, "A" for the full-width A of CJK text; "" for any other
// character.
std::string_view BaseLetters(char32_t c);
// `c` written on the end of `out`.
void Append(std::string& out, char32_t c);
// A text as a message may print it: well-formed UTF-8 kept, a control character as '?', a
// byte that is not UTF-8 as "\xNN". Never a raw byte of a file, nor of a file's name.
std::string Printable(std::string_view text);

}  // namespace kalmiro::utf8
