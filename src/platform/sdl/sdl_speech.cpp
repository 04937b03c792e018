#include "platform/sdl/sdl_speech.h"

#include <libspeechd.h>

#include <cstdio>
#include <cstdlib>

namespace kalmiro {

SpeechService::~SpeechService() { SetOn(false); }

bool SpeechService::SetOn(bool on) {
    if (!on) {
        if (connection_) spd_close(connection_);
        connection_ = nullptr;
        return true;
    }
    if (connection_) return true;
    char* error = nullptr;
    connection_ = spd_open2("kalmiro", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (!connection_) {
        std::fprintf(stderr, "kalmiro: no speech service (%s); playing on without speech\n",
                     error ? error : "speech-dispatcher did not answer");
        std::free(error);
        return false;
    }
    lastPassing_ = false;
    return true;
}

bool SpeechService::Say(std::string_view text, bool passing, double now) {
    if (!connection_) return false;
    const std::string line(text);
    if (passing) {
        // Keys come faster than steps are said: the step not yet said gives way to this one.
        if (lastPassing_ && now - lastMessageAt_ >= kMessageSeconds) spd_cancel(connection_);
        spd_say(connection_, SPD_TEXT, line.c_str());
    } else {
        spd_say(connection_, SPD_MESSAGE, line.c_str());
        lastMessageAt_ = now;
    }
    lastPassing_ = passing;
    return true;
}

}  // namespace kalmiro
