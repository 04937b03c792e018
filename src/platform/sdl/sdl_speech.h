#pragma once
// The window's voice: the desktop's speech service (speech-dispatcher), so that the player's own
// synthesizer, voice and rate say the texts. Off until turned on; where no service runs, it
// says so once on stderr and stays silent. The service is spoken to on a thread of its own: a
// service that stops answering never holds up the game.

#include <memory>
#include <string>
#include <string_view>

namespace kalmiro {

class SpeechService {
public:
    SpeechService() = default;
    ~SpeechService();
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    // Turns speech on (connecting now, waiting kOpenSeconds at most; false when no service
    // answers in that time) or off (what is queued is said first).
    bool SetOn(bool on);
    bool On() const { return voice_ != nullptr; }
    // Says `text`; false while off. A passing text (a cursor step) is said at the text
    // priority and cancels the passing text before it that is not yet said; the others are
    // messages, queued, never cut by a passing one. Past kMostQueued texts waiting (a service
    // that has stopped answering), the oldest go unsaid.
    bool Say(std::string_view text, bool passing, double now);

    // How long after a message a passing text may not cancel (it would take the message too).
    static constexpr double kMessageSeconds = 4.0;
    static constexpr double kOpenSeconds = 3.0;
    static constexpr std::size_t kMostQueued = 64;

    struct Voice;  // the speaking thread's own

private:
    std::shared_ptr<Voice> voice_;
    bool lastPassing_ = false;
    double lastMessageAt_ = -kMessageSeconds;
};

}  // namespace kalmiro
