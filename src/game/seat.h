#pragma once
// Who answers what the game waits for. Each side has a seat: the person at this keyboard (no
// seat object: the keyboard answers), a GTP engine, a player at another machine. The game says,
// for every scene, whose answer it waits for, and asks that seat; a seat acts only by pressing
// the keys its side would press, so the turn loop, the clocks and the record never learn who
// pressed.

#include <optional>

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// Whose answer a scene waits for.
enum class Answerer {
    Nobody,   // no key is asked (a take-back, a loss on time shown)
    Player,   // the player of a side: a name, a turn, the end-of-game question, a counting phase
    Players,  // the game's own questions (the menu, the limit, the save, "Press any key"): at
              // this keyboard while a person plays here, else Black's seat
    Here,     // the person at this keyboard, whoever plays: the handicap count, a load and its
              // replay, the close button's question
};
// What the answer is: keys the scene reads (a menu key, a Y or N, the cursor's keys), a line
// typed and ended by Enter, or any key at all.
enum class Answer { Keys, Line, AnyKey };
struct Answering {
    Answerer who = Answerer::Nobody;
    Side side = kBlack;  // the player's, for Answerer::Player
    Answer answer = Answer::Keys;
};

// The scenes of the set-up (the menu, both names, the limit, the handicap count), which a game
// between two machines takes from its host.
bool SetUpScene(Scene scene);

// The table beside Scene: whose answer the game waits for now, and what kind of answer.
Answering WhoAnswers(const Game& game);

class Seat {
public:
    virtual ~Seat() = default;
    // Told at every poll of the game before anyone is asked, whoever answers: `asked` says
    // whether this seat answers it. A seat may end the run here (StopRun).
    virtual void Polled(bool asked) = 0;
    // The key it presses for `side` now, "" while it has none yet. It may wait up to `wait`
    // seconds of real time for a program's answer; `now` is the platform's time.
    virtual Key NextKey(Side side, double now, double wait) = 0;

    // The reading of `mover`'s clock where it does not run here (a player at another machine
    // measures their own), or stands still (the link to them is broken): the game's clock
    // takes it in place of this machine's stopwatch. None while the stopwatch holds.
    virtual std::optional<double> ClockReading(Side /*mover*/) { return std::nullopt; }
    // The game stands still, whoever is asked (the link to the other machine is broken): this
    // seat is asked in place of whoever answers, and gives no key while it holds.
    virtual bool Holds() const { return false; }
    // Answers every scene for now, this machine's too: a game played through again to where
    // it stood, or the side of a player who left resigning.
    virtual bool AnswersAll() const { return false; }
    // The person here plays alone against this seat: either key set steers their cursor (a
    // laptop has no keypad).
    virtual bool LendsKeys() const { return false; }
};

// A game between two machines: the set-up (the menu, both names, the limit, the handicap
// count) is the host person's on both screens, each machine's save question, its way back to
// the menu and its replays are its own person's.
struct Hosting {
    bool linked = false;
    Seat* host = nullptr;  // who types the set-up here: null at the host itself
};

// One who may take a key at the poll before the procedures see it, as the speech takes the
// keys that ask what stands (the clocks, a row): a key taken is no key to the game.
class KeyTaker {
public:
    virtual ~KeyTaker() = default;
    virtual bool Takes(const Key& key) = 0;
};

// The seat that answers now, null for the person at this keyboard.
Seat* AnsweringSeat(const Game& game);

// The clock reading of `mover` some seat gives in place of the stopwatch (Seat::ClockReading).
std::optional<double> SeatsClockReading(const Game& game, Side mover);

// The game's one key poll: every seat is told of it, then the seat that answers presses its
// key, or the keyboard gives what was typed; a key the game's key taker takes is none. The
// observers are told each key the game takes.
Key PollKey(Game& game, Platform& platform);

}  // namespace kalmiro
