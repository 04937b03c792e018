/*
 * Turns script text into commands and keys, one at a time and on demand. A Script reads its whole
 * text once with a throwaway ScriptReader, so a bad line throws before a run starts; a run then
 * makes its own reader over the same shared text. The caller asks for a command, then for its
 * keys, and both calls move the same offsets, so their order matters. The helpers throw
 * std::invalid_argument without knowing the line, and the reader turns that into a ScriptError
 * that names it. Layout and lock state live in the reader and carry over from one command to the
 * next.
 */
#include "headless/script.h"

#include "platform/layouts.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace kalmiro {

namespace {

// Built on the first call and shared after that. The transparent std::less<> lets ParseKeyToken
// look up a string_view without making a string.
const std::map<std::string, Key, std::less<>>& NamedKeys() {
    static const std::map<std::string, Key, std::less<>> names = [] {
        std::map<std::string, Key, std::less<>> m{
            {"SPACE", " "},
            {"ESC", Key(1, keys::kEscape)},
            {"ENTER", Key(1, keys::kEnter)},
            {"BACKSPACE", Key(1, keys::kBackspace)},
            {"TAB", "\t"},
            {"UP", keys::Extended(keys::kUp)},
            {"DOWN", keys::Extended(keys::kDown)},
            {"LEFT", keys::Extended(keys::kLeft)},
            {"RIGHT", keys::Extended(keys::kRight)},
            {"HOME", keys::Extended(keys::kHome)},
            {"END", keys::Extended(keys::kEnd)},
            {"PGUP", keys::Extended(keys::kPageUp)},
            {"PGDN", keys::Extended(keys::kPageDown)},
            {"INS", keys::Extended(keys::kInsert)},
            {"DEL", keys::Extended(keys::kDelete)},
        };
        // Relies on the codes from kF1 on being consecutive: F1 gets kF1 + 0 and F10 gets kF1 + 9.
        // F11 is not in the map, so it is refused as unknown.
        for (int f = 1; f <= 10; ++f) m["F" + std::to_string(f)] = keys::Extended(keys::kF1 + f - 1);
        return m;
    }();
    return names;
}

// The cast matters for text beyond ASCII: where char is signed, a UTF-8 byte above 127 is
// negative, and std::isspace is undefined for such a value.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Where the text in double quotes at the start of `rest` (after blanks) begins and ends, as
// offsets into `rest`; a \" or \\ inside it stands for the character.
std::pair<std::size_t, std::size_t> QuotedExtent(std::string_view rest) {
    size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i])) ++i;
    if (i == rest.size() || rest[i] != '"') throw std::invalid_argument("expected a text in double quotes");
    // The offsets bound the raw text, escapes still in it; NextTextByte resolves them later. For
    // "a\"b" with its quotes, the opening quote is at 0 and the escaped one at 3, so the result is
    // {1, 5}.
    const size_t begin = ++i;
    for (; i < rest.size(); ++i) {
        // Must recognise the same two escapes as NextTextByte. A backslash before anything else is
        // an ordinary character.
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            ++i;
        } else if (rest[i] == '"') {
            for (size_t after = i + 1; after < rest.size(); ++after)
                if (!IsBlank(rest[after])) throw std::invalid_argument("unexpected text after the closing quote");
            return {begin, i};
        }
    }
    throw std::invalid_argument("the text has no closing quote");
}

// Seconds of virtual time, 0 to a day.
double Seconds(const std::string& s, const std::string& verb) {
    double seconds = 0;
    auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), seconds);
    // The whole word must be a number, so "1.5s" is refused. std::from_chars also accepts "inf"
    // and "nan", and a NaN would pass both range comparisons, hence the isfinite test.
    if (error != std::errc() || stop != s.data() + s.size() || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 86400)
        throw std::invalid_argument(verb + " needs seconds from 0 to 86400, not \"" + s + "\"");
    return seconds;
}

// A click's coordinate: a whole pixel of the screen, 0 up to `size`.
int Pixel(std::string_view s, int size) {
    int value = 0;
    auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The upper bound is exclusive. "12.5" is refused because parsing stops at the point, before
    // the end of the word.
    if (error != std::errc() || stop != s.data() + s.size() || value < 0 || value >= size)
        throw std::invalid_argument("click needs a pixel X 0.." + std::to_string(Screen::kWidth - 1) + " and Y 0.." +
                                    std::to_string(Screen::kHeight - 1) + ", not \"" + std::string(s) + "\"");
    return value;
}

// A "#" outside quotes starts a comment.
std::string_view WithoutComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over an escaped character so that \" does not end the quoted part. In type "a\"#b"
        // the # is still inside the quotes and stays.
        if (line[i] == '\\' && quoted && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

using Keyboard = ScriptReader::Keyboard;

// Letters follow the keyboard's own Caps Lock as they type.
bool IsCapsLetter(char32_t small) {
    // Expects the unshifted label of a key. Digits and signs are not included, so Caps Lock leaves
    // them alone.
    return (small >= 'a' && small <= 'z') || small == U'ä' || small == U'ö' || small == U'ü';
}

// A press of the key at `place` on the keyboard, with or without Shift.
ScriptKey Press(int place, bool shift, const Keyboard& keyboard) {
    using namespace keymap::usage;
    // `label` is what the key gives without Shift, whatever is held; `typed` is the text that
    // Shift and the locks make of it, and stays empty for a key that types nothing.
    keymap::KeyPress press;
    press.usage = place;
    press.shift = shift;
    std::string typed;
    if (const char32_t label = keyboard.layout->Character(place, false)) {
        press.label = label;
        // Shift and Caps Lock cancel out on a letter: with both on, KeyA on the us layout types
        // "a", with just one of them "A". Other keys look at Shift alone.
        const bool shifted = IsCapsLetter(label) ? shift != keyboard.capsLock : shift;
        if (const char32_t c = keyboard.layout->Character(place, shifted)) utf8::Append(typed, c);
    } else if (place == kEnter || place == kNumpadEnter) {
        press.label = '\r';
    } else if (place == kEscape) {
        press.label = 27;
    } else if (place == kBackspace) {
        press.label = '\b';
    } else if (place == kTab) {
        press.label = '\t';
    } else if (keyboard.numLock && place >= kNumpad1 && place <= kNumpadDecimal) {
        // Counts on the usages of keypad 1 to 9 being consecutive: Numpad8 is kNumpad1 + 7, which
        // gives '8'. With Num Lock off this branch is passed over and the key types no text.
        typed = place == kNumpad0 ? "0" : place == kNumpadDecimal ? "." : std::string(1, static_cast<char>('1' + place - kNumpad1));
    } else if (place >= kNumpadDivide && place <= kNumpadAdd) {
        // The characters must stand in the order of the usages from kNumpadDivide to kNumpadAdd.
        // These keys type the same with Num Lock on or off.
        typed = std::string(1, "/*-+"[place - kNumpadDivide]);
    }
    ScriptKey key;
    key.press = press;
    key.typed = typed;
    return key;
}

ScriptKey ParsePressToken(std::string_view token, Keyboard& keyboard) {
    constexpr std::string_view kShift = "Shift+";
    const bool shift = token.substr(0, kShift.size()) == kShift;
    if (shift) token.remove_prefix(kShift.size());
    const int place = keymap::UsageOfCode(token);
    if (place == 0) throw std::invalid_argument("unknown key place \"" + std::string(token) + "\"");
    // The keyboard's own lock keys change what it types from here on.
    if (place == keymap::usage::kCapsLock) keyboard.capsLock = !keyboard.capsLock;
    // The lock is turned before Press runs, and the lock key itself is still returned as a press,
    // so the platform receives it too.
    if (place == keymap::usage::kNumLock) keyboard.numLock = !keyboard.numLock;
    return Press(place, shift, keyboard);
}

}  // namespace

ScriptKey ParseKeyToken(std::string_view token) {
    // One byte, not one character: a letter that takes two bytes in UTF-8 fails this test and ends
    // up as an unknown name. "KP8" leaves the text empty and sets keypadDigit to 8, to be resolved
    // when the key is pressed.
    if (token.size() == 1) return {Key(1, token[0])};
    if (token.size() == 3 && token.substr(0, 2) == "KP" && std::isdigit(static_cast<unsigned char>(token[2])))
        return {"", token[2] - '0'};
    const auto& names = NamedKeys();
    if (auto it = names.find(token); it != names.end()) return {it->second};
    throw std::invalid_argument("unknown key \"" + std::string(token) + "\"");
}

// The text is held by a shared pointer to const, so copies of a Script and all its readers use one
// buffer, and a reader may outlive the Script it came from.
Script::Script(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {
    // Read through once, so a bad line is refused before anything runs.
    ScriptReader reader(*this);
    while (reader.NextCommand())
        while (reader.NextKey()) {
        }
}

Script ParseScript(std::string_view text) { return Script(std::string(text)); }

std::optional<std::string> ReadScriptFile(const std::string& name, std::string* error) {
    // `error` may be null; the reason is then dropped and the caller just gets nullopt.
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot read the script: ") + std::strerror(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has not failed, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because close may change errno before the message is made.
            const int code = errno;
            ::close(fd);
            return fail(std::string("cannot read the script: ") + std::strerror(code));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Tested after each chunk, so an endless source is held to the limit plus at most one
        // buffer. A script of exactly kScriptLimit bytes is accepted.
        if (text.size() > kScriptLimit) {
            ::close(fd);
            return fail("the script is larger than " + std::to_string(kScriptLimit >> 20) +
                        " MiB, more than a script may hold");
        }
    }
    ::close(fd);
    return text;
}

// A default-made Script has no text; an empty string takes its place so that the other methods can
// dereference text_ without a check.
ScriptReader::ScriptReader(const Script& script)
    : text_(script.text_ ? script.text_ : std::make_shared<const std::string>()) {
    keyboard_.layout = Layout::Find("us");
    // Set here so that AtEnd is right even before the first NextCommand.
    commandLeft_ = CommandFollows();
}

// Whether a line after the ones read holds a command: a layout only sets up the keys after it.
bool ScriptReader::CommandFollows() const {
    // Looks ahead from next_ without moving it. If only blank lines, comments and layout lines
    // remain, the answer is false, so a run does not wait for a command that never comes. A '\r'
    // counts as a blank here.
    const std::string_view text = *text_;
    for (size_t start = next_; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = WithoutComment(text.substr(start, end - start));
        start = end + 1;
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !IsBlank(line[j])) ++j;
        if (i < line.size() && line.substr(i, j - i) != "layout") return true;
    }
    return false;
}

std::string_view ScriptReader::NextWord() {
    // Consumes the word by moving at_, and never goes past end_, which NextCommand has set before
    // any comment. The view points into the shared text.
    const std::string_view text = *text_;
    while (at_ < end_ && IsBlank(text[at_])) ++at_;
    const size_t begin = at_;
    while (at_ < end_ && !IsBlank(text[at_])) ++at_;
    return text.substr(begin, at_ - begin);
}

std::optional<char> ScriptReader::NextTextByte() {
    const std::string_view text = *text_;
    if (at_ >= end_) return std::nullopt;
    if (text[at_] == '\\' && at_ + 1 < end_ && (text[at_ + 1] == '"' || text[at_ + 1] == '\\')) ++at_;
    return text[at_++];
}

std::optional<ScriptKey> ScriptReader::ReadKeyOfLine() {
    switch (keys_) {
        case Keys::None: return std::nullopt;
        case Keys::Tokens: {
            const std::string_view word = NextWord();
            if (word.empty()) return std::nullopt;
            return ParseKeyToken(word);
        }
        case Keys::Presses: {
            const std::string_view word = NextWord();
            if (word.empty()) return std::nullopt;
            return ParsePressToken(word, keyboard_);
        }
        case Keys::Typed:
            // Each byte becomes a key of its own. Once the text is used up, "line" adds one ENTER
            // and clears the flag, so the call after that ends the command; line "" gives just the
            // ENTER.
            if (const auto c = NextTextByte()) return ScriptKey{Key(1, *c)};
            if (!enterAfter_) return std::nullopt;
            enterAfter_ = false;
            return ScriptKey{Key(1, keys::kEnter)};
        case Keys::Written: {
            const auto lead = NextTextByte();
            if (!lead) return std::nullopt;
            std::string bytes(1, *lead);
            // Gathers the remaining bytes of one UTF-8 character. If the text ends in the middle
            // of it, the short sequence goes to the decoding check below.
            for (size_t more = utf8::Length(static_cast<unsigned char>(*lead)); bytes.size() < more;) {
                const auto c = NextTextByte();
                if (!c) break;
                bytes.push_back(*c);
            }
            const auto character = utf8::Decode(bytes);
            if (!character || character->size() != 1) throw std::invalid_argument("the text is not UTF-8");
            const char32_t c = character->front();
            const auto stroke = keyboard_.layout->StrokeFor(c);
            if (!stroke)
                throw std::invalid_argument("the layout " + std::string(keyboard_.layout->name) + " has no key for \"" +
                                            bytes + "\"");
            const char32_t label = keyboard_.layout->Character(stroke->usage, false);
            // Press will apply Caps Lock to a letter, so Shift is inverted beforehand to cancel
            // that. With Caps Lock on, "a" needs no Shift by the layout, is sent with Shift, and
            // still types "a".
            return Press(stroke->usage, IsCapsLetter(label) ? stroke->shift != keyboard_.capsLock : stroke->shift,
                         keyboard_);
        }
        case Keys::Close: {
            // Cleared before returning, so the close button is given once.
            keys_ = Keys::None;
            ScriptKey key;
            key.close = true;
            return key;
        }
    }
    return std::nullopt;
}

std::optional<ScriptKey> ScriptReader::ReadKey() {
    try {
        auto key = ReadKeyOfLine();
        // Going back to None matters to NextCommand, which reads a first key whenever keys_ is
        // anything else: a "wait" after a "keys" must not find the old source still set.
        if (!key) keys_ = Keys::None;
        return key;
    } catch (const std::logic_error& e) {
        // Every refusal of a line names the line, whatever piece refused it.
        throw ScriptError(line_, e.what());
    }
}

// Hands out the key held in key_ and reads the one after it, which is how KeyLeft can answer
// without reading. A bad key is therefore reported while the key before it is being taken, and a
// lock key takes effect on the reader's keyboard in reading order.
std::optional<ScriptKey> ScriptReader::NextKey() {
    std::optional<ScriptKey> key = std::move(key_);
    key_ = key ? ReadKey() : std::nullopt;
    return key;
}

std::optional<ScriptCommand> ScriptReader::NextCommand() {
    // The keys left of the command before still turn the keyboard's own locks.
    while (NextKey()) {
    }
    const std::string_view text = *text_;
    while (next_ < text.size()) {
        size_t end = text.find('\n', next_);
        if (end == std::string_view::npos) end = text.size();
        const size_t lineStart = next_;
        std::string_view line = text.substr(lineStart, end - lineStart);
        next_ = end + 1;
        // Blank, comment and layout lines are counted too, so the number in an error matches the
        // line in the script.
        ++line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = WithoutComment(line);
        // Both are offsets into the whole text. That works because the '\r' and the comment are
        // cut from the end of the line, never from its start.
        at_ = lineStart;
        end_ = lineStart + line.size();
        const std::string verb(NextWord());
        if (verb.empty()) continue;
        // The kind starts as Keys, and type, line, press, write, close and click leave it so: to
        // the caller they differ just in what NextKey returns.
        ScriptCommand command;
        command.line = line_;
        try {
            const size_t rest = at_;  // just past the verb
            // Counts the words after the verb from `rest`, leaving at_ alone, so the number can be
            // checked before NextWord consumes them.
            auto words = [&] {
                int count = 0;
                for (size_t i = rest; i < end_;) {
                    while (i < end_ && IsBlank(text[i])) ++i;
                    if (i == end_) break;
                    ++count;
                    while (i < end_ && !IsBlank(text[i])) ++i;
                }
                return count;
            };
            auto quoted = [&](Keys keys) {
                // Narrows at_ and end_ to the text between the quotes. For type "hi" at the start
                // of the script, rest is 4 and the extent {2, 4}, so at_ becomes 6 and end_ 8.
                const auto [begin, close] = QuotedExtent(text.substr(rest, end_ - rest));
                at_ = rest + begin;
                end_ = rest + close;
                keys_ = keys;
            };
            if (verb == "keys" || verb == "ahead") {
                command.kind = verb == "keys" ? ScriptCommand::Kind::Keys : ScriptCommand::Kind::Ahead;
                if (words() < 1) throw std::invalid_argument(verb + " needs at least one key");
                keys_ = Keys::Tokens;
            } else if (verb == "type" || verb == "line") {
                quoted(Keys::Typed);
                enterAfter_ = verb == "line";
            } else if (verb == "layout") {
                if (words() != 1) throw std::invalid_argument("layout needs one name");
                const std::string name(NextWord());
                keyboard_.layout = Layout::Find(name);
                if (!keyboard_.layout)
                    throw std::invalid_argument("unknown layout \"" + name + "\" (there are " +
                                                std::string(Layout::kNames) + ")");
                // No command is returned for a layout line; the loop goes on to the next line with
                // the new layout in place.
                continue;
            } else if (verb == "press") {
                if (words() < 1) throw std::invalid_argument("press needs at least one key");
                keys_ = Keys::Presses;
            } else if (verb == "write") {
                quoted(Keys::Written);
            } else if (verb == "hold") {
                command.kind = ScriptCommand::Kind::Hold;
                if (words() != 2) throw std::invalid_argument("hold needs a key and seconds");
                // The key goes straight into key_ while keys_ stays None, so NextKey gives this
                // one key and then nullopt. The key must be read before the seconds, as each
                // NextWord moves on.
                key_ = ParsePressToken(NextWord(), keyboard_);
                command.seconds = Seconds(std::string(NextWord()), "hold");
            } else if (verb == "close") {
                if (words() != 0) throw std::invalid_argument("close takes nothing more");
                keys_ = Keys::Close;
            } else if (verb == "click") {
                if (words() != 2) throw std::invalid_argument("click needs a pixel X and Y");
                const int x = Pixel(NextWord(), Screen::kWidth);
                const int y = Pixel(NextWord(), Screen::kHeight);
                ScriptKey click;
                click.click = std::pair{x, y};
                key_ = click;
            } else if (verb == "wait") {
                command.kind = ScriptCommand::Kind::Wait;
                if (words() != 1) throw std::invalid_argument("wait needs one number of seconds");
                command.seconds = Seconds(std::string(NextWord()), "wait");
            } else if (verb == "shot" || verb == "state") {
                command.kind = verb == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::State;
                if (words() != 1) throw std::invalid_argument(verb + " needs one file name");
                command.file = NextWord();
            } else {
                throw std::invalid_argument("unknown command \"" + verb + "\"");
            }
        } catch (const std::logic_error& e) {
            // Every refusal of a line names the line, whatever piece refused it.
            throw ScriptError(line_, e.what());
        }
        // The first key is read with its command, so a key command that has none fails here.
        if (keys_ != Keys::None) key_ = ReadKey();
        // AtEnd turns true as soon as the last command is read, even with keys of it still to
        // come; ScriptUsedUp therefore asks KeyLeft as well.
        commandLeft_ = CommandFollows();
        return command;
    }
    commandLeft_ = false;
    return std::nullopt;
}

}  // namespace kalmiro
