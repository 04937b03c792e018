// Any bytes as what a keyboard of today sends: key presses (any place, any label, Shift, the
// keyboard's repeat), the texts a backend reports them typing (any bytes, not only UTF-8),
// keys held, waits, the close button. They go through the one key translation into a headless
// platform, either into one typed line or into the whole game from its menu through play.
// What must hold:
//  - a typed line never writes outside its own row, from where it starts to the row's end,
//    checked at every key it asks for;
//  - the line it returns is well-formed UTF-8 of at most kEntryLimit bytes, without
//    control characters; a text line holds only characters the font shows, and only those its
//    check takes;
//  - in the game, the names, the time limit and the file name stay such lines too;
//  - nothing crashes or hangs (libFuzzer and the sanitizers see to that).
//
// The bytes, one event after another (a byte read past the end is 0):
//   the first byte: bit 0 the game (else one line), bit 1 a file name (else a text), bits 2-3
//   the line's check (none, no comma, digits and colons), bits 4-5 the prompt; for a line, two
//   bytes then give its row and column.
//   Then an event a byte, by its low three bits:
//     0  a press: a place byte, then its label and what it types (each one byte, or, with the
//        top bit set, three bytes of a code point up to 0x1FFFFF); bit 3 Shift, bit 4 repeat
//     1  a press and a text: the press as for 0, a length byte (0..31) and that many bytes
//     2  a press and the text of its label, written as UTF-8 (of whatever code point it is)
//     3  a key as the game takes it: a byte, a two-byte extended key with bit 3
//     4  a press held down for up to 4 s, so that the keyboard repeats it, typing its label
//     5  a wait of up to 4 s
//     6  the window's close button
//     7  a key typed ahead, as for 3
//
// The game may save and load files under the names typed: it runs in a folder of its own,
// emptied after each input, and a key holding "/" never reaches it, so every file stays there.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dispatch/dispatch.h"
#include "game/line_entry.h"
#include "headless/headless.h"
#include "own_folder.h"
#include "platform/keymap.h"
#include "platform/utf8.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "keys_fuzz: %s\n", what.c_str());
    std::abort();
}

constexpr std::size_t kMostEvents = 2000;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    char32_t CodePoint() {
        const std::uint8_t first = Next();
        if (first < 0x80) return first;
        const char32_t high = (first & 0x7F) << 14;
        const char32_t middle = static_cast<char32_t>(Next()) << 7;
        return high | middle | Next();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

keymap::KeyPress Press(Bytes& bytes, std::uint8_t op) {
    keymap::KeyPress press;
    press.usage = bytes.Next();
    press.label = bytes.CodePoint();
    press.typed = bytes.CodePoint();
    press.shift = (op & 0x08) != 0;
    press.repeat = (op & 0x10) != 0;
    return press;
}

// One thing the keyboard or the window does, given to the platform as its backend would.
struct Event {
    enum class Kind { Press, GameKey, Hold, Wait, Close, Ahead };
    Kind kind = Kind::Press;
    keymap::KeyPress press{};
    std::string typed{};  // what the press types
    Key key{};            // a key as the game takes it
    double seconds = 0;
};

Event PressEvent(const keymap::KeyPress& press, std::string typed, Event::Kind kind = Event::Kind::Press) {
    Event event;
    event.kind = kind;
    event.press = press;
    event.typed = std::move(typed);
    return event;
}

Event KeyEvent(Bytes& bytes, std::uint8_t op, Event::Kind kind) {
    Event event;
    event.kind = kind;
    const char c = static_cast<char>(bytes.Next());
    event.key = (op & 0x08) ? keys::Extended(c) : Key(1, c);
    return event;
}

std::vector<Event> Events(Bytes& bytes) {
    using Kind = Event::Kind;
    std::vector<Event> events;
    while (!bytes.AtEnd() && events.size() < kMostEvents) {
        const std::uint8_t op = bytes.Next();
        switch (op & 7) {
            case 0: events.push_back(PressEvent(Press(bytes, op), {})); break;
            case 1: {
                const keymap::KeyPress press = Press(bytes, op);
                std::string text;
                for (int n = bytes.Next() % 32; n > 0; --n) text.push_back(static_cast<char>(bytes.Next()));
                events.push_back(PressEvent(press, text));
                break;
            }
            case 2:
            case 4: {
                const keymap::KeyPress press = Press(bytes, op);
                std::string text;
                utf8::Append(text, press.label);
                events.push_back(PressEvent(press, text, (op & 7) == 4 ? Kind::Hold : Kind::Press));
                if ((op & 7) == 4) events.back().seconds = bytes.Next() / 64.0;
                break;
            }
            case 3: events.push_back(KeyEvent(bytes, op, Kind::GameKey)); break;
            case 5: {
                Event wait;
                wait.kind = Kind::Wait;
                wait.seconds = bytes.Next() / 64.0;
                events.push_back(wait);
                break;
            }
            case 6: {
                Event close;
                close.kind = Kind::Close;
                events.push_back(close);
                break;
            }
            case 7: events.push_back(KeyEvent(bytes, op, Kind::Ahead)); break;
        }
    }
    return events;
}

// What a typed line may hold.
void CheckLine(std::string_view line, std::string_view what) {
    if (line.size() > kEntryLimit)
        Fault(std::string(what) + " of " + std::to_string(line.size()) + " bytes, past the limit");
    const auto characters = utf8::Decode(line);
    if (!characters) Fault(std::string(what) + " is not UTF-8");
    for (const char32_t c : *characters)
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) Fault(std::string(what) + " holds a control character");
}

// A headless platform that watches every typed line: from the moment a line begins, the screen
// may change only in its row from where the line starts.
class WatchingPlatform : public HeadlessPlatform {
public:
    explicit WatchingPlatform(std::vector<Event> events, const Game* game = nullptr)
        : HeadlessPlatform({}), events_(std::move(events)), game_(game) {}

    Key PollKey() override {
        // A poll inside another (the quit question asked during a line) may draw the question;
        // the line's own poll after it finds the screen as the line left it.
        if (depth_ == 0) Check();
        ++depth_;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        Feed();
        Key key = HeadlessPlatform::PollKey();
        // Files stay in the game's own folder.
        if (game_ && key.find('/') != Key::npos) return {};
        return key;
    }

protected:
    void TextEntry(bool on) override {
        if (on) {
            lines_.push_back({TextRow(), TextColumn(), Picture(), screen().Generation()});
            return;
        }
        if (lines_.empty()) Fault("a line ended that never began");
        // The quit question answered "yes" inside a line ends the run with its question shown.
        if (std::uncaught_exceptions() == 0) Check();
        lines_.pop_back();
    }

private:
    // The events come one at a time, each once the game has taken what came before and the
    // script's waits are over: as a backend reports them, through the one key translation
    // and the platform's key buffer. A held key repeats as the keyboard repeats it.
    void Feed() {
        Repeat();
        while (ScriptUsedUp() && !KeyWaiting() && nextEvent_ < events_.size()) {
            const Event& event = events_[nextEvent_++];
            switch (event.kind) {
                case Event::Kind::Press: Send(event.press, event.typed); break;
                case Event::Kind::GameKey:
                case Event::Kind::Ahead: BufferKey(event.key, false); break;
                case Event::Kind::Close: AskQuit(); break;
                case Event::Kind::Hold:
                    held_ = event;
                    heldUntil_ = Now() + event.seconds;
                    nextRepeat_ = Now() + kRepeatDelay;
                    Send(event.press, event.typed);
                    [[fallthrough]];
                case Event::Kind::Wait: AppendScript(ParseScript("wait " + std::to_string(event.seconds) + "\n")); break;
            }
        }
    }
    void Send(keymap::KeyPress press, const std::string& typed, bool repeat = false) {
        press.repeat = press.repeat || repeat;
        KeyDown(press);
        TextTyped(typed);
    }
    // The repeats of the held key that are due by now (a skip of virtual time bunches them).
    void Repeat() {
        if (!held_) return;
        for (; nextRepeat_ <= Now() && nextRepeat_ < heldUntil_; nextRepeat_ += kRepeatInterval)
            Send(held_->press, held_->typed, true);
        if (Now() >= heldUntil_) held_.reset();
    }

    struct Line {
        int row;
        int column;
        std::vector<std::uint8_t> before;
        std::uint64_t checked;  // the screen's generation last found right
    };

    std::vector<std::uint8_t> Picture() const {
        const std::uint8_t* pixels = screen().Pixels();
        return {pixels, pixels + Screen::kWidth * Screen::kHeight};
    }

    // Polls come by the thousand while time passes: what has not changed is not read again.
    void Check() {
        if (game_) {
            const std::string* const lines[] = {&game_->Name[0], &game_->Name[1], &game_->TimeLimit, &game_->FileSpec};
            static constexpr const char* kWhat[] = {"Black's name", "White's name", "the time limit", "the file name"};
            for (int i = 0; i < 4; ++i) {
                if (*lines[i] == seen_[i]) continue;
                CheckLine(*lines[i], kWhat[i]);
                seen_[i] = *lines[i];
            }
        }
        if (lines_.empty() || lines_.back().checked == screen().Generation()) return;
        Line& line = lines_.back();
        line.checked = screen().Generation();
        const std::uint8_t* now = screen().Pixels();
        const int top = 8 * (line.row - 1), left = 8 * (line.column - 1);
        for (int y = 0; y < Screen::kHeight; ++y) {
            const bool inRow = y >= top && y < top + 8;
            const int width = inRow ? std::min(left, Screen::kWidth) : Screen::kWidth;
            const std::size_t at = static_cast<std::size_t>(y) * Screen::kWidth;
            if (std::memcmp(now + at, line.before.data() + at, static_cast<std::size_t>(width)) != 0)
                Fault("a line begun at row " + std::to_string(line.row) + " column " + std::to_string(line.column) +
                      " changed pixel row " + std::to_string(y) + " outside its place");
        }
    }

    std::vector<Event> events_;
    std::size_t nextEvent_ = 0;
    std::optional<Event> held_;
    double heldUntil_ = 0, nextRepeat_ = 0;
    const Game* game_;
    std::vector<Line> lines_;
    std::string seen_[4];
    int depth_ = 0;
};

bool NoComma(char c) { return c != ','; }
bool ClockCharacter(char c) { return (c >= '0' && c <= '9') || c == ':'; }

void TypeOneLine(Bytes& bytes, std::uint8_t mode) {
    static constexpr const char* kPrompts[] = {"", "Name? ", "File name to save: ", "0123456789012345678901234567890123456789"};
    static constexpr bool (*kChecks[])(char) = {nullptr, NoComma, ClockCharacter, nullptr};
    const bool fileName = (mode & 0x02) != 0;
    const auto check = kChecks[(mode >> 2) & 3];
    const char* prompt = kPrompts[(mode >> 4) & 3];
    const int row = 1 + bytes.Next() % Screen::kRows;
    const int column = 1 + bytes.Next() % Screen::kColumns;
    WatchingPlatform platform(Events(bytes));
    Game game;
    // Something on every cell, so that a stray write shows.
    for (int r = 1; r <= Screen::kRows; ++r) {
        platform.SetTextPosition(r, 1);
        platform.WriteText(std::string(Screen::kColumns, static_cast<char>('A' + r)));
    }
    platform.SetTextPosition(row, column);
    try {
        for (;;) {
            const std::string line = PromptedEntry(game, platform,
                prompt, check, fileName ? EntryKind::FileName : EntryKind::Text);
            CheckLine(line, "the line typed");
            if (fileName) continue;
            for (const char c : line) {
                if (c < 32 || c > 126) Fault("a text line took a character the font does not show");
                if (check && !check(c)) Fault("a text line took a character its check refuses");
            }
            platform.SetTextPosition(row, column);
        }
    } catch (const StopRun&) {
    }
}

// The game's own folder, emptied after each input.
const std::filesystem::path& Folder() { return fuzz::OwnFolder("kkeys"); }

void PlayTheGame(Bytes& bytes) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(Folder());
    {
        Game game;
        WatchingPlatform platform(Events(bytes), &game);
        try {
            RunGame(game, platform);
        } catch (const StopRun&) {
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) std::filesystem::remove_all(entry.path());
    std::filesystem::current_path(here);
}

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    Bytes bytes(data, size);
    const std::uint8_t mode = bytes.Next();
    if (mode & 0x01)
        PlayTheGame(bytes);
    else
        TypeOneLine(bytes, mode);
    return 0;
}
