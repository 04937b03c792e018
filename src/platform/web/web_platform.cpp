// The web page backend: the same game, compiled to WebAssembly, on a <canvas>.
//
// The game's key loops block; Asyncify lets each wait hand control back to the browser until
// the next key or the next second of the stopwatch, so a waiting game costs the tab nothing.
// The browser side (canvas, keys, Web Audio, storage, downloads) is in library.js; the page's
// main program, which runs the game on it, is src/web_main.cpp.

#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/keymap.h"
#include "platform/platform.h"
#include "platform/tune.h"
#include "platform/utf8.h"

extern "C" {
// library.js
void kalmiro_web_start(const std::uint32_t* palette, int colours);
void kalmiro_web_present(const std::uint8_t* pixels, int top, int bottom);  // rows top..bottom changed
void kalmiro_web_wait_event(double milliseconds);  // Asyncify: until an event or the timeout (-1: none)
char* kalmiro_web_next_event();                     // malloc'ed, or null when none is waiting
void kalmiro_web_tone(double hertz, double seconds);
void kalmiro_web_stored(const char* name, const char* data, int size);
void kalmiro_web_refresh(const char* name);  // Asyncify: until the page's storage is read in
void kalmiro_web_message(const char* text);
void kalmiro_web_state(const char* what);
void kalmiro_web_locks(int capsLock, int numLock);
void kalmiro_web_at_stake(int atStake);
}

namespace kalmiro {
namespace {

class WebPlatform final : public Platform {
public:
    WebPlatform(WebImporter importer, WebViewer viewer) : importer_(std::move(importer)), viewer_(std::move(viewer)) {
        kalmiro_web_start(kPalette, 4);
        SetKeyLocks(false, false);
        Present();
    }

    // The page counts the polls and the keys they hand over, for its tests.
    Key PollKey() override {
        Key key = Platform::PollKey();
        if (!key.empty()) kalmiro_web_state("key");
        return key;
    }

    void FlushKeys() override {
        TakeEvents();
        DropKeys();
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
        Acted();
        const double end = Now() + seconds;
        do {
            Yield(end - Now(), false);
            TakeEvents();
        } while (Now() < end);
    }

protected:
    void AwaitEvent() override {
        kalmiro_web_state("poll");
        TellAtStake();
        TakeEvents();
        if (KeyWaiting()) return;
        // A loop that only waits sleeps until a key or file comes, or the stopwatch it reads
        // changes; any other poll only lets the browser show the picture and hand over what was
        // typed, unless the browser has just had its turn: a turn's loop, woken by the clock's
        // new second, draws it and polls at once, and that poll's answer is the next one's, so
        // a waiting turn wakes once a clock second.
        const bool idle = OnlyWaits();
        const double sleep = IdleSleep();
        if (!idle && sleep == 0 && Now() - lastYield_ < kBrowserTurnEvery) return;
        Yield(sleep, idle);
    }
    // A page starts no programs, so no key source is ever set; were one, the browser would
    // still get its turn at each of its polls.
    double KeySourceWait() const override { return 0; }
    void KeySourceAnswered(bool /*gotKey*/, double /*spent*/) override { Yield(0, false); }

    void FileReplaced(const std::string& name, std::string_view contents) const override {
        kalmiro_web_stored(name.c_str(), contents.data(), static_cast<int>(contents.size()));
    }
    void FileWanted(const std::string& name) const override { kalmiro_web_refresh(name.c_str()); }

public:
    bool TakeResumeAsked() {
        TakeEvents();
        return std::exchange(resumeAsked_, false);
    }

    // After "4" the page says the game has ended, and the next key or tap on the screen starts
    // it again; the key that does is not the title's.
    void AwaitRestart() {
        ClearScreen();
        Present();
        TellAtStake();
        kalmiro_web_state("ended");
        DropKeys();
        restart_ = false;
        while (!restart_ && !KeyWaiting()) {
            kalmiro_web_wait_event(-1);
            TakeEvents();
        }
        DropKeys();
        SetKeyLocks(false, false);
    }

private:
    // Whether leaving the page now would lose a game or its record, where the window's close
    // button asks first: then the page has the browser ask before it goes.
    void TellAtStake() {
        const bool atStake = QuitLosesSomething();
        if (atStake == toldAtStake_) return;
        toldAtStake_ = atStake;
        kalmiro_web_at_stake(atStake);
    }

    // The page draws again only the rows that differ from the picture it shows.
    void Present() {
        if (screen().Generation() == shownGeneration_ && shown_) return;
        shownGeneration_ = screen().Generation();
        const std::uint8_t* pixels = screen().Pixels();
        const auto rowDiffers = [&](int y) {
            return !shown_ || std::memcmp(pixels + y * kWidth, shownPixels_.data() + y * kWidth, kWidth) != 0;
        };
        int top = 0, bottom = kHeight - 1;
        while (top <= bottom && !rowDiffers(top)) ++top;
        if (top > bottom) return;
        while (!rowDiffers(bottom)) --bottom;
        std::memcpy(shownPixels_.data() + top * kWidth, pixels + top * kWidth, static_cast<std::size_t>(bottom - top + 1) * kWidth);
        shown_ = true;
        kalmiro_web_present(pixels, top, bottom);
    }

    // Shows a changed picture and gives the browser its turn: `seconds` at most, and, when
    // `untilEvent`, only until the next key or file comes.
    void Yield(double seconds, bool untilEvent) {
        Present();
        if (untilEvent) {
            // The page's main program tells the page what the game shows, a tap's way and a
            // screen reader's words.
            if (viewer_) viewer_(screen());
            kalmiro_web_locks(CapsLock(), NumLock());
            kalmiro_web_state("waiting");
        }
        // Whole milliseconds, rounded up: a timer never wakes the game before its second.
        const double ms = std::ceil(std::max(0.0, seconds * 1000));
        if (untilEvent)
            kalmiro_web_wait_event(std::isinf(ms) ? -1 : ms);
        else
            emscripten_sleep(static_cast<unsigned>(ms));
        if (untilEvent) kalmiro_web_state("running");
        kalmiro_web_state("woke");
        lastYield_ = Now();
    }

    // Takes in what the page has queued: keys, and files opened from the user's disk.
    void TakeEvents() {
        while (char* event = kalmiro_web_next_event()) {
            const std::string text = event;
            std::free(event);
            if (text.size() > 2 && text[0] == 'K') TakeKey(text.substr(2));
            if (text.size() > 2 && text[0] == 'F') Import(text.substr(2));
            if (text == "R") restart_ = true;
            if (text == "G") resumeAsked_ = true;
        }
    }

    // "REPEAT SHIFT CODE KEY": a key pressed, KeyboardEvent's .repeat, .shiftKey, .code (the
    // key's place) and .key (what it typed, in the user's layout).
    void TakeKey(const std::string& fields) {
        if (fields.size() < 5 || fields[1] != ' ' || fields[3] != ' ') return;
        const std::string_view rest = std::string_view(fields).substr(4);
        const auto gap = rest.find(' ');
        if (gap == std::string_view::npos) return;
        const std::string_view typed = rest.substr(gap + 1);
        keymap::KeyPress press;
        press.usage = keymap::UsageOfCode(rest.substr(0, gap));
        press.typed = utf8::OneCharacter(typed);
        press.shift = fields[2] == '1';
        press.repeat = fields[0] == '1';
        KeyDown(press);
        // A key's text is its .key when that is one character ("Enter", "ArrowUp" are names).
        if (press.typed != 0) TextTyped(typed);
    }

    // A file the player offered from their disk (picked or dropped), put by the page in /tmp
    // under its own name: what the importer makes of it is in the page's storage under the name
    // the load asks for; a file it refuses is never listed, the page showing why.
    void Import(const std::string& name) {
        const std::string path = "/tmp/" + name;
        std::string failure;
        const auto text = ReadWholeFile(path, &failure);
        ::unlink(path.c_str());
        if (!text) {
            // The player picked the file: a size refused says which size the page takes.
            if (failure == kTooLarge)
                failure += ": the page takes a record of at most " + std::to_string(kLargestFile >> 20) + " MiB (" +
                           std::to_string(kLargestFile) + " bytes)";
            kalmiro_web_message((name + ": " + failure).c_str());
            return;
        }
        const WebImport imported = importer_(name, *text);
        if (!imported.refusal.empty()) {
            kalmiro_web_message(imported.refusal.c_str());
            return;
        }
        const std::string& target = imported.name;
        failure = ReplaceFile(target, imported.record);
        kalmiro_web_message(failure.empty() ? ("Loadable as " + target + " (menu 3)").c_str()
                                            : (target + ": " + failure).c_str());
    }

    // Like a PC speaker, the game's own clock times the sound; the page only plays it.
    void Enqueue(double hertz, double seconds) {
        if (seconds <= 0) return;
        Acted();
        soundEnd_ = std::max(soundEnd_, Now()) + seconds;
        kalmiro_web_tone(hertz, seconds);
    }

    void WaitForSilence() {
        if (soundEnd_ > Now()) Wait(soundEnd_ - Now());
    }

    // A loop that never only waits still gives the browser its turn this often.
    static constexpr double kBrowserTurnEvery = 0.010;
    const WebImporter importer_;
    const double start_ = emscripten_get_now();
    double lastYield_ = -1;
    static constexpr int kWidth = Screen::kWidth, kHeight = Screen::kHeight;
    std::uint64_t shownGeneration_ = 0;
    bool shown_ = false;
    std::array<std::uint8_t, kWidth * kHeight> shownPixels_{};
    double soundEnd_ = 0;
    bool toldAtStake_ = false;
    bool restart_ = false;  // a tap on the ended page's screen
    bool resumeAsked_ = false;  // the offer's "resume" pressed
    const WebViewer viewer_;
};

}  // namespace

std::unique_ptr<Platform> StartWebPlatform(WebImporter importer, WebViewer viewer) {
    return std::make_unique<WebPlatform>(std::move(importer), std::move(viewer));
}

void AwaitRestart(Platform& platform) { static_cast<WebPlatform&>(platform).AwaitRestart(); }

bool TakeResumeAsked(Platform& platform) { return static_cast<WebPlatform&>(platform).TakeResumeAsked(); }

}  // namespace kalmiro
