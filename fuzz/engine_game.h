#pragma once
// A game of two engines played from the menu as a headless run plays it, with no program
// started: each side's engine is a stand-in that answers every command it is sent with the
// next reply it is given (an "@" in one is the number of the command it answers), and stops
// once there are none. Whatever the engines say, the game must neither crash nor hang (its
// keys are counted), and between any two keys the board must hold only codes a scene shows,
// the ko ban must be sound and the cursor on a cell. An engine that stopped cannot be started
// again once the replies are used up, so every game comes to its end: the menu's exit.
//
// The engine fuzzer gives the replies in the order they are asked for, from its bytes; the
// maker of its seeds gives them by the command asked, from a plan, and keeps them in that
// order, so that a seed follows the commands the player really sends.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/player.h"
#include "headless/session.h"
#include "robust/invariants.h"

namespace kalmiro {

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "engine_fuzz: %s\n", what.c_str());
    std::abort();
}

// What both sides' engines answer.
class Replies {
public:
    virtual ~Replies() = default;
    virtual bool Empty() const = 0;
    // The reply of `side`'s engine to `command` (its words, without its number); "" once the
    // replies are used up.
    virtual std::string Next(Side side, std::string_view command) = 0;
};

// Replies in the order they are asked for, whoever asks and whatever: each ends at a byte 0x01.
class RepliesInOrder : public Replies {
public:
    explicit RepliesInOrder(std::string_view bytes) : rest_(bytes) {}
    bool Empty() const override { return rest_.empty(); }
    std::string Next(Side, std::string_view) override {
        const auto end = rest_.find('\x01');
        std::string reply(rest_.substr(0, end));
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        return reply;
    }

private:
    std::string_view rest_;
};

class StandIn : public engine::Connection {
public:
    StandIn(Replies& replies, Side side) : replies_(replies), side_(side) {}
    std::string Start(const std::vector<std::string>&) override {
        if (replies_.Empty()) return "no more replies";
        running_ = true;
        ready_.clear();
        return "";
    }
    bool Running() const override { return running_; }
    bool Write(std::string_view command) override {
        if (!running_) return false;
        const auto words = command.find_first_not_of("0123456789");
        const std::string id(command.substr(0, words));
        std::string_view asked = command.substr(std::min(command.size(), words + 1));
        if (asked.ends_with('\n')) asked.remove_suffix(1);
        for (const char c : replies_.Next(side_, asked)) {
            if (c == '@') ready_ += id;
            else ready_ += c;
        }
        return true;
    }
    // What there is, in two reads where there is more than a little; once nothing is left to
    // say, the engine has stopped.
    ChildProcess::Read ReadSome(std::string& into, double) override {
        if (!running_ || ready_.empty()) {
            running_ = false;
            return ChildProcess::Read::Ended;
        }
        const std::size_t n = ready_.size() > 8 ? ready_.size() / 2 : ready_.size();
        into.append(ready_, 0, n);
        ready_.erase(0, n);
        return ChildProcess::Read::Data;
    }
    void Stop() override {
        running_ = false;
        ready_.clear();
    }

private:
    Replies& replies_;
    const Side side_;
    std::string ready_;
    bool running_ = false;
};

// The stones the record holds as it stands, its removals aside.
inline int StonesPlaced(const Game& game) {
    int stones = 0;
    for (int i = 1; i <= game.MoveCount && i < static_cast<int>(game.MoveRecord.size()); ++i)
        if (game.MoveRecord[i] - static_cast<float>(static_cast<int>(game.MoveRecord[i])) > 0.05f) ++stones;
    return stones;
}

// Counts the polls the engines are asked for keys, checks the game before each key they
// press, and keeps the most stones the game held in play.
class Watch : public Seat {
public:
    Watch(Seat& engines, const Game& game) : engines_(engines), game_(game) {}
    void Polled(bool asked) override {
        if (++polls_ > kMostPolls) Fault("the game never ended (" + SceneName(game_.Scene) + ")");
        engines_.Polled(asked);
    }
    Key NextKey(Side side, double now, double wait) override {
        Key key = engines_.NextKey(side, now, wait);
        if (key.empty()) return key;
        const std::string codes = robust::UnexpectedCodes(game_);
        if (!codes.empty()) Fault("in " + SceneName(game_.Scene) + " the board holds " + codes);
        const std::string ko = robust::KoProblems(game_);
        if (!ko.empty()) Fault("in " + SceneName(game_.Scene) + ": " + ko);
        if (!robust::CursorOnBoard(game_)) Fault("in " + SceneName(game_.Scene) + " the cursor left the board");
        // The counting's claims go in the record too; stones are placed in the turns alone.
        if (game_.MoveCount != counted_ && (game_.Scene == Scene::BlackTurn || game_.Scene == Scene::WhiteTurn)) {
            counted_ = game_.MoveCount;
            mostStones_ = std::max(mostStones_, StonesPlaced(game_));
        }
        return key;
    }
    int MostStones() const { return mostStones_; }

private:
    // A full board of moves, every key of them, the counting and the clocks' waits, many times.
    static constexpr long kMostPolls = 2'000'000;
    Seat& engines_;
    const Game& game_;
    long polls_ = 0;
    int counted_ = 0;
    int mostStones_ = 0;
};

// Plays the game of two engines that say `replies` to its end; the most stones it held in play.
inline int PlayEngines(Replies& replies) {
    HeadlessSession session("");
    engine::PlayerOptions options;
    options.commands = {std::vector<std::string>{"black"}, std::vector<std::string>{"white"}};
    options.timeOut = 1;
    options.stepSeconds = 0.001;
    options.timeLimit = "00:02:00";
    options.connect = [&](Side side) { return std::make_unique<StandIn>(replies, side); };
    engine::EnginePlayer player(session.game, session.platform, options);
    if (!player.Start().empty()) return 0;  // an engine that does not speak GTP is refused
    Watch watch(player, session.game);
    session.game.Seats = {&watch, &watch};
    const int code = session.Run();
    session.game.Seats = {&player, &player};
    if (code != 0) Fault("the run ended with status " + std::to_string(code));
    if (!session.exited) Fault("the game stopped in " + SceneName(session.game.Scene) + " instead of coming to its end");
    if (session.game.MoveCount < 0 || session.game.MoveCount >= static_cast<int>(session.game.MoveRecord.size()))
        Fault("MoveCount " + std::to_string(session.game.MoveCount) + " is outside the record");
    return watch.MostStones();
}

}  // namespace kalmiro
