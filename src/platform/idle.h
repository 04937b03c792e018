#pragma once
// How a backend that sleeps while the game waits knows for how long. A poll right after an
// empty one, with nothing done in between (no wait, no sound, the same screen), belongs to a
// loop that only waits for a key: it may sleep until one comes, or, where the loop reads the
// stopwatch, until its reading changes, so each second is still seen by a pass. Any other poll
// (a replay stepping on) answers at once.

#include <cstdint>

namespace kalmiro {

class IdleRule {
public:
    // What the poll found, with the screen's generation and the stopwatch's readings then.
    void Polled(bool empty, std::uint64_t generation, std::uint64_t readings) {
        lastPollEmpty_ = empty;
        acted_ = false;
        generation_ = generation;
        readings_ = readings;
    }
    // A wait, a sound or a program's answer since the last poll.
    void Acted() { acted_ = true; }

    // Whether the poll about to be made only waits, with the screen as it is now.
    bool OnlyWaits(bool keyWaiting, std::uint64_t generation) const {
        return !keyWaiting && lastPollEmpty_ && !acted_ && generation == generation_;
    }
    // The seconds it may sleep: 0, infinity for until a key when the stopwatch has not been
    // read since the last poll, else until its reading changes (`clockChangesIn` from now).
    double Sleep(bool keyWaiting, std::uint64_t generation, std::uint64_t readings, double clockChangesIn) const;

private:
    bool lastPollEmpty_ = false;
    bool acted_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t readings_ = 0;
};

}  // namespace kalmiro
