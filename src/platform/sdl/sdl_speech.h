#pragma once
// The window's voice: the desktop's speech service (speech-dispatcher), so that the player's own
// synthesizer, voice and rate say the texts. Off until turned on; where no service runs, it
// says so once on stderr and stays silent.

#include <libspeechd.h>

#include <string>
#include <string_view>

namespace kalmiro {

class SpeechService {
public:
    SpeechService() = default;
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Turns speech on (connecting now, false when no service answers) or off.
    bool SetOn(bool on);
    bool On() const { return connection_ != nullptr; }
    // Says `text`; false while off. A passing text (a cursor step) is said at the text
    // priority and cancels the passing text before it that is not yet said; the others are
    // messages, queued, never cut by a passing one.
    bool Say(std::string_view text, bool passing, double now);

    // How long after a message a passing text may not cancel (it would take the message too).
    static constexpr double kMessageSeconds = 4.0;

private:
    SPDConnection* connection_ = nullptr;
    bool lastPassing_ = false;
    double lastMessageAt_ = -kMessageSeconds;
};

}  // namespace kalmiro
