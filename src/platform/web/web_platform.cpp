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

#include "board/board.h"
#include "game/flow.h"
#include "platform/keymap.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "record/entry.h"
#include "record/gibo.h"
#include "sgf/convert.h"

extern "C" {
// library.js
void kalmiro_web_start(const std::uint32_t* palette, int colours);
void kalmiro_web_present(const std::uint8_t* pixels);
void kalmiro_web_wait_event(double milliseconds);  // Asyncify: until an event or the timeout (-1: none)
char* kalmiro_web_next_event();                     // malloc'ed, or null when none is waiting
void kalmiro_web_tone(double hertz, double seconds);
void kalmiro_web_stored(const char* name, const char* data, int size);
void kalmiro_web_refresh(const char* name);  // Asyncify: until the page's storage is read in
void kalmiro_web_message(const char* text);
void kalmiro_web_state(const char* what);
void kalmiro_web_locks(int capsLock, int numLock);
// What the page shows beside the picture: the scene, the cursor's point, the text rows as the
// game wrote them (25 of 40 characters, one a line), the record's length and its last stone
// (point, 0 black or 1 white, and the stones it took), and whom the end's question asks.
void kalmiro_web_view(const char* scene, int cursor, const char* rows, int moves, int lastPoint, int lastSide,
                      int taken, int asked);
}

namespace kalmiro {
namespace {

// The folder the page's storage is mounted on: files the game saves and loads by name.
constexpr const char* kFilesFolder = "/kalmiro";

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

    // The game whose scene, cursor and record the page is told of at every wait.
    void Watch(const Game& game) { game_ = &game; }

    Key PollKey() override {
        kalmiro_web_state("poll");
        TakeEvents();
        if (!KeyWaiting()) {
            // A loop that only waits sleeps until a key or file comes, or the stopwatch it reads
            // changes; any other poll only lets the browser show the picture and hand over
            // what was typed.
            const bool idle = OnlyWaits();
            Yield(IdleSleep(), idle);
        }
        Key key = NextKey();
        Polled(key.empty());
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
    void FileReplaced(const std::string& name, std::string_view contents) const override {
        kalmiro_web_stored(name.c_str(), contents.data(), static_cast<int>(contents.size()));
    }
    void FileWanted(const std::string& name) const override { kalmiro_web_refresh(name.c_str()); }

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
            Tell();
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
    }

    // Tells the page what the game shows, when it has changed: a tap steers from the cursor the
    // game has, and a screen reader hears the rows the game wrote and the last stone.
    void Tell() {
        if (!game_) return;
        const Game& game = *game_;
        const int cursor = BoardIndex(game.CursorX, game.CursorY);
        if (told_ && screen().Generation() == toldGeneration_ && game.Scene == toldScene_ && cursor == toldCursor_ &&
            game.MoveCount == toldMoves_ && game.AskedPlayer == toldAsked_)
            return;
        std::string rows;
        for (int row = 1; row <= Screen::kRows; ++row) {
            // The font's arrows and its box for what it cannot show are no words: blanks.
            for (char c : screen().WrittenRow(row)) rows += c >= 32 && c < 127 ? c : ' ';
            rows += '\n';
        }
        // The last stone placed: the removals after it are the stones it took.
        int point = 0, taken = 0;
        Side side = kBlack;
        for (int i = std::min<int>(game.MoveCount, static_cast<int>(game.MoveRecord.size()) - 1); i >= 1; --i) {
            const float entry = game.MoveRecord[i];
            if (entry == kEndMarker) continue;
            if (IsRemoval(entry)) {
                ++taken;
                continue;
            }
            point = PointOfEntry(entry);
            side = PlacedColour(entry);
            break;
        }
        kalmiro_web_view(game.Scene.c_str(), cursor, rows.c_str(), game.MoveCount, point, side, point ? taken : 0,
                         game.AskedPlayer);
        told_ = true;
        toldGeneration_ = screen().Generation();
        toldScene_ = game.Scene;
        toldCursor_ = cursor;
        toldMoves_ = game.MoveCount;
        toldAsked_ = game.AskedPlayer;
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
        Acted();
        soundEnd_ = std::max(soundEnd_, Now()) + seconds;
        kalmiro_web_tone(hertz, seconds);
    }

    void WaitForSilence() {
        if (soundEnd_ > Now()) Wait(soundEnd_ - Now());
    }

    const double start_ = emscripten_get_now();
    std::uint64_t shownGeneration_ = 0;
    bool shown_ = false;
    double soundEnd_ = 0;
    const Game* game_ = nullptr;
    bool told_ = false;
    std::uint64_t toldGeneration_ = 0;
    std::string toldScene_;
    int toldCursor_ = 0;
    int toldMoves_ = 0;
    Side toldAsked_ = kBlack;
};

}  // namespace
}  // namespace kalmiro

int main() {
    using namespace kalmiro;
    // The page mounted its storage here before the program started.
    if (::chdir(kFilesFolder) != 0) std::perror(kFilesFolder);
    WebPlatform platform;
    Game game;
    platform.Watch(game);
    try {
        RunGame(game, platform);
    } catch (const StopRun&) {
    }
    platform.ClearScreen();
    kalmiro_web_present(platform.screen().Pixels());
    kalmiro_web_state("ended");
    return 0;
}
