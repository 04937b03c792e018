#include "headless/headless.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/tune.h"

namespace kalmiro {

HeadlessPlatform::HeadlessPlatform(const Script& script, std::function<void(const std::string&)> onState)
    : onState_(std::move(onState)) {
    scripts_.emplace_back(script);
    SetKeyLocks(false, false);
}

bool HeadlessPlatform::ScriptUsedUp() const {
    if (pressing_ && scripts_.front().KeyLeft()) return false;
    for (const ScriptReader& script : scripts_)
        if (!script.AtEnd()) return false;
    return true;
}

Key HeadlessPlatform::Resolve(const ScriptKey& key) const {
    return key.keypadDigit >= 0 ? keys::Keypad(key.keypadDigit, NumLock()) : key.text;
}

void HeadlessPlatform::Send(const ScriptKey& key, bool repeat) {
    keymap::KeyPress press = *key.press;
    press.repeat = repeat;
    KeyDown(press);
    TextTyped(key.typed);
}

void HeadlessPlatform::Deliver(const ScriptKey& key) {
    if (key.close)
        AskQuit();
    else if (key.click)
        Clicked(key.click->first, key.click->second);
    else
        Send(key, false);
}

void HeadlessPlatform::Repeat() {
    if (!held_) return;
    for (; nextRepeat_ <= now_ && nextRepeat_ < waitUntil_; nextRepeat_ += Micro(kRepeatInterval)) Send(*held_, true);
    if (now_ >= waitUntil_) held_.reset();  // let go
}

long long HeadlessPlatform::IdleUntil() {
    const double sleep = IdleSleep();
    if (!(sleep > 0)) return now_;
    long long until = waitUntil_;
    if (held_) until = std::min(until, nextRepeat_);
    // A change of the stopwatch is found by the first poll at or after it, as without the
    // skip; the margin keeps a rounding from putting a skipped poll on it.
    constexpr long long kMargin = 2;
    if (std::isfinite(sleep)) until = std::min(until, now_ + Micro(sleep) - kMargin);
    // The polls on the 1 ms steps before `until` would all find what the last one found.
    const long long step = Micro(kPollSeconds);
    const long long skipped = (until - now_ - 1) / step;
    return skipped > 0 ? now_ + skipped * step : now_;
}

void HeadlessPlatform::KeySourceAnswered(bool gotKey, double spent) {
    Repeat();
    now_ += Micro(gotKey ? spent : std::max(kPollSeconds, spent));
}

void HeadlessPlatform::AwaitEvent() {
    Repeat();
    RunScript();
}

void HeadlessPlatform::RunScript() {
    for (;;) {
        if (KeyWaiting()) return;
        if (waitUntil_ >= 0) {
            // The last empty poll lands exactly on the end of the wait, so the game sees it.
            if (now_ < waitUntil_) {
                now_ = std::min(waitUntil_, IdleUntil() + Micro(kPollSeconds));
                Repeat();
                return;
            }
            waitUntil_ = -1;
            held_.reset();
        }
        if (pressing_) {
            if (const auto key = scripts_.front().NextKey()) {
                // A key named by what it gives goes into the buffer too; the buffer is empty here.
                if (key->press || key->close || key->click)
                    Deliver(*key);
                else
                    BufferKey(Resolve(*key), false);
                return;
            }
            pressing_ = false;
        }
        while (scripts_.size() > 1 && scripts_.front().AtEnd()) scripts_.pop_front();
        ScriptReader& script = scripts_.front();
        const auto next = script.NextCommand();
        if (!next) throw StopRun{0};
        const ScriptCommand& command = *next;
        switch (command.kind) {
            case ScriptCommand::Kind::Keys: pressing_ = true; break;
            case ScriptCommand::Kind::Ahead:
                // Typed at once, into the window's own buffer: what does not fit is lost.
                while (const auto key = script.NextKey()) BufferKey(Resolve(*key), false);
                break;
            case ScriptCommand::Kind::Wait: waitUntil_ = now_ + Micro(command.seconds); break;
            case ScriptCommand::Kind::Hold:
                held_ = script.NextKey();
                waitUntil_ = now_ + Micro(command.seconds);
                nextRepeat_ = now_ + Micro(kRepeatDelay);
                Send(*held_, false);
                break;
            case ScriptCommand::Kind::Shot:
                if (auto error = WritePicture(command.file); !error.empty())
                    throw ScriptError(command.line, error);
                break;
            case ScriptCommand::Kind::State:
                // A dump that cannot be written is said at its line, as a picture is.
                try {
                    if (onState_) onState_(command.file);
                } catch (const ScriptError&) {
                    throw;
                } catch (const std::runtime_error& e) {
                    throw ScriptError(command.line, e.what());
                }
                break;
        }
    }
}

void HeadlessPlatform::FlushKeys() { DropKeys(); }

void HeadlessPlatform::Wait(double seconds) {
    Acted();
    if (seconds > 0) now_ += Micro(seconds);
    Repeat();
}

void HeadlessPlatform::KeepSoundLog(bool keep) {
    keepSoundLog_ = keep;
    if (!keep) std::vector<std::string>().swap(soundLog_);
}

std::string HeadlessPlatform::Stamp() const {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", static_cast<double>(now_) / kMicroseconds);
    return stamp;
}

void HeadlessPlatform::Log(const std::string& what) {
    if (keepSoundLog_) soundLog_.push_back(Stamp() + what);
}

// Every text is kept: a log is read for all a player hears, the passing ones too.
bool HeadlessPlatform::Say(std::string_view text, bool /*passing*/) {
    if (!keepSpeechLog_) return false;
    speechLog_.push_back(Stamp() + std::string(text));
    return true;
}

std::string HeadlessPlatform::SpeechLogText() const {
    std::string text;
    for (const auto& line : speechLog_) text += line + "\n";
    return text;
}

// Like the speaker: a new sound first waits for the one still sounding.
void HeadlessPlatform::StartSound(double seconds) {
    Acted();
    if (now_ < soundEnds_) now_ = soundEnds_;
    soundEnds_ = now_ + Micro(seconds);
    Repeat();
}

void HeadlessPlatform::PlayTone(int hertz, double ticks) {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("tone " + std::to_string(hertz) + " " + std::to_string(static_cast<long>(std::lround(ticks))));
    StartSound(ticks * kTickSeconds);
}

void HeadlessPlatform::Beep() {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("beep");
    StartSound(0.25);
}

void HeadlessPlatform::PlayNotes(std::string_view notes) {
    if (now_ < soundEnds_) now_ = soundEnds_;
    Log("notes " + std::string(notes));
    double length = 0;
    for (const Note& note : ParseNotes(notes)) length += note.seconds;
    now_ += Micro(length);
    soundEnds_ = now_;
    Acted();
    Repeat();
}

std::string HeadlessPlatform::SoundLogText() const {
    std::string text;
    for (const auto& line : soundLog_) text += line + "\n";
    return text;
}

}  // namespace kalmiro
