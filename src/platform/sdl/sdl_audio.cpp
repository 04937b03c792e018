#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kalmiro {
namespace {
constexpr std::int16_t kVolume = 2500;  // of 32767: a full-scale square wave is harsh
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kSilenceBeforeClose = 3;  // seconds: a game's sounds come closer than this
constexpr double kCloseRoom = 0.25;         // seconds free that closing may take a little of
}  // namespace

// ---- A PC speaker. The main thread queues tones; the audio callback pulls them. ----

void SdlSpeaker::Open(double now) {
    if (device_ || failed_) return;
    quietSince_ = now;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;  // about 23 ms: tones start close to when asked, few wake-ups
        want.callback = Callback;
        want.userdata = this;
        SDL_AudioSpec have;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_) {
            sampleRate_ = have.freq;
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    failed_ = true;
    std::fprintf(stderr, "kalmiro: no sound (%s); playing silent\n", SDL_GetError());
}

void SdlSpeaker::Close() {
    if (device_) SDL_CloseAudioDevice(device_);  // stops the callback before the queue goes
    device_ = 0;
}

double SdlSpeaker::CloseDueAt() const {
    return device_ ? std::max(std::max(quietSince_, soundEnd_) + kSilenceBeforeClose, putOffTo_) : kNever;
}

void SdlSpeaker::CloseIfSilent(double now, double freeUntil) {
    if (!device_ || now < CloseDueAt()) return;
    if (freeUntil - now < kCloseRoom) {
        putOffTo_ = now + kCloseRoom;
        return;
    }
    SDL_LockAudioDevice(device_);
    const bool silent = tones_.empty();
    SDL_UnlockAudioDevice(device_);
    // A device that plays behind the clock still has sound queued: it is given more time.
    if (silent)
        Close();
    else
        quietSince_ = now;
}

void SdlSpeaker::SetMuted(bool muted) {
    muted_ = muted;
    if (muted_ && device_) {
        SDL_LockAudioDevice(device_);
        tones_.clear();
        SDL_UnlockAudioDevice(device_);
    }
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int length) {
    static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                         length / static_cast<int>(sizeof(std::int16_t)));
}

// Runs on the audio thread with the device locked, so the queue is safe to touch here.
void SdlSpeaker::Fill(std::int16_t* out, int count) {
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

void SdlSpeaker::Enqueue(double hertz, double seconds, double now) {
    if (seconds <= 0) return;
    soundEnd_ = std::max(soundEnd_, now) + seconds;
    // Muted, the game keeps the speaker's timing: only the sound is left out.
    if (muted_) return;
    Open(now);
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    tones_.push_back({hertz, std::lround(seconds * sampleRate_)});
    SDL_UnlockAudioDevice(device_);
}

double SdlSpeaker::SoundLeft(double now) {
    const double byClock = soundEnd_ - now;
    if (!device_ || muted_) return byClock;
    SDL_LockAudioDevice(device_);
    // A device that stopped pulling (unplugged) must not hang the game: give its queue up
    // once the clock says it should long have played.
    if (byClock < -0.5) tones_.clear();
    long samples = 0;
    for (const Tone& tone : tones_) samples += tone.samples;
    SDL_UnlockAudioDevice(device_);
    return static_cast<double>(samples) / sampleRate_;
}

}  // namespace kalmiro
