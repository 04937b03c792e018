#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace kalmiro {

namespace keys {
Key Extended(int scanCode) { return Key{'\0', static_cast<char>(scanCode)}; }

Key Keypad(int digit, bool numLock) {
    if (numLock) return Key(1, static_cast<char>('0' + digit));
    static constexpr int kCursorCodes[10] = {kInsert, kEnd, kDown, kPageDown, kLeft,
                                             kKeypadCentre, kRight, kHome, kUp, kPageUp};
    return Extended(kCursorCodes[digit]);
}
}  // namespace keys

Platform::Platform() : random_(20061220u) {}

// ---- Screen and text ----------------------------------------------------------------------

void Platform::OpenGraphicsScreen() { ClearScreen(); }

void Platform::ClearScreen() {
    screen_.Clear();
    row_ = 1;
    column_ = 1;
}

void Platform::SetTextPosition(int row, int column) {
    row_ = std::clamp(row, 1, Screen::kRows);
    column_ = std::clamp(column, 1, Screen::kColumns);
}

void Platform::WriteText(std::string_view text, bool lineEnd) {
    for (char c : text) {
        if (column_ > Screen::kColumns) {
            column_ = 1;
            if (row_ < Screen::kRows) ++row_;
        }
        screen_.DrawCharacter(row_, column_, static_cast<unsigned char>(c));
        ++column_;
    }
    if (lineEnd) {
        column_ = 1;
        if (row_ < Screen::kRows) ++row_;
    }
}

void Platform::WriteBlanks(int count) {
    if (count > 0) WriteText(std::string(count, ' '));
}

void Platform::DrawLine(int x1, int y1, int x2, int y2, int colour) { screen_.DrawLine(x1, y1, x2, y2, colour); }
void Platform::FillBox(int x1, int y1, int x2, int y2, int colour) { screen_.FillBox(x1, y1, x2, y2, colour); }
void Platform::DrawCircle(int x, int y, int radius, int colour) { screen_.DrawCircle(x, y, radius, colour); }
void Platform::FloodFill(int x, int y, int colour, int border) { screen_.FloodFill(x, y, colour, border); }
void Platform::SetPixel(int x, int y, int colour) { screen_.SetPixel(x, y, colour); }
Image Platform::CaptureImage(int x1, int y1, int x2, int y2) const { return screen_.Capture(x1, y1, x2, y2); }
void Platform::PutImageXor(int x, int y, const Image& image) { screen_.PutXor(x, y, image); }

// ---- Randomness -----------------------------------------------------------------------------

double Platform::RandomFraction() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

// ---- Keyboard -----------------------------------------------------------------------------

Key Platform::PollFrom(const std::function<Key(double now, double wait)>& answer) {
    const auto start = std::chrono::steady_clock::now();
    Key key = answer(Now(), KeySourceWait());
    KeySourceAnswered(!key.empty(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // A poll a program answered is no idle loop's: the next one answers at once.
    Acted();
    AnswerQuit();
    return key;
}

Key Platform::PollKey() {
    // The clicks of the last poll were the game's to take after it; it took what it wanted.
    clicks_.clear();
    takingClicks_ = true;
    try {
        AwaitEvent();
    } catch (...) {
        takingClicks_ = false;
        throw;
    }
    takingClicks_ = false;
    Key key = NextKey();
    Polled(key.empty());
    return key;
}

void Platform::Clicked(int x, int y) {
    // A click while the game is busy, or while a program answers, asked for nothing. As many
    // as the key buffer holds.
    if (!takingClicks_ || clicks_.size() >= kKeyBufferSize) return;
    if (x < 0 || x >= Screen::kWidth || y < 0 || y >= Screen::kHeight) return;
    clicks_.push_back({x, y});
}

std::optional<Platform::Click> Platform::TakeClick() {
    if (clicks_.empty()) return std::nullopt;
    const Click click = clicks_.front();
    clicks_.pop_front();
    return click;
}

Key Platform::NextKey() {
    AnswerQuit();
    return keys_.Take();
}

void Platform::AnswerQuit() {
    if (quitAsked_ && !askingQuit_) {
        quitAsked_ = false;
        if (!quitQuestion_) throw StopRun{0};
        askingQuit_ = true;
        bool end = false;
        // The stopwatch stands still while the program asks its own question: after "N" the
        // mover's clock reads what it read at the click, to the fraction of its second.
        const double askedAt = Now();
        try {
            end = quitQuestion_();
        } catch (...) {
            askingQuit_ = false;
            throw;
        }
        clockSetAt_ += Now() - askedAt;
        askingQuit_ = false;
        quitAsked_ = false;  // a second click while the question stood asked nothing new
        if (end) throw StopRun{0};
    }
}

// ---- Time ---------------------------------------------------------------------------------

void Platform::SetClock(double seconds) {
    const double set = seconds > 0 ? std::min(seconds, static_cast<double>(kLongestClock)) : 0.0;
    clockBase_ = static_cast<long>(std::floor(set));
    clockSetAt_ = Now() - (set - static_cast<double>(clockBase_));
    lastReading_ = clockBase_;
}

long Platform::ReadClock() {
    ++clockReadings_;
    const long target = std::min(clockBase_ + static_cast<long>(std::floor(Now() - clockSetAt_)), kLongestClock);
    // One second at most per reading, so an exact-time comparison can never be jumped over.
    if (target > lastReading_) lastReading_ = std::min(target, lastReading_ + 1);
    return lastReading_;
}

double Platform::ClockChangesAt() const {
    if (lastReading_ >= kLongestClock) return std::numeric_limits<double>::infinity();
    return clockSetAt_ + static_cast<double>(lastReading_ - clockBase_ + 1);
}

double Platform::IdleSeconds(int idleCount) { return 0.2 * idleCount / 15000.0; }

// A backend takes in the close button while it waits, so a long run of pauses (the stones of a
// capture coming off) answers it at its next pause, as a loop that polls does at its next key.
void Platform::Pause(int idleCount) {
    AnswerQuit();
    Wait(IdleSeconds(idleCount));
    AnswerQuit();
}

// ---- Files --------------------------------------------------------------------------------

std::optional<std::string> Platform::ReadWholeFile(const std::string& name, std::string* error) const {
    if (!name.empty()) FileWanted(name);
    return kalmiro::ReadWholeFile(name, error);
}

std::string Platform::ReplaceFile(const std::string& name, std::string_view contents) const {
    std::string failure = kalmiro::ReplaceFile(name, contents);
    if (failure.empty()) FileReplaced(name, contents);
    return failure;
}

}  // namespace kalmiro
