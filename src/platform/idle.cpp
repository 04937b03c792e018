/*
 * Works out how long a poll may sleep from what the last one recorded.
 */
#include "platform/idle.h"

#include <algorithm>
#include <limits>

namespace kalmiro {

double IdleRule::Sleep(bool keyWaiting, std::uint64_t generation, std::uint64_t readings, double clockChangesIn) const {
    if (!OnlyWaits(keyWaiting, generation)) return 0;
    if (readings == readings_) return std::numeric_limits<double>::infinity();
    // A negative clockChangesIn, say -0.2, becomes 0.
    return std::max(0.0, clockChangesIn);
}

}  // namespace kalmiro
