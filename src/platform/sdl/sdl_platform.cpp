#include "platform/sdl/sdl_platform.h"

#include "platform/keymap.h"
#include "platform/process.h"
#include "platform/screenshot.h"
#include "platform/tune.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_speech.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace kalmiro {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr double kSourceWaitSeconds = 0.010;  // a program's answer or its next cursor step

// A key event as the shared key translation takes it: SDL's scancodes are the keys' places,
// its keycodes what the layout writes on them.
keymap::KeyPress PressOf(const SDL_KeyboardEvent& key) {
    keymap::KeyPress press;
    press.usage = key.keysym.scancode;
    const SDL_Keycode label = key.keysym.sym;
    if (label > 0 && label < SDLK_SCANCODE_MASK && label != SDLK_DELETE) press.label = static_cast<char32_t>(label);
    press.shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    press.repeat = key.repeat != 0;
    return press;
}

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(const SdlOptions& options);
    ~SdlPlatform() override { Close(); }

    void FlushKeys() override;
    void PlayTone(int hertz, double ticks) override;
    void Beep() override { PlayTone(800, 0.25 / kTickSeconds); }
    void PlayNotes(std::string_view notes) override;
    bool Say(std::string_view text, bool passing) override { return voice_.Say(text, passing, Now()); }
    double Now() override;
    void Wait(double seconds) override;

protected:
    void AwaitEvent() override { Pump(IdleSleep()); }
    double KeySourceWait() const override { return kSourceWaitSeconds; }
    // The window stays alive while a program thinks or steps its cursor.
    void KeySourceAnswered(bool gotKey, double /*spent*/) override { Pump(gotKey ? 0 : kSourceWaitSeconds); }
    void TextEntry(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

private:
    void Close();
    void Pump(double seconds);
    void Handle(const SDL_Event& event);
    void OnKeyDown(const SDL_KeyboardEvent& key);
    void SaveScreenshot();
    void Mute(bool muted);
    void Speak(bool on);
    void Present();
    void WaitForSilence();

    // Wakes the event wait when the run is to end (a signal), as SDL's own handlers would.
    class EndWatch {
    public:
        EndWatch();
        ~EndWatch();

    private:
        int stop_[2] = {-1, -1};
        std::thread thread_;
    };

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::optional<SdlVideo> video_;
    SdlSpeaker speaker_;
    SpeechService voice_;
    std::optional<EndWatch> endWatch_;
    double lastPresent_ = -1;
    bool closed_ = false;
};

SdlPlatform::EndWatch::EndWatch() {
    if (RunEndingDescriptor() < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] {
        pollfd fds[2] = {{RunEndingDescriptor(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        int ready = 0;
        do ready = poll(fds, 2, -1);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0 || !(fds[0].revents & POLLIN)) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
}

SdlPlatform::EndWatch::~EndWatch() {
    if (thread_.joinable()) {
        [[maybe_unused]] const ssize_t written = write(stop_[1], "x", 1);
        thread_.join();
    }
    for (int fd : stop_)
        if (fd >= 0) close(fd);
}

SdlPlatform::SdlPlatform(const SdlOptions& options) {
    // The close button is a question for the game, not the program's end.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The program's own handlers end the run (and every wait for an engine) on a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    WatchForLostWindow();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start the video: ") + SDL_GetError());
    endWatch_.emplace();
    // With no display SDL falls back to drawing off screen, a game nobody could see; only
    // take that when it was asked for.
    const char* name = SDL_GetCurrentVideoDriver();
    const std::string_view driver = name ? name : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");  // an empty one asks for nothing
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        SDL_Quit();
        throw std::runtime_error("no display to open the window on");
    }
    try {
        video_.emplace(options);
    } catch (...) {
        SDL_Quit();
        throw;
    }
    // After the renderer, if any, which may make the window anew for its kind of drawing.
    KnowWindow(video_->Window());
    Mute(options.mute);
    SDL_StopTextInput();  // text only while a line is typed; an input method would get in the way
    Present();
    // SDL learns the keyboard's lock state when the window gains focus; give the window
    // manager a moment for that before the locks are taken over.
    const double focusBy = Now() + 0.3;
    SDL_Event event;
    while (!SDL_GetKeyboardFocus() && Now() < focusBy)
        if (SDL_WaitEventTimeout(&event, 10)) Handle(event);
    video_->FitDesktop();
    const SDL_Keymod mod = SDL_GetModState();
    SetKeyLocks((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);
    speaker_.Open(Now());
    if (options.speak) Speak(true);
}

void SdlPlatform::Close() {
    endWatch_.reset();
    speaker_.Close();
    voice_.SetOn(false);
    video_.reset();
    SDL_Quit();
}

double SdlPlatform::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlPlatform::Present() {
    video_->Present(screen());
    lastPresent_ = Now();
}

// Waits up to `seconds` (kForever: until an event) for an event, handles everything that
// arrived, and shows a changed screen, at most once a display refresh. Every wait of the
// backend goes through here, and so do the backend's own errands: closing the silent speaker,
// taking a note off the title.
void SdlPlatform::Pump(double seconds) {
    const auto presentIfDue = [this] {
        if (video_->Pending(screen()) && Now() - lastPresent_ >= video_->FrameSeconds()) Present();
    };
    presentIfDue();
    const double asked = Now() + seconds;
    double until = std::min({asked, speaker_.CloseDueAt(), video_->NoteEndsAt()});
    if (video_->Pending(screen())) until = std::min(until, lastPresent_ + video_->FrameSeconds());
    const double left = until - Now();
    // Whole milliseconds, rounded up: a wait for the next second never wakes before it.
    const int ms = left == kForever ? -1 : left > 0 ? static_cast<int>(std::ceil(std::min(left, 1e6) * 1000)) : 0;
    SDL_Event event;
    bool got = ms != 0 ? SDL_WaitEventTimeout(&event, ms) : SDL_PollEvent(&event);
    for (; got; got = SDL_PollEvent(&event)) Handle(event);
    if (WindowLost()) {
        std::fprintf(stderr, "kalmiro: the window was closed from outside; ending\n");
        throw StopRun{0};
    }
    speaker_.CloseIfSilent(Now(), asked);
    video_->EndNoteIfDue(Now());
    presentIfDue();
    if (closed_ || RunEnding()) throw StopRun{0};
}

void SdlPlatform::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Only a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) sends this, the close button not
        // being the last window's quit: it ends at once.
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            video_->Invalidate();
        // The close button: the game decides whether to ask first.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) AskQuit();
        break;
    case SDL_KEYDOWN:
        OnKeyDown(event.key);
        break;
    case SDL_TEXTINPUT:
        TextTyped(event.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // The primary button (a finger's tap too) on the picture; the bars around it are no screen.
        if (event.button.button == SDL_BUTTON_LEFT)
            if (const auto pixel = video_->ScreenPixelAt(event.button.x, event.button.y)) Clicked(pixel->x, pixel->y);
        break;
    case SDL_SYSWMEVENT:
        NoteWindowMessage(event.syswm.msg);
        break;
    default:
        break;
    }
}

void SdlPlatform::OnKeyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const Uint16 mod = key.keysym.mod;
    const auto raw = TakeRawKeyText();
    // F8, F9, F11 and F12 belong to the window, never to the game: no line is typed with them
    // and no question answered. F11 is full screen as on every desktop, and so is Alt+Enter.
    const bool fullscreenKey = code == SDL_SCANCODE_F11 || ((mod & KMOD_ALT) && (code == SDL_SCANCODE_RETURN ||
                                                                                  code == SDL_SCANCODE_KP_ENTER));
    if (fullscreenKey || code == SDL_SCANCODE_F8 || code == SDL_SCANCODE_F9 || code == SDL_SCANCODE_F12) {
        if (key.repeat) return;
        if (fullscreenKey)
            video_->ToggleFullscreen();
        else if (code == SDL_SCANCODE_F8)
            Speak(!voice_.On());
        else if (code == SDL_SCANCODE_F9) {
            Mute(!speaker_.Muted());
            std::fprintf(stderr, "kalmiro: sound %s\n", speaker_.Muted() ? "off" : "on");
        } else
            SaveScreenshot();
        return;
    }
    // Ctrl, Alt and GUI chords mean nothing to the game (and Alt+Tab must not type a Tab).
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
    keymap::KeyPress press = PressOf(key);
    if (raw) {
        // SDL calls the digit row's keys digits on every layout; the X server knows their label.
        if (keymap::IsDigitRow(press.usage) && raw->label != 0) press.label = raw->label;
        press.typed = raw->typed;
    }
    KeyDown(press);
}

void SdlPlatform::SaveScreenshot() {
    std::string name;
    const std::string error = WriteNextScreenshot(screen(), &name);
    const std::string note = error.empty() ? "screenshot " + name : "no screenshot: " + error;
    std::fprintf(stderr, "kalmiro: %s\n", note.c_str());
    video_->ShowNote(note, Now());
}

// The sound off stays in the title, so that a silent game is never taken for a broken speaker.
void SdlPlatform::Mute(bool muted) {
    speaker_.SetMuted(muted);
    video_->SetTitleMark(muted ? "sound off" : "");
}

// Speech says itself turned on, and says its last words before it goes.
void SdlPlatform::Speak(bool on) {
    if (!on) voice_.Say("Speech off", false, Now());
    if (voice_.SetOn(on) && on) voice_.Say("Speech on", false, Now());
    std::fprintf(stderr, "kalmiro: speech %s\n", voice_.On() ? "on" : "off");
}

void SdlPlatform::FlushKeys() {
    // Events still pending hold keys pressed before the flush: take them in, then drop all.
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    DropKeys();
}

void SdlPlatform::Wait(double seconds) {
    Acted();
    const double end = Now() + seconds;
    do Pump(end - Now());
    while (Now() < end);
}

void SdlPlatform::WaitForSilence() {
    Acted();
    for (double left = speaker_.SoundLeft(Now()); left > 0; left = speaker_.SoundLeft(Now())) Pump(left);
}

void SdlPlatform::PlayTone(int hertz, double ticks) {
    WaitForSilence();
    speaker_.Enqueue(hertz, ticks * kTickSeconds, Now());
}

void SdlPlatform::PlayNotes(std::string_view notes) {
    for (const Note& note : ParseNotes(notes)) speaker_.Enqueue(note.hertz, note.seconds, Now());
    WaitForSilence();
}

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options) {
    return std::make_unique<SdlPlatform>(options);
}

}  // namespace kalmiro
