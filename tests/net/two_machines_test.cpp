// Two machines, one game: two headless runs in one test, each with its own script of its
// person's keys, joined by a link in memory. Both must end with the same record and the same
// screen as the same game played at one keyboard.

#include <gtest/gtest.h>

#include <filesystem>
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
};

// The host plays `hostSide`; the joining machine learns its side when it joins.
struct TwoMachines {
    TwoMachines(const std::string& hostScript, const std::string& joinScript, Side hostSide = kBlack)
        : host(hostScript), joiner(joinScript) {
        net::RemoteOptions h;
        h.hosting = true;
        h.side = Opponent(hostSide);
        h.code = "4711";
        h.dial = [this](double) { return port.Accept(); };
        h.log = &host.log;
        host.remote = std::make_unique<net::RemotePlayer>(host.session.game, host.session.platform, h);
        host.session.game.Seats[Opponent(hostSide)] = host.remote.get();
        host.hosting = {true, nullptr};
        host.session.game.Linked = &host.hosting;

        net::RemoteOptions j;
        j.hosting = false;
        j.code = "4711";
        j.dial = [this](double) { return port.Connect(); };
        j.log = &joiner.log;
        joiner.remote = std::make_unique<net::RemotePlayer>(joiner.session.game, joiner.session.platform, j);
    }
    // Runs both to their ends.
    void Play() {
        std::thread hostRun([&] { host.exit = host.session.Run(); });
        std::string error;
        std::thread joinRun([&] {
            error = joiner.remote->JoinFirst(10);
            if (!error.empty()) return;
            joiner.session.game.Seats[joiner.remote->RemoteSide()] = joiner.remote.get();
            joiner.hosting = {true, joiner.remote.get()};
            joiner.session.game.Linked = &joiner.hosting;
            joiner.exit = joiner.session.Run();
        });
        joinRun.join();
        hostRun.join();
        ASSERT_EQ(error, "");
    }
    MemoryPort port;
    Machine host, joiner;
};

// A game with captures, a ko and its ban, a refused retake, a take-back by each side,
// overtime, the end-of-game question, the counting and both saves.
const std::vector<std::string> kSetUp = {"keys 1", "line \"KIM\"", "line \"LEE\"", "line \"0:00:20\""};
// Each turn's keys, Black first, in play order; "" for a turn the other player's take-back
// takes back.
const std::vector<std::pair<Side, std::string>> kTurns = {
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
    {kBlack, "wait 21\nkeys S SPACE"},
    {kWhite, "wait 5\nkeys KP2 SPACE"},
    {kBlack, "keys ESC N"},
    {kWhite, "keys N"},
    {kBlack, "keys W W SPACE ESC"},
    {kWhite, "keys KP4 SPACE ESC"},
};

std::string Script(std::optional<Side> only, const std::string& save) {
    std::string text;
    if (!only || *only == kBlack)
        for (const auto& line : kSetUp) text += line + "\n";
    for (const auto& [side, keys] : kTurns)
        if (!only || *only == side) text += keys + "\n";
    text += "shot " + save + ".png\nstate " + save + ".json\nkeys Y\nline \"" + save + ".gib\"\nkeys X\n";
    if (!only || *only == kBlack) text += "keys 4\n";
    return text;
}

std::string Read(const std::filesystem::path& file) { return ReadFile(file); }

class TwoMachinesTest : public InTempFolder {};

TEST_F(TwoMachinesTest, OneGameOnTwoScreensEndsAsAtOneKeyboard) {
    Play(Script(std::nullopt, "one"));
    TwoMachines game(Script(kBlack, "host"), Script(kWhite, "join"));
    game.Play();
    EXPECT_EQ(game.host.exit, 0) << game.host.log.str();
    EXPECT_EQ(game.joiner.exit, 0) << game.joiner.log.str();
    if (getenv("TRACE")) std::cerr << game.host.log.str() << "---\n" << game.joiner.log.str();
    const std::string one = Read("one.gib");
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(Read("host.gib") == one);
    EXPECT_TRUE(Read("join.gib") == one);
    EXPECT_TRUE(Read("host.png") == Read("one.png"));
    EXPECT_TRUE(Read("join.png") == Read("one.png"));
}

}  // namespace
}  // namespace kalmiro::test
