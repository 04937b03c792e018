#include "platform/sdl/sdl_platform.h"

#include "platform/screenshot.h"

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
constexpr std::int16_t kVolume = 2500;  // of 32767: a full-scale square wave is harsh

// Keys that give a character, as printed on a US keyboard: plain and with Shift.
struct Printable {
    SDL_Scancode code;
    char plain;
    char shifted;
};
constexpr Printable kPrintable[] = {
    {SDL_SCANCODE_1, '1', '!'},          {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},          {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},          {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},          {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},          {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},      {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_BACKSLASH, '\\', '|'}, {SDL_SCANCODE_NONUSBACKSLASH, '\\', '|'},
    {SDL_SCANCODE_SEMICOLON, ';', ':'},  {SDL_SCANCODE_APOSTROPHE, '\'', '"'},
    {SDL_SCANCODE_GRAVE, '`', '~'},      {SDL_SCANCODE_COMMA, ',', '<'},
    {SDL_SCANCODE_PERIOD, '.', '>'},     {SDL_SCANCODE_SLASH, '/', '?'},
    {SDL_SCANCODE_SPACE, ' ', ' '},      {SDL_SCANCODE_TAB, '\t', '\t'},
    {SDL_SCANCODE_RETURN, '\r', '\r'},   {SDL_SCANCODE_KP_ENTER, '\r', '\r'},
    {SDL_SCANCODE_BACKSPACE, '\b', '\b'}, {SDL_SCANCODE_ESCAPE, '\x1b', '\x1b'},
    {SDL_SCANCODE_KP_DIVIDE, '/', '/'},  {SDL_SCANCODE_KP_MULTIPLY, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, '-', '-'},   {SDL_SCANCODE_KP_PLUS, '+', '+'},
};

struct Extended {
    SDL_Scancode code;
    int scanCode;
};
constexpr Extended kExtended[] = {
    {SDL_SCANCODE_UP, keys::kUp},         {SDL_SCANCODE_DOWN, keys::kDown},
    {SDL_SCANCODE_LEFT, keys::kLeft},     {SDL_SCANCODE_RIGHT, keys::kRight},
    {SDL_SCANCODE_HOME, keys::kHome},     {SDL_SCANCODE_END, keys::kEnd},
    {SDL_SCANCODE_PAGEUP, keys::kPageUp}, {SDL_SCANCODE_PAGEDOWN, keys::kPageDown},
    {SDL_SCANCODE_INSERT, keys::kInsert}, {SDL_SCANCODE_DELETE, keys::kDelete},
};

// By scancode, so the keys keep their US places (the W/A/S/Z diamond) on any layout.
Key Translate(SDL_Scancode code, bool shift, bool capsLock, bool numLock) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return Key(1, static_cast<char>((capsLock != shift ? 'A' : 'a') + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return keys::Extended(keys::kF1 + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return keys::Keypad(1 + (code - SDL_SCANCODE_KP_1), numLock);
    if (code == SDL_SCANCODE_KP_0) return keys::Keypad(0, numLock);
    if (code == SDL_SCANCODE_KP_PERIOD) return numLock ? Key(".") : keys::Extended(keys::kDelete);
    for (const Printable& key : kPrintable)
        if (key.code == code) return Key(1, shift ? key.shifted : key.plain);
    for (const Extended& key : kExtended)
        if (key.code == code) return keys::Extended(key.scanCode);
    return {};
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

private:
    struct Tone {
        double hertz;  // 0: a rest
        long samples;  // still to play
    };

    void Close();
    void OpenAudio();
    void Pump(double seconds);
    void Handle(const SDL_Event& event);
    void TakeKey(const SDL_KeyboardEvent& key);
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
    std::deque<Key> keys_;

    SDL_AudioDeviceID audio_ = 0;
    int sampleRate_ = 0;
    std::deque<Tone> tones_;  // shared with the callback: only under the device lock
    double phase_ = 0;        // the callback's own, kept across buffers and tones
    double soundEnd_ = 0;     // when the queued sound ends by the clock (the silent timing)
};

SdlPlatform::SdlPlatform(const SdlOptions& options) {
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
    SDL_StopTextInput();  // keys come by scancode; an input method would only get in the way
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
    presentIfDue();
    if (closed_) throw StopRun{0};
}

void SdlPlatform::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            mustPresent_ = true;
        break;
    case SDL_KEYDOWN:
        TakeKey(event.key);
        break;
    default:
        break;
    }
}

void SdlPlatform::TakeKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const Uint16 mod = key.keysym.mod;
    // The real lock keys only toggle our emulated locks; their lights are not ours.
    if (code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR) {
        if (!key.repeat)
            SetKeyLocks(CapsLock() != (code == SDL_SCANCODE_CAPSLOCK),
                        NumLock() != (code == SDL_SCANCODE_NUMLOCKCLEAR));
        return;
    }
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
    Key text = Translate(code, (mod & KMOD_SHIFT) != 0, CapsLock(), NumLock());
    if (!text.empty()) keys_.push_back(std::move(text));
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
    Pump(0);
    if (keys_.empty()) Pump(kKeyWaitSeconds);
    if (keys_.empty()) return {};
    Key key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void SdlPlatform::FlushKeys() {
    // Events still pending hold keys pressed before the flush: take them in, then drop all.
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    keys_.clear();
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
