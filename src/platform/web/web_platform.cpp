// The web page backend: the same game, compiled to WebAssembly, on a <canvas>.
//
// The game's key loops block; Asyncify lets each wait hand control back to the browser until
// the next key or the next second of the stopwatch, so a waiting game costs the tab nothing.
// The browser side (canvas, keys, Web Audio, storage, downloads) is in library.js.

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "game/flow.h"
#include "platform/platform.h"
#include "record/gibo.h"
#include "sgf/convert.h"

extern "C" {
// library.js
void kalmiro_web_start(const std::uint32_t* palette, int colours);
void kalmiro_web_present(const std::uint8_t* pixels);
void kalmiro_web_wait_event(double milliseconds);  // Asyncify: until an event or the timeout
char* kalmiro_web_next_event();                     // malloc'ed, or null when none is waiting
void kalmiro_web_tone(double hertz, double seconds);
void kalmiro_web_stored(const char* name, const char* data, int size);
void kalmiro_web_message(const char* text);
void kalmiro_web_state(const char* what);
void kalmiro_web_locks(int capsLock, int numLock);
}

namespace kalmiro {
namespace {

constexpr double kTickSeconds = 1.0 / 18.2;
// The folder the page's storage is mounted on: files the game saves and loads by name.
constexpr const char* kFilesFolder = "/kalmiro";

// ---- Keys: from the key's place on a US keyboard (the USB usage the page sends) ----------
// Until the shared key translation is in the core library, the window's mapping by place.
struct Printable {
    int usage;
    char plain;
    char shifted;
};
constexpr Printable kPrintable[] = {
    {30, '1', '!'},  {31, '2', '@'},  {32, '3', '#'},   {33, '4', '$'},  {34, '5', '%'},
    {35, '6', '^'},  {36, '7', '&'},  {37, '8', '*'},   {38, '9', '('},  {39, '0', ')'},
    {45, '-', '_'},  {46, '=', '+'},  {47, '[', '{'},   {48, ']', '}'},  {49, '\\', '|'},
    {100, '\\', '|'}, {51, ';', ':'}, {52, '\'', '"'},  {53, '`', '~'},  {54, ',', '<'},
    {55, '.', '>'},  {56, '/', '?'},  {44, ' ', ' '},   {43, '\t', '\t'}, {40, '\r', '\r'},
    {88, '\r', '\r'}, {42, '\b', '\b'}, {41, '\x1b', '\x1b'}, {84, '/', '/'}, {85, '*', '*'},
    {86, '-', '-'},  {87, '+', '+'},
};
struct Extended {
    int usage;
    int scanCode;
};
constexpr Extended kExtended[] = {
    {82, keys::kUp},     {81, keys::kDown},       {80, keys::kLeft},   {79, keys::kRight},
    {74, keys::kHome},   {77, keys::kEnd},        {75, keys::kPageUp}, {78, keys::kPageDown},
    {73, keys::kInsert}, {76, keys::kDelete},
};
constexpr int kUsageA = 4, kUsageZ = 29, kUsageF1 = 58, kUsageF10 = 67, kUsageKeypad1 = 89,
              kUsageKeypad0 = 98, kUsageKeypadPoint = 99, kUsageCapsLock = 57, kUsageNumLock = 83;

Key Translate(int usage, bool shift, bool capsLock, bool numLock) {
    if (usage >= kUsageA && usage <= kUsageZ)
        return Key(1, static_cast<char>((capsLock != shift ? 'A' : 'a') + (usage - kUsageA)));
    if (usage >= kUsageF1 && usage <= kUsageF10) return keys::Extended(keys::kF1 + (usage - kUsageF1));
    if (usage >= kUsageKeypad1 && usage < kUsageKeypad0) return keys::Keypad(1 + usage - kUsageKeypad1, numLock);
    if (usage == kUsageKeypad0) return keys::Keypad(0, numLock);
    if (usage == kUsageKeypadPoint) return numLock ? Key(".") : keys::Extended(keys::kDelete);
    for (const Printable& key : kPrintable)
        if (key.usage == usage) return Key(1, shift ? key.shifted : key.plain);
    for (const Extended& key : kExtended)
        if (key.usage == usage) return keys::Extended(key.scanCode);
    return {};
}

// The part of `name` after its last "/" or "\", and before its extension.
std::string_view BaseName(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.substr(0, name.rfind('.'));
}

bool IsSgf(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".sgf";
}

class WebPlatform final : public Platform {
public:
    WebPlatform() {
        kalmiro_web_start(kPalette, 4);
        SetKeyLocks(false, false);
        Present();
    }

    Key PollKey() override {
        kalmiro_web_state("poll");
        TakeEvents();
        if (keys_.empty()) {
            // A loop that polls again with nothing done in between is waiting for a key: it
            // sleeps until one comes or the stopwatch shows another second. Any other poll only
            // lets the browser show the picture and hand over what was typed.
            const bool idle = lastPollEmpty_ && !busySincePoll_ && screen().Generation() == polledGeneration_;
            Yield(idle ? std::max(0.0, NextClockSecond() - Now()) : 0, idle);
        }
        busySincePoll_ = false;
        polledGeneration_ = screen().Generation();
        lastPollEmpty_ = keys_.empty();
        if (keys_.empty()) return {};
        Key key = std::move(keys_.front());
        keys_.pop_front();
        kalmiro_web_state("key");
        return key;
    }

    void FlushKeys() override {
        TakeEvents();
        keys_.clear();
    }

    void PlayTone(int hertz, double ticks) override {
        WaitForSilence();
        Enqueue(hertz, ticks * kTickSeconds);
    }
    void Beep() override { PlayTone(800, 0.25 / kTickSeconds); }
    void PlayNotes(std::string_view notes) override {
        for (const Note& note : ParseNotes(notes)) Enqueue(note.hertz, note.seconds);
        WaitForSilence();
    }

    double Now() override { return (emscripten_get_now() - start_) / 1000.0; }

    void Wait(double seconds) override {
        busySincePoll_ = true;
        const double end = Now() + seconds;
        do {
            Yield(end - Now(), false);
            TakeEvents();
        } while (Now() < end);
    }

protected:
    void FileReplaced(const std::string& name, std::string_view contents) const override {
        kalmiro_web_stored(name.c_str(), contents.data(), static_cast<int>(contents.size()));
    }

private:
    void Present() {
        if (screen().Generation() == shownGeneration_ && shown_) return;
        kalmiro_web_present(screen().Pixels());
        shownGeneration_ = screen().Generation();
        shown_ = true;
    }

    // Shows a changed picture and gives the browser its turn: `seconds` at most, and, when
    // `untilEvent`, only until the next key or file comes.
    void Yield(double seconds, bool untilEvent) {
        Present();
        if (untilEvent) {
            kalmiro_web_locks(CapsLock(), NumLock());
            kalmiro_web_state("waiting");
        }
        const double ms = std::max(0.0, seconds * 1000);
        if (untilEvent)
            kalmiro_web_wait_event(ms);
        else
            emscripten_sleep(static_cast<unsigned>(std::ceil(ms)));
        if (untilEvent) kalmiro_web_state("running");
    }

    // Takes in what the page has queued: keys, and files opened from the user's disk.
    void TakeEvents() {
        while (char* event = kalmiro_web_next_event()) {
            const std::string text = event;
            std::free(event);
            if (text.size() > 2 && text[0] == 'K') TakeKey(text.substr(2));
            if (text.size() > 2 && text[0] == 'F') Import(text.substr(2));
        }
    }

    // "USAGE SHIFT REPEAT": a key pressed, by its place on the keyboard.
    void TakeKey(const std::string& fields) {
        int usage = 0, shift = 0, repeat = 0;
        if (std::sscanf(fields.c_str(), "%d %d %d", &usage, &shift, &repeat) != 3) return;
        // The real lock keys only toggle our emulated locks.
        if (usage == kUsageCapsLock || usage == kUsageNumLock) {
            if (!repeat) SetKeyLocks(CapsLock() != (usage == kUsageCapsLock), NumLock() != (usage == kUsageNumLock));
            return;
        }
        Key key = Translate(usage, shift != 0, CapsLock(), NumLock());
        if (!key.empty()) keys_.push_back(std::move(key));
    }

    // A file the player opened from their disk, put by the page in /tmp under its own name:
    // a GIBO is kept as it is, an SGF game becomes a GIBO record by the converter, then both
    // are in the page's storage under the name the load asks for.
    void Import(const std::string& name) {
        const std::string path = "/tmp/" + name;
        std::string failure;
        const auto text = ReadWholeFile(path, &failure);
        ::unlink(path.c_str());
        if (!text) {
            kalmiro_web_message((name + ": " + failure).c_str());
            return;
        }
        std::string record = *text;
        std::string target = name;
        if (IsSgf(name)) {
            try {
                record = WriteGibo(sgf::SgfToGibo(*text, nullptr));
            } catch (const sgf::Error& e) {
                const std::string where = e.located ? ":" + std::to_string(e.where.line) + ":" +
                                                          std::to_string(e.where.column)
                                                    : "";
                kalmiro_web_message((name + where + ": " + e.what()).c_str());
                return;
            }
            target = std::string(BaseName(name)) + ".GIB";
        }
        failure = ReplaceFile(target, record);
        kalmiro_web_message(failure.empty() ? ("Loadable as " + target + " (menu 3)").c_str()
                                            : (target + ": " + failure).c_str());
    }

    // Like a PC speaker, the game's own clock times the sound; the page only plays it.
    void Enqueue(double hertz, double seconds) {
        if (seconds <= 0) return;
        busySincePoll_ = true;
        soundEnd_ = std::max(soundEnd_, Now()) + seconds;
        kalmiro_web_tone(hertz, seconds);
    }

    void WaitForSilence() {
        if (soundEnd_ > Now()) Wait(soundEnd_ - Now());
    }

    const double start_ = emscripten_get_now();
    std::deque<Key> keys_;
    std::uint64_t shownGeneration_ = 0;
    bool shown_ = false;
    std::uint64_t polledGeneration_ = 0;
    bool lastPollEmpty_ = false;
    bool busySincePoll_ = false;
    double soundEnd_ = 0;
};

}  // namespace
}  // namespace kalmiro

int main() {
    using namespace kalmiro;
    // The page mounted its storage here before the program started.
    if (::chdir(kFilesFolder) != 0) std::perror(kFilesFolder);
    WebPlatform platform;
    Game game;
    try {
        RunGame(game, platform);
    } catch (const StopRun&) {
    }
    platform.ClearScreen();
    kalmiro_web_present(platform.screen().Pixels());
    kalmiro_web_state("ended");
    return 0;
}
