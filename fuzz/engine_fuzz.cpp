// Any bytes as what the engines of a game of two engines answer. No program is started: each
// side's engine is a stand-in that answers every command with the input's next reply (replies
// end at a byte 0x01; an "@" in one is the number of the command it answers), and stops once
// they are used up. The game is played from the menu as a headless run plays it; whatever the
// engines say, it must neither crash nor hang (its keys are counted), and between any two keys
// the board must hold only codes a scene shows, the ko ban must be sound and the cursor on a
// cell. An engine that stopped cannot be started again once the replies are used up, so every
// game comes to its end: the menu's exit.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/player.h"
#include "headless/session.h"
#include "robust/invariants.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "engine_fuzz: %s\n", what.c_str());
    std::abort();
}

// The replies of both sides' engines, in the order they are asked for.
struct Replies {
    std::string_view rest;
    bool Empty() const { return rest.empty(); }
    std::string Next() {
        const auto end = rest.find('\x01');
        std::string reply(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return reply;
    }
};

class StandIn : public engine::Connection {
public:
    explicit StandIn(Replies& replies) : replies_(replies) {}
    std::string Start(const std::vector<std::string>&) override {
        if (replies_.Empty()) return "no more replies";
        running_ = true;
        ready_.clear();
        return "";
    }
    bool Running() const override { return running_; }
    bool Write(std::string_view command) override {
        if (!running_) return false;
        const std::string id(command.substr(0, command.find_first_not_of("0123456789")));
        for (const char c : replies_.Next()) {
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
    std::string ready_;
    bool running_ = false;
};

// Counts the polls the engines are asked for keys, and checks the game before each key they
// press.
class Watch : public KeySource {
public:
    Watch(KeySource& engines, const Game& game) : engines_(engines), game_(game) {}
    bool Active() override {
        if (++polls_ > kMostPolls) Fault("the game never ended (" + SceneName(game_.Scene) + ")");
        return engines_.Active();
    }
    Key NextKey(double now, double wait) override {
        Key key = engines_.NextKey(now, wait);
        if (key.empty()) return key;
        const std::string codes = robust::UnexpectedCodes(game_);
        if (!codes.empty()) Fault("in " + SceneName(game_.Scene) + " the board holds " + codes);
        const std::string ko = robust::KoProblems(game_);
        if (!ko.empty()) Fault("in " + SceneName(game_.Scene) + ": " + ko);
        if (!robust::CursorOnBoard(game_)) Fault("in " + SceneName(game_.Scene) + " the cursor left the board");
        return key;
    }

private:
    // A full board of moves, every key of them, the counting and the clocks' waits, many times.
    static constexpr long kMostPolls = 2'000'000;
    KeySource& engines_;
    const Game& game_;
    long polls_ = 0;
};

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    Replies replies{std::string_view(reinterpret_cast<const char*>(data), size)};
    HeadlessSession session("");
    engine::PlayerOptions options;
    options.commands = {std::vector<std::string>{"black"}, std::vector<std::string>{"white"}};
    options.timeOut = 1;
    options.stepSeconds = 0.001;
    options.timeLimit = "00:02:00";
    options.connect = [&](Side) { return std::make_unique<StandIn>(replies); };
    engine::EnginePlayer player(session.game, session.platform, options);
    if (!player.Start().empty()) return 0;  // an engine that does not speak GTP is refused
    Watch watch(player, session.game);
    session.platform.SetKeySource(&watch);
    const int code = session.Run();
    session.platform.SetKeySource(&player);
    if (code != 0) Fault("the run ended with status " + std::to_string(code));
    if (!session.exited) Fault("the game stopped in " + SceneName(session.game.Scene) + " instead of coming to its end");
    if (session.game.MoveCount < 0 || session.game.MoveCount >= static_cast<int>(session.game.MoveRecord.size()))
        Fault("MoveCount " + std::to_string(session.game.MoveCount) + " is outside the record");
    return 0;
}
