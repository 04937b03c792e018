#pragma once
// The platform contract: everything the game needs of the machine, and nothing more.
//
// The game reaches the screen, the keyboard, sound, time, randomness and files only through
// this interface. The screen, the text grid, the one key poll and the stopwatch are written
// once here; the key buffer, the idle rule, files and tunes are units of their own beside it.
// A backend supplies only the few virtual operations at the end (time, waiting for what comes,
// sound).

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/idle.h"
#include "platform/key_buffer.h"
#include "platform/screen.h"

namespace kalmiro {

// Thrown by a backend when the run must end at once: the window was closed, or a headless
// script is used up. The program's main loop catches it and ends cleanly.
struct StopRun {
    int exitCode = 0;
};

namespace keys {
constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;
// Scan codes of the keys without a character.
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79,
              kPageUp = 73, kPageDown = 81, kInsert = 82, kDelete = 83, kF1 = 59,
              kKeypadCentre = 76;
Key Extended(int scanCode);
// What a keypad key (0..9) gives: its digit while Num Lock is on, its cursor code while off.
Key Keypad(int digit, bool numLock);
}  // namespace keys

class Platform {
public:
    Platform();
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // ---- Screen -------------------------------------------------------------------------
    // Coordinates are pixels, x 0..319, y 0..199; colour -1 means 3. Text rows 1..25 and
    // columns 1..40 are 8x8 cells; row r spans y 8r-8..8r-1.
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    void OpenGraphicsScreen();
    void ClearScreen();  // all pixels 0, text position row 1 column 1
    void SetTextPosition(int row, int column);
    // Each character fills its cell (glyph in colour 3 on 0); the position moves on one
    // column a character, to the next row past column 40. A line end moves to column 1 of the
    // next row; the screen never scrolls (past row 25 the position stays on row 25).
    void WriteText(std::string_view text, bool lineEnd = false);
    void WriteBlanks(int count);
    void DrawLine(int x1, int y1, int x2, int y2, int colour);
    void FillBox(int x1, int y1, int x2, int y2, int colour);
    void DrawCircle(int x, int y, int radius, int colour);
    void FloodFill(int x, int y, int colour, int border);
    void SetPixel(int x, int y, int colour);
    Image CaptureImage(int x1, int y1, int x2, int y2) const;
    void PutImageXor(int x, int y, const Image& image);
    int TextRow() const { return row_; }
    int TextColumn() const { return column_; }

    // ---- Randomness -----------------------------------------------------------------------
    // 0 <= r < 1, from a fixed seed unless one is given.
    double RandomFraction();
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

    // ---- Keyboard -------------------------------------------------------------------------
    // At once: "" when no key is waiting, else the oldest key typed. One order for every
    // backend: it takes in what came, waiting as long as the idle rule lets it, and the oldest
    // key is handed over, a quit asked for answered first. Virtual only so that a test's
    // platform may watch each poll; a backend supplies AwaitEvent.
    virtual Key PollKey();
    // A poll answered by a program instead of the keyboard: `answer` is given the platform's
    // time and how long, in real seconds, it may wait (KeySourceWait), and the backend is told
    // how long it took; a quit asked for is answered after it. The keys typed meanwhile stay.
    Key PollFrom(const std::function<Key(double now, double wait)>& answer);
    // Drops every key typed ahead.
    virtual void FlushKeys() = 0;
    // The platform's own emulated locks; the real keyboard's lights are never changed.
    void SetKeyLocks(bool capsLock, bool numLock) { keys_.SetLocks(capsLock, numLock); }
    bool CapsLock() const { return keys_.CapsLock(); }
    bool NumLock() const { return keys_.NumLock(); }
    // A line is typed from now, or no longer (the line editor, game/line_entry.h, says
    // which): the key buffer takes its characters as text, the backend turns text events on.
    void BeginLine() {
        typingLine_ = true;
        keys_.BeginLine();
        TextEntry(true);
    }
    void EndLine() {
        typingLine_ = false;
        keys_.EndLine();
        TextEntry(false);
    }
    bool TypingLine() const { return typingLine_; }
    // A click on the screen, in its pixels: the game makes it the keys it stands for
    // (game/click.h). Only clicks reported while a key poll waits are kept, the oldest first.
    struct Click {
        int x = 0;
        int y = 0;
    };
    std::optional<Click> TakeClick();
    // A key the game presses for a click, into the key buffer as one typed; and whether one
    // is typed ahead, so a click's keys go one a poll, as a player presses them.
    void PressKey(Key key) { keys_.Add(std::move(key), false); }
    bool KeysTypedAhead() const { return !keys_.Empty(); }

    // ---- What a backend reports (how, and what a key means: platform/keymap.h) ------------
    void KeyDown(const keymap::KeyPress& press) { keys_.KeyDown(press); }
    void TextTyped(std::string_view utf8) { keys_.TextTyped(utf8); }
    // The primary button pressed at screen pixel (x, y), x 0..319, y 0..199.
    void Clicked(int x, int y);
    // The window's close button: the quit question, if one is set, is asked at the next poll.
    void AskQuit() { quitAsked_ = true; }
    // The game's answer to a quit asked for, asked inside PollKey: true ends the program
    // (StopRun with status 0), false lets the poll go on. With none set, a quit ends at once.
    // `atStake` says whether a quit now would be asked about at all: a page asks the browser
    // to ask before it goes only then.
    void SetQuitQuestion(std::function<bool()> question, std::function<bool()> atStake = {}) {
        quitQuestion_ = std::move(question);
        quitAtStake_ = std::move(atStake);
    }
    bool QuitLosesSomething() const { return quitAtStake_ && quitAtStake_(); }
    static constexpr std::size_t kKeyBufferSize = KeyBuffer::kSize;

    // ---- Time ------------------------------------------------------------------------------
    // The program's own stopwatch, in seconds. Setting takes 0 to kLongestClock seconds (less
    // is 0, more the longest), a fraction kept as the part of a second already run; a reading
    // is the whole seconds set plus those since, and never skips a second: after a stall it
    // catches up one second per reading. It stands at kLongestClock (99:59:59, the most two
    // digits of hours show) rather than start again at 00 hours.
    static constexpr long kLongestClock = 99 * 3600 + 59 * 60 + 59;
    void SetClock(double seconds);
    long ReadClock();
    // How many readings were taken, and the Now() from which the next reading differs from the
    // last (already past while catching up): what a waiting backend sleeps until.
    std::uint64_t ClockReadings() const { return clockReadings_; }
    // Never, once the reading stands at 99:59:59.
    double ClockChangesAt() const;
    // The game's idle counts (15000 before a removed stone, 1000 between the questions) as
    // real waits. The winner banner keeps a length of its own. A quit asked for is answered
    // at the pause, before and after its wait, as at a poll.
    void Pause(int idleCount);
    static double IdleSeconds(int idleCount);

    // ---- Sound -----------------------------------------------------------------------------
    static constexpr double kTickSeconds = 1.0 / 18.2;
    // Like a PC speaker: returns at once when nothing sounds, otherwise first waits for the
    // sounding tone to end.
    virtual void PlayTone(int hertz, double ticks) = 0;
    virtual void Beep() = 0;  // 800 Hz for 1/4 s
    // Plays a tune in music notation (platform/tune.h reads it); returns when it has been
    // played.
    virtual void PlayNotes(std::string_view notes) = 0;
    // Says a text to a player who listens (a speech service, a log): false while no one
    // listens, as by default. A `passing` text (a cursor step) may give way, unsaid, to the
    // next passing one, so that speech keeps to the keys.
    virtual bool Say(std::string_view /*text*/, bool /*passing*/) { return false; }

    // ---- Files -----------------------------------------------------------------------------
    // As platform/files.h reads and replaces them, with the backend told (FileWanted before a
    // read, FileReplaced once a file is in place).
    std::optional<std::string> ReadWholeFile(const std::string& name, std::string* error) const;
    std::string ReplaceFile(const std::string& name, std::string_view contents) const;

    // ---- What a backend supplies -------------------------------------------------------------
    // Seconds since the program started (real or virtual time).
    virtual double Now() = 0;
    // Lets `seconds` pass: keys typed meanwhile are kept, the window stays alive.
    virtual void Wait(double seconds) = 0;

protected:
    // Takes in what has come (keys through KeyDown and TextTyped, the close button through
    // AskQuit) and shows a changed screen; while no key waits it may first wait for what comes
    // next, as long as IdleSleep() lets it.
    virtual void AwaitEvent() = 0;
    // How long, in real seconds, a program pressing keys (PollFrom) may take over one answer.
    virtual double KeySourceWait() const = 0;
    // The program answered with a key (`gotKey`) or none after `spent` real seconds: a backend
    // whose clock is its own lets that time pass; one on real time keeps its window alive.
    virtual void KeySourceAnswered(bool gotKey, double spent) = 0;
    // A line is being typed (on) or no longer (off): a backend turns its text events on.
    virtual void TextEntry(bool /*on*/) {}
    // The key buffer (platform/key_buffer.h) every backend fills through KeyDown and TextTyped.
    // A second click while the question stands waits for nothing: it is no key, and the
    // question it would ask is the one already on the screen.
    bool KeyWaiting() const { return !keys_.Empty() || !clicks_.empty() || (quitAsked_ && !askingQuit_); }
    // The oldest key, "" when none; a quit asked for is answered first.
    Key NextKey();
    // A quit asked for is answered now (the keys typed stay in the buffer).
    void AnswerQuit();
    void DropKeys() { keys_.Clear(); }
    // Keeps a key: at most kKeyBufferSize, and a repeat only in an empty buffer.
    void BufferKey(Key key, bool repeat) { keys_.Add(std::move(key), repeat); }
    // Told of every file replaced whole, once it is in place: a page keeps it in its storage.
    virtual void FileReplaced(const std::string& /*name*/, std::string_view /*contents*/) const {}
    // Told before a file is read: a page first takes in what its other tabs have kept since.
    virtual void FileWanted(const std::string& /*name*/) const {}

    // The idle rule (platform/idle.h) for the poll about to be made: whether its loop only
    // waits, and the seconds it may sleep (0, or infinity for until a key).
    bool OnlyWaits() const { return idle_.OnlyWaits(KeyWaiting(), screen().Generation()); }
    double IdleSleep() {
        return idle_.Sleep(KeyWaiting(), screen().Generation(), ClockReadings(), ClockChangesAt() - Now());
    }
    // What the poll found; and a wait or a sound since the last poll.
    void Polled(bool empty) { idle_.Polled(empty, screen().Generation(), ClockReadings()); }
    void Acted() { idle_.Acted(); }

private:
    Screen screen_;
    int row_ = 1;
    int column_ = 1;
    long clockBase_ = 0;       // whole seconds last set
    double clockSetAt_ = 0;    // Now() when it was set
    long lastReading_ = 0;     // seconds of the last reading
    std::uint64_t clockReadings_ = 0;
    IdleRule idle_;
    std::mt19937 random_;
    KeyBuffer keys_;
    bool typingLine_ = false;
    std::deque<Click> clicks_;
    bool takingClicks_ = false;  // a key poll waits: a click now is for what it asks
    bool quitAsked_ = false;
    bool askingQuit_ = false;
    std::function<bool()> quitQuestion_;
    std::function<bool()> quitAtStake_;
};

}  // namespace kalmiro
