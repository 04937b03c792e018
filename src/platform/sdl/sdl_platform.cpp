#include "platform/sdl/sdl_platform.h"

#include "platform/keymap.h"
#include "platform/screenshot.h"
#include "platform/sdl/x11_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kalmiro {
namespace {

constexpr double kTickSeconds = 1.0 / 18.2;
// A waiting game polls in a loop: blocking this long per empty poll keeps it near zero CPU,
// while the clock's every second is still drawn.
constexpr double kKeyWaitSeconds = 0.020;
constexpr double kSourceWaitSeconds = 0.010;  // a program's answer or its next cursor step
constexpr std::int16_t kVolume = 2500;  // of 32767: a full-scale square wave is harsh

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

// Whole numbers of window pixels per screen pixel across and down: the same both ways, or,
// for the 4:3 picture, a fifth more down (rounded), so every pixel stays crisp.
struct PixelSize {
    int across;
    int down;
};
PixelSize SizeFor(int scale, bool aspect) {
    if (!aspect) return {scale, scale};
    return {scale, std::max(scale + 1, static_cast<int>(std::lround(scale * 1.2)))};
}

// The largest factor whose picture fits in w x h; at least 1.
int LargestFitting(int w, int h, bool aspect) {
    int scale = 1;
    while (true) {
        const PixelSize next = SizeFor(scale + 1, aspect);
        if (Screen::kWidth * next.across > w || Screen::kHeight * next.down > h) return scale;
        ++scale;
    }
}

// The largest whole factor that fits the desktop, leaving room for a title bar.
int FittingScale(bool aspect) {
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) return 3;
    return std::max(3, LargestFitting(area.w, area.h - 48, aspect));
}

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(const SdlOptions& options);
    ~SdlPlatform() override { Close(); }

    Key PollKey() override;
    void FlushKeys() override;
    void PlayTone(int hertz, double ticks) override;
    void Beep() override { PlayTone(800, 0.25 / kTickSeconds); }
    void PlayNotes(std::string_view notes) override;
    double Now() override;
    void Wait(double seconds) override;

protected:
    void TextEntry(bool on) override {
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }

private:
    struct Tone {
        double hertz;  // 0: a rest
        long samples;  // still to play
    };

    void Close();
    void OpenAudio();
    void Pump(double seconds);
    void Handle(const SDL_Event& event);
    void OnKeyDown(const SDL_KeyboardEvent& key);
    void SaveScreenshot();
    bool PicturePending() const;
    void Present();
    void Enqueue(double hertz, double seconds);
    double SoundLeft();
    void WaitForSilence();
    static void AudioCallback(void* self, Uint8* stream, int length);
    void Fill(std::int16_t* out, int count);

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    double frameSeconds_ = 1.0 / 60;
    double lastPresent_ = -1;
    std::uint64_t shownGeneration_ = 0;
    bool mustPresent_ = true;  // exposed or resized: draw again though nothing changed
    bool closed_ = false;
    bool aspect_ = false;
    bool muted_ = false;

    SDL_AudioDeviceID audio_ = 0;
    int sampleRate_ = 0;
    std::deque<Tone> tones_;  // shared with the callback: only under the device lock
    double phase_ = 0;        // the callback's own, kept across buffers and tones
    double soundEnd_ = 0;     // when the queued sound ends by the clock (the silent timing)
};

SdlPlatform::SdlPlatform(const SdlOptions& options) {
    // The close button is a question for the game, not the program's end.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    WatchForLostWindow();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot start the video: ") + SDL_GetError());
    // With no display SDL falls back to drawing off screen, a game nobody could see; only
    // take that when it was asked for.
    const char* name = SDL_GetCurrentVideoDriver();
    const std::string_view driver = name ? name : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_Quit();
        throw std::runtime_error("no display to open the window on");
    }
    aspect_ = options.aspect;
    muted_ = options.mute;
    const PixelSize size = SizeFor(options.scale > 0 ? options.scale : FittingScale(aspect_), aspect_);
    window_ = SDL_CreateWindow("KALMIRO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               Screen::kWidth * size.across, Screen::kHeight * size.down,
                               SDL_WINDOW_RESIZABLE |
                                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // After the renderer, which may make the window anew for its kind of drawing.
    if (renderer_) KnowWindow(window_);
    if (renderer_) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, Screen::kWidth, Screen::kHeight);
    }
    if (!texture_) {
        const std::string why = SDL_GetError();
        Close();
        throw std::runtime_error("cannot open the window: " + why);
    }
    SDL_StopTextInput();  // text only while a line is typed; an input method would get in the way
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
        mode.refresh_rate > 0)
        frameSeconds_ = 1.0 / mode.refresh_rate;

    Present();
    // SDL learns the keyboard's lock state when the window gains focus; give the window
    // manager a moment for that before the locks are taken over.
    const double focusBy = Now() + 0.3;
    SDL_Event event;
    while (!SDL_GetKeyboardFocus() && Now() < focusBy)
        if (SDL_WaitEventTimeout(&event, 10)) Handle(event);
    const SDL_Keymod mod = SDL_GetModState();
    SetKeyLocks((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0);
    OpenAudio();
}

void SdlPlatform::Close() {
    if (audio_) SDL_CloseAudioDevice(audio_);  // stops the callback before the queue goes
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    audio_ = 0;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

void SdlPlatform::OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;  // about 23 ms: tones start close to when asked, few wake-ups
        want.callback = AudioCallback;
        want.userdata = this;
        SDL_AudioSpec have;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audio_) {
            sampleRate_ = have.freq;
            SDL_PauseAudioDevice(audio_, 0);
            return;
        }
    }
    std::fprintf(stderr, "kalmiro: no sound (%s); playing silent\n", SDL_GetError());
}

double SdlPlatform::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool SdlPlatform::PicturePending() const {
    return mustPresent_ || screen().Generation() != shownGeneration_;
}

void SdlPlatform::Present() {
    void* data = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &data, &pitch) == 0) {
        const std::uint8_t* from = screen().Pixels();
        for (int y = 0; y < Screen::kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data) + y * pitch);
            for (int x = 0; x < Screen::kWidth; ++x) row[x] = 0xFF000000u | kPalette[*from++ & 3];
        }
        SDL_UnlockTexture(texture_);
    }
    // Whole-factor scaling in any window size, centred, with black bars around.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PixelSize size = SizeFor(LargestFitting(w, h, aspect_), aspect_);
    const SDL_Rect picture{(w - Screen::kWidth * size.across) / 2, (h - Screen::kHeight * size.down) / 2,
                           Screen::kWidth * size.across, Screen::kHeight * size.down};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    shownGeneration_ = screen().Generation();
    mustPresent_ = false;
    lastPresent_ = Now();
}

// Waits up to `seconds` for an event, handles everything that arrived, and shows a changed
// screen, at most once a display refresh. Every wait of the backend goes through here.
void SdlPlatform::Pump(double seconds) {
    const auto presentIfDue = [this] {
        if (PicturePending() && Now() - lastPresent_ >= frameSeconds_) Present();
    };
    presentIfDue();
    if (PicturePending()) seconds = std::min(seconds, lastPresent_ + frameSeconds_ - Now());
    seconds = std::min(seconds, 1.0);
    const int ms = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000)) : 0;
    SDL_Event event;
    bool got = ms > 0 ? SDL_WaitEventTimeout(&event, ms) : SDL_PollEvent(&event);
    for (; got; got = SDL_PollEvent(&event)) Handle(event);
    if (WindowLost()) {
        std::fprintf(stderr, "kalmiro: the window was closed from outside; ending\n");
        throw StopRun{0};
    }
    presentIfDue();
    if (closed_) throw StopRun{0};
}

void SdlPlatform::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Only a signal (SIGINT, SIGTERM) sends this, the close button not being the last
        // window's quit: it ends at once.
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            mustPresent_ = true;
        // The close button: the game decides whether to ask first.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) AskQuit();
        break;
    case SDL_KEYDOWN:
        OnKeyDown(event.key);
        break;
    case SDL_TEXTINPUT:
        TextTyped(event.text.text);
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
    if ((mod & KMOD_ALT) && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
        if (!key.repeat) {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            mustPresent_ = true;
        }
        return;
    }
    // F11 and F12 belong to the window, never to the game.
    if (code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12) {
        if (key.repeat) return;
        if (code == SDL_SCANCODE_F11) {
            muted_ = !muted_;
            if (muted_ && audio_) {
                SDL_LockAudioDevice(audio_);
                tones_.clear();
                SDL_UnlockAudioDevice(audio_);
            }
        } else {
            SaveScreenshot();
        }
        return;
    }
    // Ctrl, Alt and GUI chords mean nothing to the game (and Alt+Tab must not type a Tab).
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
    KeyDown(PressOf(key));
}

void SdlPlatform::SaveScreenshot() {
    const std::string name = NextScreenshotName();
    const std::string error = name.empty() ? "every kalmiro-NNNN.png is taken" : WriteScreenshot(screen(), name);
    if (error.empty())
        std::fprintf(stderr, "kalmiro: screenshot %s\n", name.c_str());
    else
        std::fprintf(stderr, "kalmiro: no screenshot: %s\n", error.c_str());
}

Key SdlPlatform::PollKey() {
    if (KeySource* source = ActiveKeySource()) {
        // The window stays alive while a program thinks or steps its cursor.
        Key key = source->NextKey(Now(), kSourceWaitSeconds);
        Pump(key.empty() ? kSourceWaitSeconds : 0);
        AnswerQuit();
        return key;
    }
    Pump(0);
    if (!KeyWaiting()) Pump(kKeyWaitSeconds);
    return NextKey();
}

void SdlPlatform::FlushKeys() {
    // Events still pending hold keys pressed before the flush: take them in, then drop all.
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    DropKeys();
}

void SdlPlatform::Wait(double seconds) {
    const double end = Now() + seconds;
    do Pump(end - Now());
    while (Now() < end);
}

// ---- Sound: a PC speaker. The main thread queues tones; the audio callback pulls them. ----

void SdlPlatform::AudioCallback(void* self, Uint8* stream, int length) {
    static_cast<SdlPlatform*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                          length / static_cast<int>(sizeof(std::int16_t)));
}

// Runs on the audio thread with the device locked, so the queue is safe to touch here.
void SdlPlatform::Fill(std::int16_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        while (!tones_.empty() && tones_.front().samples <= 0) tones_.pop_front();
        if (tones_.empty()) {
            std::fill(out + i, out + count, std::int16_t{0});
            return;
        }
        Tone& tone = tones_.front();
        --tone.samples;
        if (tone.hertz <= 0) {
            out[i] = 0;
            continue;
        }
        // The phase runs on from tone to tone and buffer to buffer: no clicks at the joins.
        phase_ += tone.hertz / sampleRate_;
        phase_ -= std::floor(phase_);
        out[i] = phase_ < 0.5 ? kVolume : static_cast<std::int16_t>(-kVolume);
    }
}

void SdlPlatform::Enqueue(double hertz, double seconds) {
    if (seconds <= 0) return;
    soundEnd_ = std::max(soundEnd_, Now()) + seconds;
    // Muted, the game keeps the speaker's timing: only the sound is left out.
    if (!audio_ || muted_) return;
    SDL_LockAudioDevice(audio_);
    tones_.push_back({hertz, std::lround(seconds * sampleRate_)});
    SDL_UnlockAudioDevice(audio_);
}

// Seconds of queued sound still to play.
double SdlPlatform::SoundLeft() {
    const double byClock = soundEnd_ - Now();
    if (!audio_ || muted_) return byClock;
    SDL_LockAudioDevice(audio_);
    // A device that stopped pulling (unplugged) must not hang the game: give its queue up
    // once the clock says it should long have played.
    if (byClock < -0.5) tones_.clear();
    long samples = 0;
    for (const Tone& tone : tones_) samples += tone.samples;
    SDL_UnlockAudioDevice(audio_);
    return static_cast<double>(samples) / sampleRate_;
}

void SdlPlatform::WaitForSilence() {
    for (double left = SoundLeft(); left > 0; left = SoundLeft()) Pump(left);
}

void SdlPlatform::PlayTone(int hertz, double ticks) {
    WaitForSilence();
    Enqueue(hertz, ticks * kTickSeconds);
}

void SdlPlatform::PlayNotes(std::string_view notes) {
    for (const Note& note : ParseNotes(notes)) Enqueue(note.hertz, note.seconds);
    WaitForSilence();
}

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options) {
    return std::make_unique<SdlPlatform>(options);
}

}  // namespace kalmiro
