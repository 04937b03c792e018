// Two machines, one game: two headless runs in one test, each with its own script of its
// person's keys, joined by a link in memory. Both must end with the same record and the same
// screen as the same game played at one keyboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "headless/session.h"
#include "net/remote.h"
#include "platform/files.h"
#include "support/files.h"
#include "support/support.h"
#include "wires.h"

namespace kalmiro::test {
namespace {

struct Machine {
    explicit Machine(const std::string& script) : session(script) {}
    HeadlessSession session;
    std::unique_ptr<net::RemotePlayer> remote;
    Hosting hosting;
    std::ostringstream log;
    int exit = -1;
    std::string joinError;
};

constexpr const char* kCode = "4711";

// The host plays `hostSide`; a joining machine learns its side when it joins. Each joining
// script is a machine of its own, started when the one before has ended (a machine that died
// and was started again).
struct TwoMachines {
    TwoMachines(const std::string& hostScript, std::vector<std::string> joinScripts, Side hostSide = kBlack)
        : host(hostScript), joinScripts_(std::move(joinScripts)) {
        net::RemoteOptions h;
        h.hosting = true;
        h.side = Opponent(hostSide);
        h.code = kCode;
        h.dial = [this](double) { return port.Accept(); };
        h.log = &host.log;
        host.remote = std::make_unique<net::RemotePlayer>(host.session.game, host.session.platform, h);
        host.session.game.Seats[Opponent(hostSide)] = host.remote.get();
        host.hosting = {true, nullptr};
        host.session.game.Linked = &host.hosting;
    }
    void Join(Machine& joiner, const std::string& code = kCode) {
        net::RemoteOptions j;
        j.hosting = false;
        j.code = code;
        j.dial = [this](double) { return port.Connect(); };
        j.log = &joiner.log;
        joiner.remote = std::make_unique<net::RemotePlayer>(joiner.session.game, joiner.session.platform, j);
        joiner.joinError = joiner.remote->JoinFirst(10);
        if (!joiner.joinError.empty()) return;
        joiner.session.game.Seats[joiner.remote->RemoteSide()] = joiner.remote.get();
        joiner.hosting = {true, joiner.remote.get()};
        joiner.session.game.Linked = &joiner.hosting;
        if (beforeRun) beforeRun(joiner);
        joiner.exit = joiner.session.Run();
        // The machine is gone: so is its end of the link.
        joiner.remote.reset();
    }
    // Runs every machine to its end.
    void Play() {
        std::thread hostRun([&] { host.exit = host.session.Run(); });
        for (const std::string& script : joinScripts_) {
            joiners.push_back(std::make_unique<Machine>(script));
            std::thread joinRun([&] { Join(*joiners.back()); });
            joinRun.join();
        }
        hostRun.join();
    }
    std::string Logs() const {
        std::string text = "host:\n" + host.log.str();
        for (const auto& joiner : joiners) text += "joiner:\n" + joiner->log.str();
        return text;
    }
    MemoryPort port;
    Machine host;
    std::function<void(Machine&)> beforeRun;  // each joining machine's, before its game starts
    std::vector<std::unique_ptr<Machine>> joiners;

private:
    std::vector<std::string> joinScripts_;
};

// The game both machines play (game.txt): the set-up's script lines, and each turn's keys,
// Black first, in play order.
struct GameKeys {
    std::vector<std::string> setUp;
    std::vector<std::pair<Side, std::string>> turns;
};

const GameKeys& TheGame() {
    static const GameKeys game = [] {
        GameKeys read;
        std::istringstream in(ReadFile(KALMIRO_NET_GAME));
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line.starts_with("setup ")) {
                read.setUp.push_back(line.substr(6));
            } else if (line.starts_with("B ") || line.starts_with("W ")) {
                read.turns.emplace_back(line[0] == 'B' ? kBlack : kWhite, line.substr(2));
            } else if (line[0] == ' ' && !read.turns.empty()) {
                read.turns.back().second += "\n" + line.substr(line.find_first_not_of(' '));
            } else {
                ADD_FAILURE() << KALMIRO_NET_GAME << ": a line of no kind: " << line;
            }
        }
        if (read.setUp.empty() || read.turns.empty()) ADD_FAILURE() << KALMIRO_NET_GAME << ": no game";
        return read;
    }();
    return game;
}

// The game's keys for one machine (or both, at one keyboard), from turn `from` to turn `to`
// (indexes of the turns), with the save at the end of the last part.
std::string Script(std::optional<Side> only, const std::string& save, std::size_t from = 0,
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

class TwoMachinesTest : public InTempFolder {};

std::string Read(const std::filesystem::path& file) { return ReadFile(file); }

// Both machines end as the game at one keyboard: the record each saves, and the screen.
void ExpectAsAtOneKeyboard(const TwoMachines& game, const std::string& joinSave = "join") {
    Play(Script(std::nullopt, "one"));
    const std::string one = Read("one.gib");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(game.host.exit, 0) << game.Logs();
    EXPECT_TRUE(Read("host.gib") == one) << game.Logs();
    EXPECT_TRUE(Read(joinSave + ".gib") == one) << game.Logs();
    EXPECT_TRUE(Read("host.ppm") == Read("one.ppm"));
    EXPECT_TRUE(Read(joinSave + ".ppm") == Read("one.ppm"));
}

TEST_F(TwoMachinesTest, OneGameOnTwoScreensEndsAsAtOneKeyboard) {
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")});
    game.Play();
    ASSERT_EQ(game.joiners[0]->joinError, "");
    EXPECT_EQ(game.joiners[0]->exit, 0) << game.Logs();
    ExpectAsAtOneKeyboard(game);
}

// The joining machine dies in White's turn after the take-backs and is started again: it is
// played through the game to where it stood, and White plays on from there.
TEST_F(TwoMachinesTest, AMachineStartedAgainJoinsTheGameWhereItStood) {
    constexpr std::size_t kCut = 15;  // White's turn after Black's take-back
    ASSERT_EQ(TheGame().turns.at(kCut).first, kWhite);
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "lost", 0, kCut), Script(kWhite, "join", kCut)});
    game.Play();
    ASSERT_EQ(game.joiners.size(), 2u);
    EXPECT_EQ(game.joiners[1]->joinError, "");
    EXPECT_NE(game.host.log.str().find("is broken"), std::string::npos) << game.Logs();
    ExpectAsAtOneKeyboard(game);
}

// Another machine that comes to the host's port in White's turn, while the game has its
// player: the host tells it so and closes it, and the game goes on to its end.
struct SecondJoiner : Observer {
    explicit SecondJoiner(MemoryPort& port) : port(port) {}
    void Told(const Event& event) override {
        const auto* entered = std::get_if<told::SceneEntered>(&event);
        if (!entered || entered->scene != Scene::WhiteTurn || ++whiteTurns != 3) return;
        // The joining machine's game stands here, and with it White's side of the game: the
        // host waits in White's turn. Well within the silence that would break the link.
        auto wire = port.Connect();
        wire->Send(net::JoinLine(kCode, 0));
        std::string line;
        heard = wire->Receive(line, 3) == net::Wire::Status::Line ? line : "(nothing)";
        closed = wire->Receive(line, 1) == net::Wire::Status::Closed;
    }
    MemoryPort& port;
    int whiteTurns = 0;
    std::string heard;
    bool closed = false;
};

TEST_F(TwoMachinesTest, ASecondMachineIsToldTheGameHasItsPlayerAndClosed) {
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")});
    SecondJoiner second(game.port);
    game.beforeRun = [&](Machine& joiner) { joiner.session.game.Observers.Add(second); };
    game.Play();
    const auto told = net::ParseMessage(second.heard, nullptr);
    ASSERT_TRUE(told) << second.heard;
    EXPECT_EQ(told->kind, net::Message::Kind::Refusal) << second.heard;
    EXPECT_EQ(told->text, "the game has its player");
    EXPECT_TRUE(second.closed);
    EXPECT_NE(game.host.log.str().find("was closed: the game has its player"), std::string::npos) << game.Logs();
    EXPECT_EQ(game.host.log.str().find("is broken"), std::string::npos) << game.Logs();
    ExpectAsAtOneKeyboard(game);
}

}  // namespace
}  // namespace kalmiro::test
