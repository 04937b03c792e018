/*
 * Writes the lines two machines exchange and reads them back into Messages. ParseMessage tells
 * answers by their first character and everything else by its command word, after taking off a
 * leading number. It checks form and ranges only; whether an act fits the turn or the board is for
 * RemotePlayer to decide. Nothing is kept between calls. Writers and reader must change together,
 * since a line one machine writes is parsed by the other.
 */
#include "net/peer.h"

#include <array>
#include <charconv>
#include <vector>

#include "board/board.h"
#include "end/results.h"
#include "engine/gtp.h"

namespace kalmiro::net {

namespace {

// One row serves both directions. A scene without a row has no word, and RemotePlayer sends no key
// pressed in it. The words travel on the wire, so both machines need the same ones.
struct SceneWord {
    Scene scene;
    std::string_view word;
};
constexpr std::array<SceneWord, 10> kSceneWords{{
    {Scene::MainMenu, "menu"},
    {Scene::BlackNameEntry, "black-name"},
    {Scene::WhiteNameEntry, "white-name"},
    {Scene::TimeLimitEntry, "limit"},
    {Scene::HandicapCountEntry, "handicap"},
    {Scene::BlackTurn, "black-turn"},
    {Scene::WhiteTurn, "white-turn"},
    {Scene::EndOfGameDialogue, "question"},
    {Scene::BlackCounting, "black-counting"},
    {Scene::WhiteCounting, "white-counting"},
}};

constexpr std::size_t kLongestCode = 64;
constexpr std::size_t kLongestKey = 4;  // a character of UTF-8
// In seconds, 360000, applied on both sides of zero.
constexpr long kLongestRemaining = 100L * 3600;

// A key as one word: printable bytes as they are, the others (and the escape itself) as %XX.
std::string KeyWord(const Key& key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string word;
    // Unsigned, so that a byte such as 0xC3 gives the indices 12 and 3 below and not a negative
    // one.
    for (unsigned char c : key) {
        // A space must be escaped too, since blanks divide the words of a line: the space key goes
        // out as %20, and byte 0x1B as %1B.
        if (c > ' ' && c < 0x7f && c != '%') {
            word += static_cast<char>(c);
        } else {
            word += '%';
            word += kHex[c >> 4];
            word += kHex[c & 15];
        }
    }
    return word;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Undoes KeyWord, and takes lower-case hex as well. None for a broken escape, an empty key or one
// too long.
std::optional<Key> KeyOfWord(std::string_view word) {
    Key key;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            key += word[i];
            continue;
        }
        // Both digits must lie inside the word: "%1B" has size 3 and passes at i = 0, "%1" has
        // size 2 and is refused.
        if (i + 2 >= word.size()) return std::nullopt;
        const int high = HexDigit(word[i + 1]), low = HexDigit(word[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Measured after decoding, so nine characters of three escapes count as three bytes.
    if (key.empty() || key.size() > kLongestKey) return std::nullopt;
    return key;
}

// The words are views into `line`, so its text must outlive them. Runs of blanks count as one
// divider, and a blank line gives no words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line with no word to add.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class T>
std::optional<T> Number(std::string_view word, T least, T most) {
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be the number: "12x" stops early and is refused, as are an overflowing
    // value and one outside the bounds, which are themselves allowed.
    if (error != std::errc() || end != word.data() + word.size() || value < least || value > most) return std::nullopt;
    return value;
}

// Reads more spellings than ColourWord writes.
std::optional<Side> ColourOf(std::string_view word) {
    if (word == "B" || word == "b" || word == "black") return kBlack;
    if (word == "W" || word == "w" || word == "white") return kWhite;
    return std::nullopt;
}

const char* ColourWord(Side side) { return side == kBlack ? "B" : "W"; }

// Gives the caller an empty result and a reason in one return; `why` may be null, as when
// RemotePlayer reads the answer to a repeated join.
std::optional<Message> Refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return std::nullopt;
}

}  // namespace

std::optional<Scene> SceneOfWord(std::string_view word) {
    for (const SceneWord& each : kSceneWords)
        if (each.word == word) return each.scene;
    return std::nullopt;
}

std::string_view WordOfScene(Scene scene) {
    for (const SceneWord& each : kSceneWords)
        if (each.scene == scene) return each.word;
    return "";
}

// Without a positive id the line starts at the command. RemotePlayer also keeps these lines as its
// log and sends them again after a break, so a line must carry the whole act.
std::string ActLine(int id, const Act& act) {
    std::string line = id > 0 ? std::to_string(id) + " " : std::string();
    switch (act.kind) {
        // The scene needs a word: with an empty one the reader would count two words and refuse
        // the line.
        case Act::Kind::Key: return line + "kalmiro-key " + std::string(WordOfScene(act.scene)) + " " + KeyWord(act.key);
        case Act::Kind::Cursor: return line + "kalmiro-cursor " + ColourWord(act.side) + " " + VertexName(act.point);
        case Act::Kind::Play: return line + "play " + ColourWord(act.side) + " " + VertexName(act.point);
        case Act::Kind::Undo: return line + "undo";
        case Act::Kind::Setting: return line + act.words;
        case Act::Kind::Clock:
            return line + "time_left " + ColourWord(act.side) + " " + std::to_string(act.remaining) + " " +
                   std::to_string(act.stones);
    }
    return line;
}

std::string JoinLine(std::string_view code, int have) {
    return "kalmiro-join " + std::to_string(kVersion) + " " + std::string(code) + " " + std::to_string(have);
}

// The number follows the sign with no space, "=5", while the text comes after one. That space is
// how ParseMessage tells "= 5", a text, from an answer to act 5.
std::string AnswerLine(int id, std::string_view text) {
    std::string line = "=" + (id > 0 ? std::to_string(id) : std::string());
    if (!text.empty()) line += " " + std::string(text);
    return line;
}

std::string RefusalLine(int id, std::string_view why) {
    return "?" + (id > 0 ? std::to_string(id) : std::string()) + " " + std::string(why);
}

std::string AliveLine() { return "kalmiro-alive"; }

std::string JoinAnswerLine(const JoinAnswer& answer) {
    return AnswerLine(0, std::string(answer.side == kBlack ? "black " : "white ") + std::to_string(answer.has) + " " +
                             std::to_string(answer.start));
}

std::optional<JoinAnswer> ReadJoinAnswer(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    if (words.size() != 3 || (words[0] != "black" && words[0] != "white")) return std::nullopt;
    const auto has = Number<int>(words[1], 0, 1 << 30);
    const auto start = Number<int>(words[2], 1, 1 << 30);
    // A host with 11 acts whose game starts at act 12 has none of that game yet, which is the
    // least allowed. JoinFirst takes start - 1 as its base and `has` as the act to catch up to, so
    // a smaller `has` would put the goal before the base.
    if (!has || !start || *has < *start - 1) return std::nullopt;
    return JoinAnswer{words[0] == "black" ? kBlack : kWhite, *has, *start};
}
std::string LeftLine() { return "kalmiro-left"; }

std::optional<Message> ParseMessage(std::string_view line, std::string* why) {
    // Lines ended with CR LF are taken as well; only one CR is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Message message;
    if (!line.empty() && (line[0] == '=' || line[0] == '?')) {
        message.kind = line[0] == '=' ? Message::Kind::Answer : Message::Kind::Refusal;
        std::size_t i = 1;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
        // Only digits touching the sign are an id: "=5 ok" answers act 5, while "= white 37 12"
        // keeps id 0 and all three words as text.
        if (i > 1) {
            const auto id = Number<int>(line.substr(1, i - 1), 1, 1 << 30);
            if (!id) return Refuse(why, "an answer's number is out of range");
            message.id = *id;
        }
        while (i < line.size() && line[i] == ' ') ++i;
        // At the line's end this gives an empty text. Longer texts are cut to 200 bytes, not
        // refused.
        message.text = std::string(line.substr(i, 200));
        return message;
    }
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) return Refuse(why, "an empty line");
    // A first digit commits the word to being a number, so "12x" is refused here and never tried
    // as a command.
    if (words[0][0] >= '0' && words[0][0] <= '9') {
        const auto id = Number<int>(words[0], 1, 1 << 30);
        if (!id) return Refuse(why, "an act's number is out of range");
        message.id = *id;
        words.erase(words.begin());
        if (words.empty()) return Refuse(why, "a number with no command");
    }
    const std::string_view command = words[0];
    const std::size_t count = words.size();
    if (command == "kalmiro-alive" || command == "kalmiro-left") {
        // These words stand outside the numbered acts, so a number before them is refused.
        if (count != 1 || message.id != 0) return Refuse(why, "a word with something it does not take");
        message.kind = command == "kalmiro-alive" ? Message::Kind::Alive : Message::Kind::Left;
        return message;
    }
    if (command == "kalmiro-join") {
        if (count != 4 || message.id != 0) return Refuse(why, "a join in the wrong form");
        const auto version = Number<int>(words[1], 0, 1000);
        const auto have = Number<int>(words[3], 0, 1 << 30);
        if (!version || !have || words[2].size() > kLongestCode) return Refuse(why, "a join in the wrong form");
        // Compared only after the form has passed, so that a well-formed join of another version
        // gets its own reason.
        if (*version != kVersion) return Refuse(why, "a join of another version");
        message.kind = Message::Kind::Join;
        // The code is only measured here; RemotePlayer compares it with the game's own.
        message.text = std::string(words[2]);
        message.have = *have;
        return message;
    }
    // Everything else is an act, and acts are numbered, but for the set-up's GTP words: what
    // they tell is checked, never played, so they stand outside the acts' one sequence (the
    // host tells them at the first move, when the other machine may be playing it already).
    const bool setting = command == "boardsize" || command == "clear_board" || command == "komi" ||
                         command == "time_settings" || command == "set_free_handicap";
    if (message.id == 0 && !setting) return Refuse(why, "an act without its number");
    message.kind = Message::Kind::Act;
    Act& act = message.act;
    if (command == "kalmiro-key") {
        if (count != 3) return Refuse(why, "a key in the wrong form");
        const auto scene = SceneOfWord(words[1]);
        const auto key = KeyOfWord(words[2]);
        if (!scene) return Refuse(why, "a key of no scene");
        if (!key) return Refuse(why, "a key that is no key");
        act.kind = Act::Kind::Key;
        act.scene = *scene;
        act.key = *key;
        return message;
    }
    if (command == "kalmiro-cursor" || command == "play") {
        if (count != 3) return Refuse(why, "a move in the wrong form");
        const auto colour = ColourOf(words[1]);
        const int point = engine::PointOfVertex(words[2]);
        if (!colour) return Refuse(why, "a move of no colour");
        // PointOfVertex's 0 is taken as no point. An occupied point or a ko ban passes here and is
        // refused when RemotePlayer comes to play the act.
        if (point == 0) return Refuse(why, "a move off the board");
        act.kind = command == "play" ? Act::Kind::Play : Act::Kind::Cursor;
        act.side = *colour;
        act.point = point;
        return message;
    }
    if (command == "undo") {
        if (count != 1) return Refuse(why, "an undo with words after it");
        act.kind = Act::Kind::Undo;
        return message;
    }
    if (command == "time_left") {
        if (count != 4) return Refuse(why, "a clock in the wrong form");
        const auto colour = ColourOf(words[1]);
        // Below zero is allowed, since ClockAct subtracts without a floor: 3605 seconds run of a
        // 3600-second limit are told as -5.
        const auto remaining = Number<long>(words[2], -kLongestRemaining, kLongestRemaining);
        const auto stones = Number<int>(words[3], 0, 1);
        if (!colour || !remaining || !stones) return Refuse(why, "a clock in the wrong form");
        act.kind = Act::Kind::Clock;
        act.side = *colour;
        act.remaining = *remaining;
        act.stones = *stones;
        return message;
    }
    if (setting) {
        if (count > 12) return Refuse(why, "a setting with too many words");
        act.kind = Act::Kind::Setting;
        // Joined with single spaces, whatever blanks the line had, because RemotePlayer looks for
        // exactly this text among its own SettingWords.
        for (std::size_t i = 0; i < count; ++i) act.words += (i ? " " : "") + std::string(words[i]);
        return message;
    }
    return Refuse(why, "an unknown command");
}

// Both machines build this list from their own game and compare whole strings, so the wording and
// the order of the stones must come out the same on both.
std::vector<std::string> SettingWords(const Game& game) {
    std::vector<std::string> words = {"boardsize 19", "clear_board", std::string("komi ") + kKomiText};
    // A limit that cannot be read counts as the zero clock.
    const long limit = Clock::Of(game.TimeLimit).value_or(kZeroClock).WholeSeconds();
    words.push_back("time_settings " + std::to_string(limit) + " " + std::to_string(kOvertimeSeconds) + " 1");
    if (game.GameMode == 2 && game.HandicapCount > 0) {
        std::string stones = "set_free_handicap";
        // Points are read from index 1, up to the count or the end of the array, whichever comes
        // first. Only those holding a black stone on the board are named.
        for (int i = 1; i <= game.HandicapCount && i < static_cast<int>(game.HandicapPoints.size()); ++i)
            if (game.HandicapPoints[i] != 0 && game.Board[game.HandicapPoints[i]] == code::kBlack)
                stones += " " + VertexName(game.HandicapPoints[i]);
        words.push_back(stones);
    }
    return words;
}

// Turns seconds run into seconds left. With a limit of 01:00:00, 600 seconds run are told as 3000
// with stones 0; in overtime the limit is not looked at and stones is 1.
Act ClockAct(Side side, long seconds, bool overtime, const std::string& limit) {
    Act act;
    act.kind = Act::Kind::Clock;
    act.side = side;
    act.stones = overtime ? 1 : 0;
    const long of = overtime ? kOvertimeSeconds : Clock::Of(limit).value_or(kZeroClock).WholeSeconds();
    act.remaining = of - seconds;
    return act;
}

// The reverse of ClockAct, 3600 - 3000 = 600 again. It comes out right only if both machines pass
// the same limit, as the limit itself is not in the act.
long SecondsRun(const Act& clock, const std::string& limit) {
    const long of = clock.stones ? kOvertimeSeconds : Clock::Of(limit).value_or(kZeroClock).WholeSeconds();
    return of - clock.remaining;
}

}  // namespace kalmiro::net
