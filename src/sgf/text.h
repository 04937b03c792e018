#pragma once
// The text of game records from elsewhere: names and results written in whatever character
// set their program used, made into UTF-8, and from that what the game's screen can show and
// what its messages may print.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace kalmiro::sgf {

// The character set a record's name for it stands for, as the decoder names it: "GB18030" for
// "GB2312" or "gbk", "CP932" for "Shift_JIS", "CP949" for "EUC-KR", "UTF-8" for "utf8"; ""
// when the decoder knows no such set.
std::string KnownCharset(std::string_view name);

// The character set text of another script most likely is, judged from `sample` (the file's
// texts that are not plain ASCII, the more the better), or "" when no judgement holds: a set
// that would not read every byte of the sample, or letters with marks where the bytes look
// like a script of two bytes a character. Always "" where the program is built without its
// detector (the web page).
std::string GuessCharset(std::string_view sample);

// Whether `bytes` read in `set` (a name KnownCharset gave) leave no byte unread.
bool ReadsWhole(std::string_view bytes, const std::string& set);

// The UTF-8 of text in UTF-16 (Windows editors' "Unicode"), its byte-order mark taken off: a
// pair of surrogates is one character, a surrogate without its pair U+FFFD, and a byte left
// over at the end is dropped; each of the last two counted in `broken`.
std::string Utf8OfUtf16(std::string_view bytes, bool bigEndian, std::size_t* broken);

// Text from a record as well-formed UTF-8. `charsetHint` is the set the record names (an SGF
// file's CA, or the one a reader knows its format uses), a set GuessCharset gave, or "". With
// no known set: the text as it is when it is UTF-8, else as GuessCharset judges it alone. A
// byte the set cannot read becomes U+FFFD; with no set at all, so does each byte that is not
// ASCII, together with the byte after it, which in the two-byte scripts is the second half of
// the character, though it may look like a letter ("RT" of a Shift-JIS name is no name).
std::string DecodeText(std::string_view bytes, std::string_view charsetHint);

// What the game's screen shows of a name: its printable ASCII, Latin letters with marks as
// their base letters. A name with characters of another script keeps the rest, each of those
// a blank between words, brackets left empty dropped and those around all that is left
// ("이창호 (Lee Changho)"), blanks run together; `otherwise` when no letter or digit is left.
// A name shown whole comes back as it stands, so what this gives, given again, is the same.
std::string NameForScreen(std::string_view utf8, std::string_view otherwise);

// A text of the file as a message may print it, as every message prints a file's name.
using utf8::Printable;

// The FF[4] result ("B+R", "W+T", "B+3.5") that a result written the Chinese, Japanese or
// Korean way says: 黑中盘胜, 白中盤勝, 黒中押し勝ち, 흑 불계승 (resignation); 白胜3目半,
// 黒1目半勝ち, 백 3.5집승, 흑 3집반승, 黑胜1/4子 (points; a Chinese stone is two points);
// 黒時間勝ち, 흑 시간승, 白超时胜 (time). "" for anything else, and for a text that names both
// colours ("黑方超时，白胜"), which no reader should guess at.
std::string ResultOfCjkForm(std::string_view utf8);

}  // namespace kalmiro::sgf
