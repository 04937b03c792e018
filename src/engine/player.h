#pragma once
// A side played by a Go engine that speaks GTP. The engine never touches the game: it presses
// the keys its player would, at a pace a person can follow, whenever the game waits for that
// player's key. So the turn loop, the clocks, the captures, the ko ban, the take-back and the
// record treat its moves exactly as a person's.

#include <array>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gtp.h"
#include "game/game.h"
#include "game/seat.h"
#include "platform/platform.h"

namespace kalmiro::engine {

struct PlayerOptions {
    // The program and its arguments for each side; empty for a person.
    std::array<std::vector<std::string>, 2> commands;
    double timeOut = 30;               // seconds any one answer may take
    double stepSeconds = 0.05;         // between two keys
    std::string saveFile;              // where a game of two engines is saved; "" for nowhere
    std::string timeLimit = "01:00:00";  // of a game of two engines
    std::ostream* log = nullptr;       // notes go here too (the program's standard error)
    // Where a side's engine connects to over TCP instead of being started (its command is then
    // only its name in the notes).
    std::array<std::optional<net::Endpoint>, 2> listen;
    // How each side's engine is reached; when null, as `listen` says, else a program started
    // with its command.
    std::function<std::unique_ptr<Connection>(Side)> connect;
};

// One point in each region `claimant` may claim as its houses: the regions its living stones
// bound, holding no stone of the opponent but those in `dead` and no house already counted. A
// region its own dead stones help to bound is the opponent's, with them.
std::vector<int> HousesToClaim(const Game& game, Side claimant, const std::vector<int>& dead);

// One object in each engine's seat: in a game of two engines it sits in both. Once the run is
// to end (platform/process.h), the game ends at the engines' next key or answer awaited, as a
// closed window ends it, and the engines with it.
class EnginePlayer : public kalmiro::Seat, public Observer {
public:
    EnginePlayer(Game& game, Platform& platform, PlayerOptions options);
    ~EnginePlayer() override;

    // Starts the engines; "" or why one could not be started.
    std::string Start();

    void Polled(bool asked) override;
    void Told(const Event& event) override;
    Key NextKey(Side side, double now, double wait) override;

    // The notes given so far, one line each.
    const std::vector<std::string>& Notes() const { return notes_; }
    // A game of two engines that was to be saved came to its end unsaved.
    bool SaveMissed() const { return unsaved_ > 0; }

private:
    struct Seat {
        std::unique_ptr<GtpEngine> engine;
        std::string name;                            // as typed into the set-up
        std::vector<std::pair<Side, int>> told;      // the stones the engine knows of, in order
        int undoable = 0;                            // how many of them `undo` can take back
        int restarts = 0;
        bool restartedNow = false;  // in this decision: one restart a turn
        bool resigned = false;
        bool broken = false;  // gave up following this game
        std::string toldLimit;  // the time limit the engine was told, "" for none yet
        bool canadian = false;  // it lists kgs-time_settings, which names the overtime's kind
    };

    enum class Kind { None, Menu, Setup, Turn, Question, Counting, SaveQuestion, SaveName, FileFailure, MenuReturn };
    struct Situation {
        Kind kind = Kind::None;
        Side side = kBlack;
        std::string token;  // changes whenever the game waits for a new decision
    };

    Situation Current() const;
    void Begin(const Situation& now, double time);
    void Continue(const Situation& now, double wait);
    void Press(std::vector<Key> keys);
    void Type(const std::string& text);

    // Engine side of one seat.
    // `why`: what the engine answered, when it was not ready.
    bool Prepare(Seat& seat, std::string* why = nullptr);
    bool Sync(Seat& seat);
    bool Reload(Seat& seat);
    bool Recover(Seat& seat);
    void GiveUp(Side side, const std::string& why);
    // A note on standard error (with `detail`) and on row 25 (`shown`, or the line itself).
    void Note(const std::string& line, const std::string& detail, const std::string& shown = "");
    void ShowPendingNote();
    void StartThinking(Side side);
    void TellTheClock(Seat& seat, Side side);
    void Answered(Side side, const Answer& answer);

    Game& game_;
    Platform& platform_;
    PlayerOptions options_;
    std::array<Seat, 2> seats_;

    std::vector<std::pair<Side, int>> placed_;  // the stones placed, in order, as told
    std::string token_ = "-";
    std::deque<Key> queue_;
    double due_ = 0;
    bool thinking_ = false;
    bool pressed_ = false;     // the keys of this decision have all been pressed
    int attempts_ = 0;         // of the engine's move in this turn
    std::vector<int> targets_;  // houses still to claim in this counting phase
    int gamesBegun_ = 0;
    bool inSetup_ = false;
    bool saveTried_ = false;
    bool saveFailed_ = false;
    int unsaved_ = 0;  // games of two engines that came to their end unsaved
    double questionSince_ = -1;  // real time the quit question came up, while it stands
    std::string pendingNote_;
    std::vector<std::string> notes_;
};

}  // namespace kalmiro::engine
