#pragma once
// The game two machines play in the tests (and whose cost the link's benchmark measures): each
// turn's keys, Black's and White's, so that each machine's script holds its own person's.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"

namespace kalmiro::test {

// Waits end mid-second: a wait of whole seconds ends on the second, where the reading of a
// clock started at a time of other microseconds may fall either side of it.
// A game with captures, a ko and its ban, a refused retake, a take-back by each side,
// overtime, the end-of-game question, the counting and both saves.
inline const std::vector<std::string> kSetUp = {"keys 1", "line \"KIM\"", "line \"LEE\"", "line \"0:00:20\""};
// Each turn's keys, Black first, in play order; "" for a turn the other player's take-back
// takes back.
inline const std::vector<std::pair<Side, std::string>> kTurns = {
    {kBlack, "keys W SPACE"},
    {kWhite, "keys KP6 SPACE"},
    {kBlack, "keys Z A A SPACE"},
    {kWhite, "keys KP6 KP6 KP6 SPACE"},
    {kBlack, "keys Z A A SPACE"},
    {kWhite, "keys KP6 SPACE"},
    {kBlack, "keys Z Z S S SPACE"},
    {kWhite, "keys KP8 KP8 KP8 KP4 KP4 KP4 SPACE"},
    {kBlack, "keys S SPACE"},
    {kWhite, "keys KP4 SPACE\nkeys KP2 KP2 KP2 SPACE"},  // the retake refused, then elsewhere
    {kBlack, "keys Z Z SPACE"},
    {kWhite, "keys C"},
    {kBlack, "keys A SPACE"},
    {kWhite, "keys KP6 KP6 SPACE"},
    {kBlack, "keys C"},
    {kWhite, "keys KP8 SPACE"},
    {kBlack, "wait 21.5\nkeys S SPACE"},
    {kWhite, "wait 5.5\nkeys KP2 SPACE"},
    {kBlack, "keys ESC N"},
    {kWhite, "keys N"},
    {kBlack, "keys W W SPACE ESC"},
    {kWhite, "keys KP4 SPACE ESC"},
};

// The game's keys for one machine (or both, at one keyboard), from turn `from` to turn `to`
// (kTurns' indexes), with the save at the end of the last part.
inline std::string Script(std::optional<Side> only, const std::string& save, std::size_t from = 0,
                   std::size_t to = kTurns.size()) {
    std::string text;
    if (from == 0 && (!only || *only == kBlack))
        for (const auto& line : kSetUp) text += line + "\n";
    for (std::size_t i = from; i < to; ++i)
        if (!only || *only == kTurns[i].first) text += kTurns[i].second + "\n";
    if (to < kTurns.size()) return text;
    text += "shot " + save + ".ppm\nstate " + save + ".json\nkeys Y\nline \"" + save + ".gib\"\nkeys X\n";
    if (!only || *only == kBlack) text += "keys 4\n";
    return text;
}

}  // namespace kalmiro::test
