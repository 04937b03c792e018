#pragma once
// The game two machines play in the tests (and whose cost the link's benchmark measures), read
// from tests/net/game.txt, which the tests of two real processes play too: the set-up's script
// lines and each turn's keys, Black's and White's, so that each machine's script holds its own
// person's.

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"

namespace kalmiro::test {

struct GameKeys {
    std::vector<std::string> setUp;
    std::vector<std::pair<Side, std::string>> turns;
};

// game.txt: "setup LINE", "B KEYS" or "W KEYS" for a turn, a line that starts with a blank
// going on with the turn before it, "#" a comment.
inline const GameKeys& TheGame() {
    static const GameKeys game = [] {
        GameKeys read;
        std::ifstream file(KALMIRO_NET_GAME);
        std::stringstream in;
        in << file.rdbuf();
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line.starts_with("setup ")) {
                read.setUp.push_back(line.substr(6));
            } else if (line.starts_with("B ") || line.starts_with("W ")) {
                read.turns.emplace_back(line[0] == 'B' ? kBlack : kWhite, line.substr(2));
            } else if (line[0] == ' ' && !read.turns.empty()) {
                read.turns.back().second += "\n" + line.substr(line.find_first_not_of(' '));
            } else {
                throw std::runtime_error(std::string(KALMIRO_NET_GAME) + ": a line of no kind: " + line);
            }
        }
        if (read.setUp.empty() || read.turns.empty()) throw std::runtime_error(std::string(KALMIRO_NET_GAME) + ": no game");
        return read;
    }();
    return game;
}

inline const std::vector<std::string>& kSetUp = TheGame().setUp;
inline const std::vector<std::pair<Side, std::string>>& kTurns = TheGame().turns;

// The game's keys for one machine (or both, at one keyboard), from turn `from` to turn `to`
// (kTurns' indexes), with the save at the end of the last part.
inline std::string Script(std::optional<Side> only, const std::string& save, std::size_t from = 0,
                          std::size_t to = TheGame().turns.size()) {
    const auto& turns = TheGame().turns;
    std::string text;
    if (from == 0 && (!only || *only == kBlack))
        for (const auto& line : TheGame().setUp) text += line + "\n";
    for (std::size_t i = from; i < to; ++i)
        if (!only || *only == turns[i].first) text += turns[i].second + "\n";
    if (to < turns.size()) return text;
    text += "shot " + save + ".ppm\nstate " + save + ".json\nkeys Y\nline \"" + save + ".gib\"\nkeys X\n";
    if (!only || *only == kBlack) text += "keys 4\n";
    return text;
}

}  // namespace kalmiro::test
