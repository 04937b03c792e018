#include "headless/script.h"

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
            } else if (verb == "wait") {
                command.kind = ScriptCommand::Kind::Wait;
                if (words.size() != 2) throw std::invalid_argument("wait needs one number of seconds");
                const std::string& s = words[1];
                double seconds = 0;
                auto [stop, error] = std::from_chars(s.data(), s.data() + s.size(), seconds);
                if (error != std::errc() || stop != s.data() + s.size() || !std::isfinite(seconds) || seconds < 0 ||
                    seconds > 86400)
                    throw std::invalid_argument("wait needs seconds from 0 to 86400, not \"" + s + "\"");
                command.seconds = seconds;
            } else if (verb == "shot" || verb == "state") {
                command.kind = verb == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::State;
                if (words.size() != 2) throw std::invalid_argument(verb + " needs one file name");
                command.file = words[1];
            } else {
                throw std::invalid_argument("unknown command \"" + verb + "\"");
            }
        } catch (const std::invalid_argument& e) {
            throw ScriptError(number, e.what());
        }
        commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return commands;
}

}  // namespace kalmiro
