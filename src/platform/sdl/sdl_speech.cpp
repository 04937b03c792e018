#include "platform/sdl/sdl_speech.h"

#include <libspeechd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace kalmiro {

// What the game and the speaking thread share. The thread owns the connection; it outlives the
// service when the speech service hangs (it is never waited for), so both hold this.
struct SpeechService::Voice {
    struct Line {
        std::string text;
        bool passing;
        bool cancelFirst;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Line> lines;
    bool closing = false;
    bool opened = false, failed = false;
    std::string error;

    void Run() {
        char* why = nullptr;
        SPDConnection* connection = spd_open2("kalmiro", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &why);
        {
            const std::lock_guard lock(mutex);
            opened = connection != nullptr;
            failed = !opened;
            error = why ? why : "speech-dispatcher did not answer";
        }
        std::free(why);
        changed.notify_all();
        if (!connection) return;
        for (;;) {
            Line line;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !lines.empty() || closing; });
                if (lines.empty()) break;  // closing, and all said
                line = std::move(lines.front());
                lines.pop_front();
            }
            if (line.cancelFirst) spd_cancel(connection);
            spd_say(connection, line.passing ? SPD_TEXT : SPD_MESSAGE, line.text.c_str());
        }
        spd_close(connection);
    }
};

SpeechService::~SpeechService() { SetOn(false); }

bool SpeechService::SetOn(bool on) {
    if (!on) {
        if (voice_) {
            {
                const std::lock_guard lock(voice_->mutex);
                voice_->closing = true;
            }
            voice_->changed.notify_all();
            voice_.reset();
        }
        return true;
    }
    if (voice_) return true;
    auto voice = std::make_shared<Voice>();
    std::thread([voice] { voice->Run(); }).detach();
    std::unique_lock lock(voice->mutex);
    const bool answered = voice->changed.wait_for(lock, std::chrono::duration<double>(kOpenSeconds),
                                                  [&voice] { return voice->opened || voice->failed; });
    if (!answered || voice->failed) {
        std::fprintf(stderr, "kalmiro: no speech service (%s); playing on without speech\n",
                     answered ? voice->error.c_str() : "speech-dispatcher did not answer in time");
        voice->closing = true;  // a thread still waiting for the service ends when it answers
        return false;
    }
    lock.unlock();
    voice_ = std::move(voice);
    lastPassing_ = false;
    return true;
}

bool SpeechService::Say(std::string_view text, bool passing, double now) {
    if (!voice_) return false;
    {
        const std::lock_guard lock(voice_->mutex);
        auto& lines = voice_->lines;
        // Keys come faster than steps are said: the step not yet said gives way to this one.
        const bool cancelFirst = passing && lastPassing_ && now - lastMessageAt_ >= kMessageSeconds;
        if (cancelFirst)
            while (!lines.empty() && lines.back().passing) lines.pop_back();
        if (lines.size() >= kMostQueued) lines.pop_front();
        lines.push_back({std::string(text), passing, cancelFirst});
    }
    voice_->changed.notify_all();
    if (!passing) lastMessageAt_ = now;
    lastPassing_ = passing;
    return true;
}

}  // namespace kalmiro
