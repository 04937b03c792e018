#pragma once
// The game in words, for a player who listens: what the game tells its observers, said once as
// a sentence (whose turn, a cursor step and what stands there, a stone and what it took, a
// refusal and why, a take-back, the questions, overtime and its last seconds, a loss on time,
// each claim, the result with its figures, a file, each replay step, each character typed).
// Points are written as Go players write them ("D4", A to T without I, rows from the bottom).
// It reads the game it watches and changes nothing.

#include <functional>
#include <string>
#include <vector>

#include "game/events.h"
#include "game/game.h"
#include "game/seat.h"

namespace kalmiro {

// What a point holds, in words: "empty", "black stone", "white stone", "ko: no stone now".
std::string PointWords(const Game& game, int point);

// The result in words: "White wins by 2.5 points: Black 5.5, White 8", "Black wins by
// resignation", "White wins on time"; "" for a record without a result.
std::string ResultWords(const told::GameResult& result);

// The keys that ask, which the game itself never reads: F1 the turn and the clocks, F2 the row
// under the cursor, F3 the whole position, F4 the last move, F5 the captures.
std::string AskedWords(const Game& game, int function, const std::string& lastMove);

// The point under the shared cursor.
int CursorPoint(const Game& game);

class Narration : public Observer, public KeyTaker {
public:
    // `say` is given each sentence as it comes, `passing` for a cursor step's, and answers
    // whether anyone listens.
    using Say = std::function<bool(const std::string& text, bool passing)>;
    // `now` reads the platform's time in seconds; with it, steps that come faster than a step
    // is said are cut to their point.
    using Now = std::function<double()>;
    Narration(const Game& game, Say say, Now now = {}) : game_(game), say_(std::move(say)), now_(std::move(now)) {}
    // A cursor step's whole text ("K10, empty", at most four words) is said in well under this
    // at the usual rate; a step that comes sooner after the one before (a held key repeats
    // every 0.04 s) says only its point ("K10"), so that the point is out before the next.
    static constexpr double kStepSeconds = 0.3;
    void Told(const Event& event) override;
    // F1 to F5 while someone listens: their answer is said, and the game never sees the key.
    bool Takes(const Key& key) override;

private:
    bool Speak(const std::string& text, bool passing = false) { return !text.empty() && say_(text, passing); }
    const Game& game_;
    Say say_;
    Now now_;
    double lastStepAt_ = -kStepSeconds;
    std::vector<std::string> moves_;  // each stone's sentence, the last move last
};

}  // namespace kalmiro
