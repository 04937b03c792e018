#include "headless/script.h"

#include "headless/layouts.h"
#include "platform/utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace kalmiro {

namespace {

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
        for (int f = 1; f <= 10; ++f) m["F" + std::to_string(f)] = keys::Extended(keys::kF1 + f - 1);
        return m;
    }();
    return names;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The text between the quotes of `rest`, with \" and \\ taken as the character.
std::string QuotedText(std::string_view rest) {
    size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    if (i == rest.size() || rest[i] != '"') throw std::invalid_argument("expected a text in double quotes");
    std::string text;
    for (++i; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            text.push_back(rest[++i]);
        } else if (c == '"') {
            for (++i; i < rest.size(); ++i)
                if (!std::isspace(static_cast<unsigned char>(rest[i])))
                    throw std::invalid_argument("unexpected text after the closing quote");
            return text;
        } else {
            text.push_back(c);
        }
    }
    throw std::invalid_argument("the text has no closing quote");
}

// Seconds of virtual time, 0 to a day.
double Seconds(const std::string& s, const std::string& verb) {
    double seconds = 0;
    auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), seconds);
    if (error != std::errc() || stop != s.data() + s.size() || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 86400)
        throw std::invalid_argument(verb + " needs seconds from 0 to 86400, not \"" + s + "\"");
    return seconds;
}

// A "#" outside quotes starts a comment.
std::string_view WithoutComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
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

// The keyboard the script's presses come from: its layout and its own lock keys, which make
// what it types (the game's emulated locks are the platform's).
struct Keyboard {
    const Layout* layout = Layout::Find("us");
    bool capsLock = false;
    bool numLock = true;
};

// Letters follow the keyboard's own Caps Lock as they type.
bool IsCapsLetter(char32_t small) {
    return (small >= 'a' && small <= 'z') || small == U'ä' || small == U'ö' || small == U'ü';
}

// A press of the key at `place` on the keyboard, with or without Shift.
ScriptKey Press(int place, bool shift, const Keyboard& keyboard) {
    using namespace keymap::usage;
    keymap::KeyPress press;
    press.usage = place;
    press.shift = shift;
    std::string typed;
    if (const char32_t label = keyboard.layout->Character(place, false)) {
        press.label = label;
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
        typed = place == kNumpad0 ? "0" : place == kNumpadDecimal ? "." : std::string(1, static_cast<char>('1' + place - kNumpad1));
    } else if (place >= kNumpadDivide && place <= kNumpadAdd) {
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
    int place = 0;
    try {
        place = keymap::UsageOfCode(token);
    } catch (const std::out_of_range&) {
        // A function key's number too large to be a number at all: no such key either.
    }
    if (place == 0) throw std::invalid_argument("unknown key place \"" + std::string(token) + "\"");
    // The keyboard's own lock keys change what it types from here on.
    if (place == keymap::usage::kCapsLock) keyboard.capsLock = !keyboard.capsLock;
    if (place == keymap::usage::kNumLock) keyboard.numLock = !keyboard.numLock;
    return Press(place, shift, keyboard);
}

}  // namespace

ScriptKey ParseKeyToken(std::string_view token) {
    if (token.size() == 1) return {Key(1, token[0])};
    if (token.size() == 3 && token.substr(0, 2) == "KP" && std::isdigit(static_cast<unsigned char>(token[2])))
        return {"", token[2] - '0'};
    const auto& names = NamedKeys();
    if (auto it = names.find(token); it != names.end()) return {it->second};
    throw std::invalid_argument("unknown key \"" + std::string(token) + "\"");
}

std::vector<ScriptCommand> ParseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    Keyboard keyboard;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = WithoutComment(line);
        const auto words = Words(line);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand command;
        command.line = number;
        const std::string& verb = words[0];
        try {
            const size_t verbAt = line.find(verb);
            const std::string_view rest = line.substr(verbAt + verb.size());
            if (verb == "keys" || verb == "ahead") {
                command.kind = verb == "keys" ? ScriptCommand::Kind::Keys : ScriptCommand::Kind::Ahead;
                if (words.size() < 2) throw std::invalid_argument(verb + " needs at least one key");
                for (size_t i = 1; i < words.size(); ++i) command.keys.push_back(ParseKeyToken(words[i]));
            } else if (verb == "type" || verb == "line") {
                command.kind = ScriptCommand::Kind::Keys;
                for (char c : QuotedText(rest)) command.keys.push_back({Key(1, c)});
                if (verb == "line") command.keys.push_back({Key(1, keys::kEnter)});
            } else if (verb == "layout") {
                if (words.size() != 2) throw std::invalid_argument("layout needs one name");
                keyboard.layout = Layout::Find(words[1]);
                if (!keyboard.layout)
                    throw std::invalid_argument("unknown layout \"" + words[1] + "\" (there are " +
                                                std::string(Layout::kNames) + ")");
                if (end == text.size()) break;
                continue;
            } else if (verb == "press") {
                if (words.size() < 2) throw std::invalid_argument("press needs at least one key");
                for (size_t i = 1; i < words.size(); ++i) command.keys.push_back(ParsePressToken(words[i], keyboard));
            } else if (verb == "write") {
                const auto characters = utf8::Decode(QuotedText(rest));
                if (!characters) throw std::invalid_argument("the text is not UTF-8");
                for (const char32_t c : *characters) {
                    const auto stroke = keyboard.layout->StrokeFor(c);
                    if (!stroke) {
                        std::string shown;
                        utf8::Append(shown, c);
                        throw std::invalid_argument("the layout " + std::string(keyboard.layout->name) +
                                                    " has no key for \"" + shown + "\"");
                    }
                    const char32_t label = keyboard.layout->Character(stroke->usage, false);
                    command.keys.push_back(
                        Press(stroke->usage, IsCapsLetter(label) ? stroke->shift != keyboard.capsLock : stroke->shift,
                              keyboard));
                }
            } else if (verb == "hold") {
                command.kind = ScriptCommand::Kind::Hold;
                if (words.size() != 3) throw std::invalid_argument("hold needs a key and seconds");
                command.keys.push_back(ParsePressToken(words[1], keyboard));
                command.seconds = Seconds(words[2], "hold");
            } else if (verb == "close") {
                if (words.size() != 1) throw std::invalid_argument("close takes nothing more");
                ScriptKey key;
                key.close = true;
                command.keys.push_back(key);
            } else if (verb == "wait") {
                command.kind = ScriptCommand::Kind::Wait;
                if (words.size() != 2) throw std::invalid_argument("wait needs one number of seconds");
                command.seconds = Seconds(words[1], "wait");
            } else if (verb == "shot" || verb == "state") {
                command.kind = verb == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::State;
                if (words.size() != 2) throw std::invalid_argument(verb + " needs one file name");
                command.file = words[1];
            } else {
                throw std::invalid_argument("unknown command \"" + verb + "\"");
            }
        } catch (const std::logic_error& e) {
            // Every refusal of a line names the line, whatever piece refused it.
            throw ScriptError(number, e.what());
        }
        commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return commands;
}

}  // namespace kalmiro
