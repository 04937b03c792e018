#include "sgf/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#if KALMIRO_WITH_UCHARDET
#include <uchardet.h>
#endif

#include "platform/utf8.h"

namespace kalmiro::sgf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsAscii(unsigned char c) { return c < 0x80; }

// A set's name as its letters and digits in capitals: "Shift_JIS" and "shift-jis" are one.
std::string Folded(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') folded += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) folded += c;
    }
    return folded;
}

// The sets records name most, each read by the larger set that holds it: files marked GB2312
// hold GBK's characters, and EUC-KR files UHC's, as their programs wrote them.
std::string Widened(const std::string& folded) {
    struct Alias {
        std::string_view folded, set;
    };
    static constexpr Alias kAliases[] = {
        {"UTF8", "UTF-8"},        {"GB2312", "GB18030"},  {"GBK", "GB18030"},     {"CP936", "GB18030"},
        {"EUCCN", "GB18030"},     {"GB18030", "GB18030"}, {"SHIFTJIS", "CP932"},  {"SJIS", "CP932"},
        {"MSKANJI", "CP932"},     {"WINDOWS31J", "CP932"}, {"CP932", "CP932"},    {"EUCKR", "CP949"},
        {"KSC5601", "CP949"},     {"KSC56011987", "CP949"}, {"KSX1001", "CP949"}, {"UHC", "CP949"},
        {"CP949", "CP949"},       {"ISO88591", "CP1252"}, {"LATIN1", "CP1252"},   {"ASCII", "CP1252"},
        {"USASCII", "CP1252"},
    };
    for (const Alias& alias : kAliases)
        if (alias.folded == folded) return std::string(alias.set);
    if (folded.starts_with("WINDOWS125")) return "CP" + folded.substr(7);
    return folded;
}

// The UTF-8 of `bytes` read in `set`, or nullopt when the decoder knows no such set. Each byte
// it cannot read is U+FFFD, counted in `unread`.
std::optional<std::string> Converted(std::string_view bytes, const std::string& set, std::size_t* unread) {
    if (set == "UTF-8") {
        // Read as it is, each byte out of place one replacement.
        std::string out;
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t length = utf8::Length(static_cast<unsigned char>(bytes[i]));
            if (length > 0 && i + length <= bytes.size() && utf8::Decode(bytes.substr(i, length))) {
                out.append(bytes.substr(i, length));
                i += length;
            } else {
                utf8::Append(out, kReplacement);
                ++*unread;
                ++i;
            }
        }
        return out;
    }
    const iconv_t decoder = iconv_open("UTF-8", set.c_str());
    if (decoder == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(bytes);
    // No character of these sets takes more than four bytes of UTF-8, nor more than three for
    // each of its own bytes.
    std::string out(in.size() * 3 + 4, '\0');
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    while (fromLeft > 0) {
        if (iconv(decoder, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte the set cannot read: one replacement, and reading goes on after it.
        static constexpr char kMark[] = "\xEF\xBF\xBD";
        if (toLeft < 3) break;
        std::copy(kMark, kMark + 3, to);
        to += 3;
        toLeft -= 3;
        ++*unread;
        // The decoder may have taken a pair it cannot read at the very end (glibc's CP949 does):
        // then nothing is left to step over.
        if (fromLeft == 0) break;
        ++from;
        --fromLeft;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    }
    iconv(decoder, nullptr, nullptr, &to, &toLeft);
    iconv_close(decoder);
    out.resize(out.size() - toLeft);
    return out;
}

// With no set known: ASCII as it is, and each other byte, with the byte after it unless that
// is a control character, a digit or a sign, one replacement: a character of the two-byte scripts.
std::string Unread(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (IsAscii(c)) {
            out += static_cast<char>(c);
            continue;
        }
        utf8::Append(out, kReplacement);
        if (i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x40) ++i;
    }
    return out;
}

#if KALMIRO_WITH_UCHARDET
bool IsSingleByteSet(const std::string& name) {
    const std::string set = Folded(name);
    return set.starts_with("ISO8859") || set.starts_with("CP125") || set.starts_with("KOI8") ||
           set.starts_with("IBM") || set.starts_with("MAC") || set == "TIS620" || set == "VISCII";
}

// Letters with marks stand among plain letters ("Jörg", "Lévy"); the bytes of a two-byte
// script come in runs. True when most bytes that are not ASCII have such a byte beside them.
bool LooksLikeTwoByteScript(std::string_view bytes) {
    std::size_t high = 0, paired = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (IsAscii(static_cast<unsigned char>(bytes[i]))) continue;
        ++high;
        const bool before = i > 0 && !IsAscii(static_cast<unsigned char>(bytes[i - 1]));
        const bool after = i + 1 < bytes.size() && !IsAscii(static_cast<unsigned char>(bytes[i + 1]));
        paired += before || after;
    }
    return paired * 2 > high;
}
#endif

}  // namespace

std::string KnownCharset(std::string_view name) {
    const std::string folded = Folded(name);
    const std::string widened = Widened(folded);
    std::size_t unread = 0;
    // Only a set that reads ASCII as ASCII can be a record's: the file's own brackets and
    // letters are read before any set is known (UTF-16 or EBCDIC are no SGF).
    constexpr std::string_view kAscii = " !\"#$%&'()*+,-./0123456789:;<=>?@AZ[\\]^_`az{|}~";
    const auto opens = [&](const std::string& set) {
        return !set.empty() && Converted(kAscii, set, &unread) == std::optional<std::string>(kAscii);
    };
    // A name of the list by the list's set; any other as it is spelt, so a message shows it so.
    if (widened != folded) return opens(widened) ? widened : "";
    const std::string spelt(name);
    return opens(spelt) ? spelt : opens(folded) ? folded : "";
}

bool ReadsWhole(std::string_view bytes, const std::string& set) {
    std::size_t unread = 0;
    return Converted(bytes, set, &unread) && unread == 0;
}

std::string Utf8OfUtf16(std::string_view bytes, bool bigEndian, std::size_t* broken) {
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    const auto isHigh = [](char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
    const auto isLow = [](char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
    std::string out;
    // Three bytes of UTF-8 at most for each two: a pair's four make four.
    out.reserve(bytes.size() / 2 * 3 + 3);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (isHigh(unit) && i + 3 < bytes.size() && isLow(unitAt(i + 2))) {
            utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else if (isHigh(unit) || isLow(unit)) {
            // Half a pair: its other half, if any, is read as what it is.
            utf8::Append(out, kReplacement);
            ++*broken;
        } else {
            utf8::Append(out, unit);
        }
    }
    // A byte left over is half a unit: no character at all.
    if (i < bytes.size()) ++*broken;
    return out;
}

std::string GuessCharset(std::string_view sample) {
#if KALMIRO_WITH_UCHARDET
    if (std::all_of(sample.begin(), sample.end(), [](char c) { return IsAscii(static_cast<unsigned char>(c)); }))
        return "";
    // The detector judges a short sample by too few characters to be sure of any set, and
    // gives up or picks a wrong one; the same text over again gives it the counts it needs.
    constexpr std::size_t kEnough = 4096;
    std::string text(sample);
    while (text.size() < kEnough) text.append("\n").append(sample);
    const uchardet_t detector = uchardet_new();
    std::string set;
    if (uchardet_handle_data(detector, text.data(), text.size()) == 0) {
        uchardet_data_end(detector);
        set = KnownCharset(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    // The sample is not UTF-8 (it would need no guess): a guess of it, or of ASCII, is wrong.
    if (set.empty() || set == "UTF-8" || (IsSingleByteSet(set) && LooksLikeTwoByteScript(sample))) return "";
    std::size_t unread = 0;
    if (!Converted(sample, set, &unread) || unread > 0) return "";
    return set;
#else
    (void)sample;
    return "";
#endif
}

std::string DecodeText(std::string_view bytes, std::string_view charsetHint) {
    std::size_t unread = 0;
    if (const std::string set = KnownCharset(charsetHint); !set.empty())
        if (auto text = Converted(bytes, set, &unread)) return *std::move(text);
    if (utf8::Decode(bytes)) return std::string(bytes);
    if (const std::string guess = GuessCharset(bytes); !guess.empty())
        if (auto text = Converted(bytes, guess, &unread)) return *std::move(text);
    return Unread(bytes);
}

std::string NameForScreen(std::string_view utf8Text, std::string_view otherwise) {
    const auto characters = utf8::Decode(utf8Text);
    std::string shown;
    bool dropped = !characters;
    if (characters)
        for (char32_t c : *characters) {
            if (c >= 0x20 && c < 0x7F) {
                shown += static_cast<char>(c);
            } else if (const std::string_view base = utf8::BaseLetters(c); !base.empty()) {
                shown += base;
            } else {
                shown += ' ';
                dropped = true;
            }
        }
    // A name the screen shows whole is the player's own, blanks and signs as they stand: once
    // on the screen it comes back the same.
    if (!dropped) return shown;
    // "Lee ()" of "Lee (李)": brackets with nothing shown between them go.
    std::string kept;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        const std::size_t close = shown.find_first_not_of(' ', i + 1);
        if ((c == '(' || c == '[') && close != std::string::npos && shown[close] == (c == '(' ? ')' : ']')) {
            i = close;
            if (!kept.empty() && kept.back() != ' ') kept += ' ';
            continue;
        }
        if (c == ' ' && (kept.empty() || kept.back() == ' ')) continue;
        kept += c;
    }
    // Blanks run together already: at most one at either end.
    const auto trim = [&kept] {
        if (kept.starts_with(' ')) kept.erase(0, 1);
        if (kept.ends_with(' ')) kept.pop_back();
    };
    trim();
    // "(Lee Changho)" of "이창호 (Lee Changho)": the romanized name the record holds beside.
    for (const std::string_view pair : {"()", "[]"})
        if (kept.size() > 2 && kept.front() == pair[0] && kept.back() == pair[1] &&
            kept.find_first_of(pair, 1) == kept.size() - 1) {
            kept = kept.substr(1, kept.size() - 2);
            trim();
        }
    const bool any = std::any_of(kept.begin(), kept.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    return any ? kept : std::string(otherwise);
}

namespace {

// A margin in points, from the digits at `at` on: "3", "3.5", "3目半", "2又3/4子" (stones of
// Chinese counting, two points each), "半目" alone. Empty when none stands there.
std::optional<double> PointsAt(const std::u32string& text, std::size_t at) {
    constexpr std::u32string_view kHalf = U"半반";
    constexpr std::u32string_view kPointUnits = U"目집点點";
    auto isOneOf = [&](std::size_t i, std::u32string_view set) {
        return i < text.size() && set.find(text[i]) != std::u32string_view::npos;
    };
    auto isHalf = [&](std::size_t i) { return isOneOf(i, kHalf); };
    auto isPointUnit = [&](std::size_t i) { return isOneOf(i, kPointUnits); };
    auto digit = [&](std::size_t i) -> int {
        if (i >= text.size()) return -1;
        if (text[i] >= U'0' && text[i] <= U'9') return static_cast<int>(text[i] - U'0');
        if (text[i] >= U'０' && text[i] <= U'９') return static_cast<int>(text[i] - U'０');
        return -1;
    };
    auto whole = [&](std::size_t& i) -> std::optional<double> {
        if (digit(i) < 0) return std::nullopt;
        double value = 0;
        for (int d; (d = digit(i)) >= 0 && value < 1e6; ++i) value = value * 10 + d;
        return value;
    };
    if (isHalf(at) && isPointUnit(at + 1)) return 0.5;  // 半目, 반집
    std::size_t i = at;
    auto value = whole(i);
    if (!value) return std::nullopt;
    if (i < text.size() && text[i] == U'.') {
        ++i;
        double scale = 0.1;
        for (int d; (d = digit(i)) >= 0; ++i, scale /= 10) *value += d * scale;
    }
    // A fraction of a stone: "1/4" alone, the number read so far its top, or "2又3/4" ("and").
    const bool more = i < text.size() && text[i] == U'又';
    std::size_t top = more ? i + 1 : i;
    const std::optional<double> numerator = more ? whole(top) : value;
    if (numerator && top < text.size() && text[top] == U'/') {
        std::size_t below = top + 1;
        if (const auto denominator = whole(below); denominator && *denominator > 0) {
            *value = (more ? *value : 0) + *numerator / *denominator;
            i = below;
        }
    }
    if (i < text.size() && text[i] == U'子') return *value * 2;
    if (isPointUnit(i)) ++i;
    if (isHalf(i)) {
        *value += 0.5;
        ++i;
    }
    // A number is a margin only where the result ends or says the win after it.
    if (i < text.size() && !isOneOf(i, U"胜勝승ち") && !isPointUnit(i)) return std::nullopt;
    return *value;
}

bool Holds(const std::u32string& text, std::u32string_view part) { return text.find(part) != std::u32string::npos; }

}  // namespace

std::string ResultOfCjkForm(std::string_view utf8Text) {
    const auto decoded = utf8::Decode(utf8Text);
    if (!decoded) return "";
    std::u32string text;
    for (char32_t c : *decoded)
        if (c != U' ' && c != U'\u3000') text += c;
    if (text.empty()) return "";
    std::string winner;
    if (text[0] == U'黑' || text[0] == U'黒' || text[0] == U'흑') winner = "B";
    if (text[0] == U'白' || text[0] == U'백') winner = "W";
    if (winner.empty()) return "";
    // "黑方超时，白胜": which colour the time or the win is is not for a reader to guess.
    const std::u32string_view other = winner == "B" ? U"白백" : U"黑黒흑";
    if (text.find_first_of(other) != std::u32string::npos) return "";
    if (!Holds(text, U"胜") && !Holds(text, U"勝") && !Holds(text, U"승")) return "";
    for (std::u32string_view resigned : {U"中盘", U"中盤", U"中押", U"불계"})
        if (Holds(text, resigned)) return winner + "+R";
    for (std::u32string_view onTime : {U"超时", U"超時", U"时间", U"時間", U"시간"})
        if (Holds(text, onTime)) return winner + "+T";
    for (std::size_t at = 1; at < text.size(); ++at)
        if (const auto points = PointsAt(text, at)) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%g", *points);
            return winner + "+" + figure;
        }
    return "";
}

}  // namespace kalmiro::sgf
