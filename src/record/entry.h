#pragma once
// How a record entry is written and read: a point and a fraction, .1 a black stone placed,
// .2 a white one, none a stone removed; 99.9 the end of play.

#include <cmath>

#include "game/game.h"

namespace kalmiro {

constexpr float kPlacementFraction[2] = {0.1f, 0.2f};

inline float PlacementEntry(int point, Side side) { return static_cast<float>(point) + kPlacementFraction[side]; }
inline int PointOfEntry(float entry) { return static_cast<int>(std::floor(entry)); }
inline double FractionOf(float entry) { return entry - std::floor(static_cast<double>(entry)); }
inline bool IsHandicapStone(float entry) { return FractionOf(entry) >= 0.09 && FractionOf(entry) <= 0.11; }
inline bool IsRemoval(float entry) { return FractionOf(entry) == 0; }
// Anything but a white fraction is read as a black stone, as the replay always has.
inline Side PlacedColour(float entry) {
    const double f = FractionOf(entry);
    return f > 0.19 && f < 0.21 ? kWhite : kBlack;
}

}  // namespace kalmiro
