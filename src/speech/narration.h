#pragma once
// The game in words, for a player who listens: what the game tells its observers, said once as
// a sentence (whose turn, a cursor step and what stands there, a stone and what it took, a
// refusal and why, a take-back, the questions, overtime and its last seconds, a loss on time,
// each claim, the result with its figures, a file, each replay step, each character typed).
// Points are written as Go players write them ("D4", A to T without I, rows from the bottom).
// It reads the game it watches and changes nothing.

#include <functional>
#include <string>

#include "game/events.h"
#include "game/game.h"

namespace kalmiro {

// What a point holds, in words: "empty", "black stone", "white stone", "ko: no stone now".
std::string PointWords(const Game& game, int point);

// The result in words: "White wins by 2.5 points: Black 5.5, White 8", "Black wins by
// resignation", "White wins on time"; "" for a record without a result.
std::string ResultWords(const told::GameResult& result);

class Narration : public Observer {
public:
    // `say` is given each sentence as it comes.
    Narration(const Game& game, std::function<void(const std::string&)> say) : game_(game), say_(std::move(say)) {}
    void Told(const Event& event) override;

private:
    void Say(const std::string& text) {
        if (!text.empty()) say_(text);
    }
    const Game& game_;
    std::function<void(const std::string&)> say_;
};

}  // namespace kalmiro
