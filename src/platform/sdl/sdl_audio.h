#pragma once
// The window backend's speaker: a square wave through an SDL audio callback, fed from a queue
// of tones. Like a browser's idle audio stream, the device is closed after a few seconds of
// silence (its thread would otherwise wake for every buffer for ever) and opened again for the
// next sound, which then starts a little late but plays whole.

#include <SDL.h>

#include <cstdint>
#include <deque>

namespace kalmiro {

class SdlSpeaker {
public:
    SdlSpeaker() = default;
    ~SdlSpeaker() { Close(); }
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Opens the device now; a failure is told once on stderr and the game plays silent.
    void Open(double now);
    void Close();
    // When the silent device is to be closed (infinity while closed), and the closing then.
    // Closing waits for the audio thread (a buffer or two), so it is put off while the game
    // has something due before `freeUntil` is near (the next second of a clock).
    double CloseDueAt() const;
    void CloseIfSilent(double now, double freeUntil);
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }
    // Queues a tone (0 Hz: a rest) to follow what is queued; `now` is the game's time.
    void Enqueue(double hertz, double seconds, double now);
    // Seconds of queued sound still to play.
    double SoundLeft(double now);

private:
    struct Tone {
        double hertz;  // 0: a rest
        long samples;  // still to play
    };
    static void Callback(void* self, Uint8* stream, int length);
    void Fill(std::int16_t* out, int count);

    SDL_AudioDeviceID device_ = 0;
    int sampleRate_ = 0;
    bool muted_ = false;
    bool failed_ = false;     // the device could not open: silent from then on
    double quietSince_ = 0;   // when the device last had nothing left to play, by the clock
    double putOffTo_ = 0;     // no closing before this
    std::deque<Tone> tones_;  // shared with the callback: only under the device lock
    double phase_ = 0;        // the callback's own, kept across buffers and tones
    double soundEnd_ = 0;     // when the queued sound ends by the clock (the silent timing)
};

}  // namespace kalmiro
