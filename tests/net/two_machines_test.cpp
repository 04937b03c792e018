// Two machines, one game: two headless runs in one test, each with its own script of its
// person's keys, joined by a link in memory. Both must end with the same record and the same
// screen as the same game played at one keyboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "board/board.h"
#include "headless/session.h"
#include "net/remote.h"
#include "record/progress.h"
#include "speech/narration.h"
#include "platform/files.h"
#include "support/files.h"
#include "support/support.h"
#include "two_machines_game.h"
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
    TwoMachines(const std::string& hostScript, std::vector<std::string> joinScripts, Side hostSide = kBlack,
                long cutAfter = -1)
        : port(cutAfter), host(hostScript), joinScripts_(std::move(joinScripts)) {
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
    // The host keeps the game so far as its record, as the program does.
    GameKeeper hostRecord{host.session.game, host.session.platform, "kalmiro-hosted.gib", GameKeeper::Keeps::Record};

private:
    std::vector<std::string> joinScripts_;
};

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
    // The record the host kept as play went is the one it saved.
    EXPECT_TRUE(Read("kalmiro-hosted.gib") == one);
    // Neither machine refused anything of the other's: the set-up's GTP words included.
    EXPECT_EQ(game.Logs().find("refused"), std::string::npos) << game.Logs();
}

TEST_F(TwoMachinesTest, OneGameOnTwoScreensEndsAsAtOneKeyboard) {
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")});
    game.Play();
    ASSERT_EQ(game.joiners[0]->joinError, "");
    EXPECT_EQ(game.joiners[0]->exit, 0) << game.Logs();
    ExpectAsAtOneKeyboard(game);
}

// The host may play White: the set-up is still the host's, and the game the same.
TEST_F(TwoMachinesTest, TheHostMayPlayWhite) {
    std::string host = Script(kWhite, "host");
    for (auto it = kSetUp.rbegin(); it != kSetUp.rend(); ++it) host = *it + "\n" + host;
    std::string join = Script(kBlack, "join");
    join = join.substr(join.find(kTurns[0].second));
    // The menu's "4" is the host's, at the end.
    join = join.substr(0, join.rfind("keys 4\n"));
    host += "keys 4\n";
    TwoMachines game(host, {join}, kWhite);
    game.Play();
    ASSERT_EQ(game.joiners[0]->joinError, "");
    ExpectAsAtOneKeyboard(game);
}

// White's overtime runs out at White's machine: the loss is decided there, and the host, told
// every second, decides it at the same reading.
TEST_F(TwoMachinesTest, ALossOnTimeIsDecidedWhereTheClockRuns) {
    const std::string host = Script(kBlack, "host", 0, 1) + "keys Y\nline \"host.gib\"\nkeys X\nkeys 4\n";
    TwoMachines game(host, {"wait 21.5\nwait 60.5\nkeys Y\nline \"join.gib\"\nkeys X\n"});
    game.Play();
    EXPECT_EQ(game.host.exit, 0) << game.Logs();
    const std::string record = Read("host.gib");
    EXPECT_NE(record.find(",WT,"), std::string::npos) << record.substr(0, 80);
    EXPECT_TRUE(Read("join.gib") == record) << game.Logs();
}

// A handicap game: the count is the host's, the stones stand on both boards, White moves first,
// and the host's set_free_handicap agrees with the joining machine's own stones.
TEST_F(TwoMachinesTest, AHandicapGameIsOneGameToo) {
    const std::string setUp = "keys 2\nline \"KIM\"\nline \"LEE\"\nline \"0:10:00\"\nline \"4\"\n";
    const std::vector<std::pair<Side, std::string>> turns = {
        {kWhite, "keys KP6 SPACE"}, {kBlack, "keys Z SPACE"}, {kWhite, "keys KP2 KP2 SPACE"},
        {kBlack, "keys C"},         {kWhite, "keys KP4 SPACE"}, {kBlack, "keys ESC Y"}};
    auto script = [&](std::optional<Side> only, const std::string& save) {
        std::string text = !only || *only == kBlack ? setUp : "";
        for (const auto& [side, keys] : turns)
            if (!only || *only == side) text += keys + "\n";
        text += "shot " + save + ".ppm\nkeys Y\nline \"" + save + ".gib\"\nkeys X\n";
        return text + (!only || *only == kBlack ? "keys 4\n" : "");
    };
    Play(script(std::nullopt, "one"));
    TwoMachines game(script(kBlack, "host"), {script(kWhite, "join")});
    game.Play();
    const std::string one = Read("one.gib");
    EXPECT_NE(one.find(",WB,"), std::string::npos) << one.substr(0, 80);
    EXPECT_TRUE(Read("host.gib") == one) << game.Logs();
    EXPECT_TRUE(Read("join.gib") == one) << game.Logs();
    EXPECT_TRUE(Read("host.ppm") == Read("one.ppm"));
    EXPECT_TRUE(Read("join.ppm") == Read("one.ppm"));
    EXPECT_EQ(game.Logs().find("refused"), std::string::npos) << game.Logs();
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

// The record the host keeps as play goes, taken as it stands mid-game (a game both machines
// left there is not lost): it loads through menu 3 and replays the game so far.
TEST_F(TwoMachinesTest, TheRecordKeptAsPlayGoesReplaysTheGameSoFar) {
    struct MidGame : Observer {
        void Told(const Event& event) override {
            const auto* entered = std::get_if<told::SceneEntered>(&event);
            // White's turn after Black's ko capture: the keeper, told before, has written it.
            if (entered && entered->scene == Scene::WhiteTurn && ++whiteTurns == 5)
                std::filesystem::copy_file("kalmiro-hosted.gib", "mid-game.gib");
        }
        int whiteTurns = 0;
    } midGame;
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")});
    game.host.session.game.Observers.Add(midGame);
    game.Play();
    game.host.session.game.Observers.Remove(midGame);
    const std::string kept = Read("mid-game.gib");
    ASSERT_FALSE(kept.empty());
    // Half of it replayed: the record loaded, its first five entries shown.
    std::string replay = "keys 3\nline \"mid-game.gib\"\n";
    for (int i = 0; i < 5; ++i) replay += "keys SPACE\n";
    auto replayed = Play(replay);
    EXPECT_EQ(replayed->game.FailureReason, "") << kept.substr(0, 120);
    EXPECT_GT(replayed->game.ReplayIndex, 5);
    EXPECT_EQ(SceneName(replayed->game.Scene), "LoadAndReplay");
}

// The link cut mid-game, with what was on its way lost: both machines find it broken, the game
// stands still, the joining machine links again by itself, each sends the acts the other
// missed, and the game ends as at one keyboard, the row that said so given back.
TEST_F(TwoMachinesTest, ALinkCutMidGameIsJoinedAgainAndNothingIsLost) {
    for (long cut : {20L, 50L}) {
        SCOPED_TRACE(cut);
        TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")}, kBlack, cut);
        game.Play();
        EXPECT_EQ(game.joiners[0]->exit, 0) << game.Logs();
        const std::string host = game.host.log.str();
        EXPECT_NE(host.find("is broken"), std::string::npos) << game.Logs();
        EXPECT_NE(host.find("joined", host.find("is broken")), std::string::npos) << game.Logs();
        ExpectAsAtOneKeyboard(game);
    }
}

// Cut while Black's clock runs (Black waits into overtime): both clocks stand while the link is
// down, so Black reaches no overtime here; the two machines still end with one game.
TEST_F(TwoMachinesTest, ALinkCutWhileAClockRunsStopsItOnBothMachines) {
    TwoMachines game(Script(kBlack, "host"), {Script(kWhite, "join")}, kBlack, 75);
    game.Play();
    EXPECT_EQ(game.joiners[0]->exit, 0) << game.Logs();
    EXPECT_NE(game.host.log.str().find("is broken"), std::string::npos) << game.Logs();
    EXPECT_FALSE(Read("host.gib").empty());
    EXPECT_TRUE(Read("host.gib") == Read("join.gib")) << game.Logs();
    EXPECT_TRUE(Read("host.ppm") == Read("join.ppm"));
}

// The close button at the joining machine, answered "Y": the host is told that White left,
// and the game ends there as White's resignation.
TEST_F(TwoMachinesTest, APlayerWhoLeavesAtTheCloseButtonResigns) {
    const std::string host = Script(kBlack, "host", 0, 1) + "keys Y\nline \"host.gib\"\nkeys X\nkeys 4\n";
    TwoMachines game(host, {"close\nkeys Y\n"});
    game.Play();
    EXPECT_NE(game.host.log.str().find("White left the game"), std::string::npos) << game.Logs();
    EXPECT_EQ(game.host.exit, 0);
    const std::string record = Read("host.gib");
    EXPECT_NE(record.find(",BB,"), std::string::npos) << record.substr(0, 80);
}

}  // namespace
}  // namespace kalmiro::test

namespace kalmiro::test {
namespace {

// While the game waits for the other machine, row 1 says why, over whatever stood there; once
// the link stands again the row is as it was, to the pixel.
TEST(RemotePlayerRow, SaysWhyTheGameWaitsAndGivesTheRowBack) {
    HeadlessSession session("");
    Game& game = session.game;
    Platform& platform = session.platform;
    WriteAt(platform, 1, 1, "Put:[Space]   Cancel:[C]   Game-Over:[ESC]");
    const Image before = platform.CaptureImage(0, 0, Screen::kWidth - 1, 8);
    MemoryPort port;
    bool open = false;
    net::RemoteOptions options;
    options.side = kWhite;
    options.code = "4711";
    options.dial = [&](double) { return open ? port.Accept() : nullptr; };
    net::RemotePlayer white(game, platform, options);
    game.Seats[kWhite] = &white;
    game.Scene = Scene::BlackTurn;
    // A player who listens hears what the row shows.
    std::vector<std::string> said;
    Narration narration(game, [&said](const std::string& text, bool) {
        said.push_back(text);
        return true;
    });
    game.Observers.Add(narration);

    white.Polled(false);
    EXPECT_EQ(TextRow(platform.screen(), 1).substr(0, 36), "Waiting for White to join: code 4711");
    EXPECT_TRUE(white.Holds());

    // The joining machine comes with the code: the row is given back.
    std::unique_ptr<net::Wire> joiner = port.Connect();
    joiner->Send(net::JoinLine("4711", 0));
    open = true;
    white.Polled(false);
    white.Polled(false);
    EXPECT_FALSE(white.Holds());
    EXPECT_TRUE(platform.CaptureImage(0, 0, Screen::kWidth - 1, 8) == before);

    // The link breaks: the game stands still and says so, both clocks held.
    joiner->Close();
    white.Polled(false);
    EXPECT_EQ(TextRow(platform.screen(), 1).substr(0, 29), "Link to White broken: waiting");
    EXPECT_TRUE(white.Holds());
    EXPECT_EQ(white.ClockReading(kBlack), game.PlayerClock[kBlack].Seconds());

    // Joined again: what was typed here meanwhile is not played, and the row is given back.
    platform.PressKey("W");
    platform.PressKey(" ");
    std::unique_ptr<net::Wire> again = port.Connect();
    again->Send(net::JoinLine("4711", 1));
    white.Polled(false);
    white.Polled(false);
    EXPECT_FALSE(white.Holds());
    EXPECT_FALSE(platform.KeysTypedAhead());
    EXPECT_TRUE(platform.CaptureImage(0, 0, Screen::kWidth - 1, 8) == before);
    game.Observers.Remove(narration);
    EXPECT_EQ(said, (std::vector<std::string>{"Waiting for White to join", "White joined",
                                              "The link to White is broken: the game waits", "White joined"}));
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
