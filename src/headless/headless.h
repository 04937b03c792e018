#pragma once
// The headless backend: no window and no sound device, virtual time, keys from a script.
// It drives exactly the same game code as the window, for tests, benchmarks and bug reports.

#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "headless/script.h"
#include "platform/platform.h"
#include "platform/screenshot.h"

namespace kalmiro {

class HeadlessPlatform : public Platform {
public:
    // `onState` writes the state dump for a "state FILE" command.
    explicit HeadlessPlatform(const Script& script, std::function<void(const std::string&)> onState = {});

    // More commands after the ones given, for tests that go on playing from where a run stopped.
    void AppendScript(const Script& more) { scripts_.emplace_back(more); }

    void FlushKeys() override;
    void PlayTone(int hertz, double ticks) override;
    void Beep() override;
    void PlayNotes(std::string_view notes) override;
    // Kept in the speech log when one is kept; else no one listens.
    bool Say(std::string_view text, bool passing) override;
    double Now() override { return static_cast<double>(now_) / kMicroseconds; }
    void Wait(double seconds) override;

    // One line a sound: "T tone HZ TICKS", "T beep", "T notes TEXT". Kept from the start for
    // whoever reads it; a run that writes no log keeps none (a long game's log is large).
    const std::vector<std::string>& SoundLog() const { return soundLog_; }
    std::string SoundLogText() const;
    // Whether sounds are logged from now on; off, the lines kept so far go too.
    void KeepSoundLog(bool keep);
    bool ScriptUsedUp() const;
    // One line a text said, "T text", as the sound log stamps its lines; none is kept, and
    // nothing is said, unless asked for.
    void KeepSpeechLog(bool keep) { keepSpeechLog_ = keep; }
    const std::vector<std::string>& SpeechLog() const { return speechLog_; }
    std::string SpeechLogText() const;

    // A poll that finds no key lets this much virtual time pass. Where the game only waits
    // (the idle rule the window sleeps by), the polls that would find nothing new are skipped:
    // virtual time jumps to the last 1 ms step before the stopwatch's next second, the next
    // repeat of a held key or the end of the wait, so a long wait costs little real time and
    // the game sees every second when it would have seen it.
    static constexpr double kPollSeconds = 0.001;

    // How long one poll may wait in real time for a key source's program.
    static constexpr double kSourceWaitSeconds = 0.5;

    // Virtual time is counted in whole microseconds, so long waits never drift.
    static constexpr long long kMicroseconds = 1000000;

    // A held key repeats as an X server's keyboard does by default.
    static constexpr double kRepeatDelay = 0.66;
    static constexpr double kRepeatInterval = 0.04;

protected:
    // The script runs on to its next key (put in the platform's key buffer) or to the next poll
    // that finds none.
    void AwaitEvent() override;
    double KeySourceWait() const override { return kSourceWaitSeconds; }
    // The script waits while a program presses its keys. Its answers take real time, and that
    // time is what passes on the virtual clock; a poll with no key takes the usual 1 ms.
    void KeySourceAnswered(bool gotKey, double spent) override;
    // The picture of a "shot" command: "" once written, else why not.
    virtual std::string WritePicture(const std::string& file) { return WriteScreenshot(screen(), file); }

private:
    // Runs the script until a key is in the buffer, or to the end of this poll while it waits.
    void RunScript();
    // The virtual time to which a waiting poll may skip: now_ unless the game only waits.
    long long IdleUntil();
    Key Resolve(const ScriptKey& key) const;
    // A key pressed by its place, or the close button: through the platform's key buffer.
    void Deliver(const ScriptKey& key);
    void Send(const ScriptKey& key, bool repeat);
    // The held key's repeats that are due by now.
    void Repeat();
    void StartSound(double seconds);
    static long long Micro(double seconds) { return static_cast<long long>(std::llround(seconds * kMicroseconds)); }
    void Log(const std::string& what);
    std::string Stamp() const;

    // The script and those appended after it, each read as the run comes to it.
    std::deque<ScriptReader> scripts_;
    bool pressing_ = false;  // the first script's last command was a "keys" one: its keys come next
    long long waitUntil_ = -1;
    std::optional<ScriptKey> held_;  // a "hold" key still down, until waitUntil_
    long long nextRepeat_ = 0;
    long long now_ = 0;
    long long soundEnds_ = 0;
    std::vector<std::string> soundLog_;
    bool keepSoundLog_ = true;
    std::vector<std::string> speechLog_;
    bool keepSpeechLog_ = false;
    std::function<void(const std::string&)> onState_;
};


}  // namespace kalmiro
