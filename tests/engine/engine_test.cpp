// A side played by a GTP engine: GNU Go as the opponent of a scripted person and of itself, and
// fake engines that die, refuse, fall silent or talk nonsense. The engine only presses keys, so
// everything is checked where a person's game is: the board, the record, the file, the screen.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/gtp.h"
#include "engine/player.h"
#include "game/screen.h"
#include "record/entry.h"
#include "record/gibo.h"
#include "record/record_support.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro {
namespace {

using engine::EnginePlayer;
using engine::PlayerOptions;

const std::string kFake = std::string(KALMIRO_TEST_DATA) + "/../engine/fake_gtp.py";

// GNU Go as Debian installs it (in /usr/games, often not on a user's PATH), or "".
std::string FindGnuGo() {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/games";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/gnugo").c_str(), X_OK) == 0) return folder + "/gnugo";
    return "";
}

std::vector<std::string> Words(const std::string& line) { return *SplitCommandWords(line, nullptr); }

// A headless game with engines on the sides given a command; the rest are the script's keys.
struct EngineGame {
    // `adjust` sets what else the options hold.
    EngineGame(const std::string& script, const std::string& black, const std::string& white,
               const std::string& save = "", double timeOut = 30,
               const std::function<void(PlayerOptions&)>& adjust = nullptr)
        : session(std::make_unique<HeadlessSession>(script)) {
        PlayerOptions options;
        if (!black.empty()) options.commands[kBlack] = Words(black);
        if (!white.empty()) options.commands[kWhite] = Words(white);
        options.timeOut = timeOut;
        options.saveFile = save;
        options.log = &log;
        if (adjust) adjust(options);
        player = std::make_unique<EnginePlayer>(session->game, session->platform, options);
        started = player->Start();
    }
    ~EngineGame() { player.reset(); }

    // Plays on from `from` with more keys, until they are used up.
    void More(const std::string& keys, Procedure from) {
        session->platform.AppendScript(ParseScript(keys));
        try {
            RunFrom(from, session->game, session->platform);
        } catch (const StopRun&) {
        }
    }

    std::ostringstream log;
    std::unique_ptr<HeadlessSession> session;
    std::unique_ptr<EnginePlayer> player;
    std::string started;
};

// The set-up for a person as Black against an engine as White, which types its own name.
const std::string kPersonFirst = "keys 1\nline \"BLACK\"\nline \"01:00:00\"\n";

std::array<int, kPoints + 1> Stones(const std::array<std::int16_t, kPoints + 1>& board) {
    std::array<int, kPoints + 1> stones{};
    for (int p = 1; p <= kPoints; ++p)
        stones[p] = board[p] == code::kBlack || board[p] == code::kWhite ? board[p] : 0;
    return stones;
}

// A watching seat takes the chairs the engines sit in, and passes on to them.
void SitIn(Game& game, Seat& watch) {
    for (Side side : {kBlack, kWhite})
        if (game.Seats[side]) game.Seats[side] = &watch;
}

// Keeps the game as it stood whenever a new scene or move began, while the engines press keys.
class Trail : public Seat {
public:
    struct Moment {
        std::string scene;
        int moveCount;
        std::array<std::int16_t, kPoints + 1> board;
        std::array<int, 2> captured;
    };
    Trail(Seat& engines, const Game& game) : engines_(engines), game_(game) {}
    void Polled(bool asked) override {
        if (moments.empty() || moments.back().scene != SceneName(game_.Scene) || moments.back().moveCount != game_.MoveCount)
            moments.push_back({SceneName(game_.Scene), game_.MoveCount, game_.Board, game_.Captured});
        engines_.Polled(asked);
    }
    Key NextKey(Side side, double now, double wait) override { return engines_.NextKey(side, now, wait); }
    // The last time the game was in `scene`, or nothing.
    const Moment* Last(const std::string& scene, std::size_t before = std::string::npos) const {
        for (std::size_t i = std::min(before, moments.size()); i-- > 0;)
            if (moments[i].scene == scene) return &moments[i];
        return nullptr;
    }
    std::vector<Moment> moments;

private:
    Seat& engines_;
    const Game& game_;
};

// The stones the screen shows, read cell by cell: a replay draws them without keeping codes.
std::array<int, kPoints + 1> StonesOnScreen(const Game& game, const Screen& screen) {
    std::array<int, kPoints + 1> stones{};
    for (int p = 1; p <= kPoints; ++p) {
        const Image cell = test::CellPicture(screen, CellOrigin(p));
        Image underCursor = cell;  // the same cell were the cursor on it
        for (std::size_t i = 0; i < cell.pixels.size(); ++i) underCursor.pixels[i] ^= game.CursorImage.pixels[i];
        for (Side side : {kBlack, kWhite})
            if (cell.pixels == StoneImage(game, side).pixels || underCursor.pixels == StoneImage(game, side).pixels)
                stones[p] = code::StoneOf(side);
    }
    return stones;
}

class FakeEngines : public test::InTempFolder {};

// Each engine that cannot go on ends its side's game by resignation with a note, and the game
// is still there to be saved, every move in it.
TEST_F(FakeEngines, AnEngineThatCannotGoOnResignsWithANoteAndTheGameIsKept) {
    struct Case {
        const char* mode;
        const char* note;
        std::vector<float> record;
    };
    const std::vector<float> afterOne{181.1f, kEndMarker};
    for (const Case& c : {Case{"die 2", "WHITE engine resigns: it stopped", {181.1f, 1.2f, 2.1f, kEndMarker}},
                          Case{"refuse", "WHITE engine resigns: it cannot follow", afterOne},
                          Case{"silent", "WHITE engine resigns: no answer in time", afterOne},
                          Case{"nonsense", "WHITE engine resigns: nonsense answer", afterOne}}) {
        SCOPED_TRACE(c.mode);
        // Black plays in the centre and next to White's first stone; the rest of the keys are
        // read wherever the game then is: the resignation question, the save.
        EngineGame run(kPersonFirst + "keys SPACE\nkeys S SPACE\nkeys N\nkeys Y\nline \"kept.gib\"\n", "",
                       kFake + " " + c.mode, "", 2);
        ASSERT_EQ(run.started, "");
        run.session->Run();
        const Game& game = run.session->game;
        EXPECT_EQ(SceneName(game.Scene), "MenuReturn");
        EXPECT_EQ(game.ResultCode, "BB");
        EXPECT_EQ(run.player->Notes(), std::vector<std::string>{c.note});
        // Black, a person, is asked first: the note says to answer N, so that White resigns.
        EXPECT_EQ(test::TextRow(run.session->platform.screen(), 25), test::Row("WHITE engine resigns: BLACK, answer N"));
        EXPECT_NE(run.log.str().find(std::string("kalmiro: ") + c.note), std::string::npos) << run.log.str();
        EXPECT_NE(run.log.str().find("; BLACK answers N to the question, then WHITE resigns)"), std::string::npos)
            << run.log.str();
        const auto saved = ReadGibo(test::ReadFile("kept.gib"), nullptr);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Name[kWhite].substr(0, 4), "Fake");
        EXPECT_EQ(saved->ResultCode, "BB");
        EXPECT_EQ(std::vector<float>(saved->Entries.begin(), saved->Entries.begin() + c.record.size()), c.record);
    }
}

// An engine that will not take the moves one by one is given the position as a record of
// set-up stones every turn, and plays on.
TEST_F(FakeEngines, AnEngineThatRefusesTheMovesIsGivenThePosition) {
    EngineGame run(kPersonFirst + "keys SPACE\nkeys S SPACE\nkeys S SPACE\n", "", kFake + " position", "", 2);
    ASSERT_EQ(run.started, "");
    run.session->Run();
    const Game& game = run.session->game;
    EXPECT_EQ(SceneName(game.Scene), "BlackTurn");
    // It played the first free points each time, knowing the stones already there: 1, then
    // past Black's stone on 2, 3 (Black moved the cursor right each time).
    EXPECT_EQ(std::vector<float>(game.MoveRecord.begin() + 1, game.MoveRecord.begin() + 1 + game.MoveCount),
              (std::vector<float>{181.1f, 1.2f, 2.1f, 3.2f, 4.1f, 5.2f}));
    EXPECT_TRUE(run.player->Notes().empty()) << run.log.str();
}

// A GTP engine at the other end of a TCP link, in a thread: it connects to `port` (again and
// again until the game listens), answers every command as fake_gtp.py's "plays" does, its
// answers ended by CR LF, and drops its first link without a word at its second genmove; then
// it connects again and plays on. What it was asked on each link is kept.
class LinkedEngine {
public:
    explicit LinkedEngine(int port) : thread_([this, port] { Run(port); }) {}
    ~LinkedEngine() { Join(); }
    // Until its last link has ended: what it was asked is read after this.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    std::array<std::vector<std::string>, 2> asked;

private:
    void Run(int port) {
        for (std::size_t link = 0; link < asked.size(); ++link) {
            std::unique_ptr<net::LineLink> peer;
            for (int i = 0; i < 500 && !peer; ++i) {
                peer = net::LineLink::Connect({"127.0.0.1", std::to_string(port)}, 5, nullptr);
                if (!peer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            int genmoves = 0;
            for (std::string line; peer && peer->Receive(line, 10) == net::LineLink::Status::Line;) {
                asked[link].push_back(line);
                std::istringstream words(line);
                std::string id, command, colour, vertex;
                words >> id >> command >> colour >> vertex;
                std::string answer;
                if (command == "name") answer = "Linked";
                if (command == "clear_board") stones_.clear();
                if (command == "play") stones_.insert(engine::PointOfVertex(vertex));
                if (command == "genmove") {
                    if (link == 0 && ++genmoves == 2) break;
                    int p = 1;
                    while (stones_.count(p)) ++p;
                    stones_.insert(p);
                    answer = VertexName(p);
                }
                if (!peer->Send("=" + id + " " + answer + "\r\n\r")) break;
                if (command == "quit") break;
            }
        }
    }
    std::set<int> stones_;
    std::thread thread_;
};

// An engine that connects over TCP plays as one started by its command: the port is said, its
// name and moves come over the link, and when the link drops the game listens again and brings
// the engine that connects anew up to date (the moves again), and it plays on.
TEST_F(FakeEngines, AnEngineConnectedOverTcpPlaysAndIsWaitedForAgainWhenItsLinkDrops) {
    std::string error;
    int port = 0;
    if (auto probe = net::Listener::Open({"127.0.0.1", "0"}, &error)) port = probe->Port();
    ASSERT_GT(port, 0) << error;
    const std::string where = "127.0.0.1:" + std::to_string(port);
    LinkedEngine white(port);
    {
        EngineGame run(kPersonFirst + "keys SPACE\nkeys S SPACE\nkeys S SPACE\n", "", "listen:" + where, "", 5,
                       [&](PlayerOptions& options) { options.listen[kWhite] = net::Endpoint{"127.0.0.1", std::to_string(port)}; });
        ASSERT_EQ(run.started, "");
        run.session->Run();
        const Game& game = run.session->game;
        EXPECT_EQ(SceneName(game.Scene), "BlackTurn");
        EXPECT_EQ(game.Name[kWhite], "Linke");
        EXPECT_EQ(std::vector<float>(game.MoveRecord.begin() + 1, game.MoveRecord.begin() + 1 + game.MoveCount),
                  (std::vector<float>{181.1f, 1.2f, 2.1f, 3.2f, 4.1f, 5.2f}));
        EXPECT_EQ(run.log.str().substr(0, run.log.str().find('\n') + 1),
                  "kalmiro: White's engine may connect to " + where + "\n");
    }
    // The engine asked on the new link knew every stone before its move.
    white.Join();
    const auto& again = white.asked[1];
    std::vector<std::string> commands;
    for (const std::string& line : again) commands.push_back(line.substr(line.find(' ') + 1));
    const auto genmove = std::find(commands.begin(), commands.end(), "genmove white");
    ASSERT_NE(genmove, commands.end()) << ::testing::PrintToString(commands);
    for (const char* stone : {"play black K10", "play white A19", "play black B19"})
        EXPECT_NE(std::find(commands.begin(), genmove, stone), genmove) << stone;
    EXPECT_EQ(commands.back(), "quit");
}

// The lines of a fake engine's log.
std::vector<std::string> LogLines(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream text(test::ReadFile(name));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}
// The programs the fake engines started of their own, by their "start PID" lines.
std::vector<pid_t> Started(const std::vector<std::string>& lines) {
    std::vector<pid_t> pids;
    for (const auto& line : lines)
        if (line.rfind("start ", 0) == 0) pids.push_back(static_cast<pid_t>(std::stol(line.substr(6))));
    return pids;
}

// A broken engine costs its turn one time-out and one restart: started twice in all, asked for
// its move twice, then its side resigns.
TEST_F(FakeEngines, ABrokenEngineIsRestartedOnceInATurnThenResigns) {
    for (const char* mode : {"silent", "nonsense"}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove("engine.log");
        EngineGame run(kPersonFirst + "keys SPACE\n", "", kFake + " " + mode + " 0 engine.log", "", 1);
        ASSERT_EQ(run.started, "");
        run.session->Run();
        EXPECT_EQ(SceneName(run.session->game.Scene), "EndOfGameDialogue");
        ASSERT_EQ(run.player->Notes().size(), 1u);
        EXPECT_NE(run.player->Notes()[0].find("WHITE engine resigns"), std::string::npos);
        const auto lines = LogLines("engine.log");
        EXPECT_EQ(Count(lines, "start"), 2) << test::ReadFile("engine.log");
        EXPECT_EQ(Count(lines, "genmove"), 2) << test::ReadFile("engine.log");
    }
}

// An engine is told the clock: the limit with a minute a move for one stone past it (as Canadian
// overtime where its commands list kgs-time_settings), and before every move what is left of its
// side's time.
TEST_F(FakeEngines, AnEngineIsToldTheTimeLimitAndWhatIsLeftBeforeEveryMove) {
    struct Case {
        const char* mode;
        const char* limit;
        const char* settings;
        const char* firstLeft;
        const char* stones;  // of every time_left: main time, or one stone of the overtime minute
    };
    for (const Case& c : {Case{"plays", "00:30:00", "time_settings 1800 60 1", "time_left white 1800 0", " 0"},
                          Case{"plays", "", "time_settings 0 60 1", "time_left white 60 1", " 1"},
                          Case{"kgs", "00:30:00", "kgs-time_settings canadian 1800 60 1", "time_left white 1800 0",
                               " 0"},
                          Case{"kgs", "", "kgs-time_settings canadian 0 60 1", "time_left white 60 1", " 1"}}) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.limit);
        std::filesystem::remove("engine.log");
        EngineGame run("keys 1\nline \"BLACK\"\nline \"" + std::string(c.limit) +
                           "\"\nkeys SPACE\nwait 2\nkeys S SPACE\nwait 2\nkeys S SPACE\nwait 1\n",
                       "", kFake + " " + c.mode + " 0 engine.log", "", 5);
        ASSERT_EQ(run.started, "");
        run.session->Run();
        std::vector<std::string> told;
        for (const std::string& line : LogLines("engine.log"))
            if (line.rfind("time_", 0) == 0 || line.rfind("kgs-time_", 0) == 0) told.push_back(line);
        ASSERT_EQ(told.size(), 4u) << test::ReadFile("engine.log");
        EXPECT_EQ(told[0], c.settings);
        EXPECT_EQ(told[1], c.firstLeft);
        // What is left never grows in normal time; in overtime each move has its minute again.
        long before = std::stol(told[1].substr(16));
        for (const std::string& line : {told[2], told[3]}) {
            EXPECT_EQ(line.rfind("time_left white ", 0), 0u) << line;
            EXPECT_EQ(line.substr(line.size() - 2), c.stones) << line;
            const long left = std::stol(line.substr(16));
            EXPECT_LE(left, before) << line;
            EXPECT_GE(left, before - 2) << line;  // it takes White moments, not seconds, to move
            if (std::string(c.stones) == " 0") before = left;
        }
        EXPECT_EQ(Count(LogLines("engine.log"), "genmove"), 3);
    }
}

// Watches the entry on `row` while the engines press keys: every new text it shows, at its
// virtual time. When the engine has pressed `after` keys, a person types `typed`, as into the
// window, while the engine is still typing.
class PromptWatch : public Seat {
public:
    PromptWatch(Seat& engines, Platform& platform, int row, int after, std::string typed)
        : engines_(engines), platform_(platform), row_(row), after_(after), typed_(std::move(typed)) {}
    void Polled(bool asked) override {
        if (platform_.TextRow() == row_) {
            // What follows the prompt's "(xxxxx) ", without the entry's cursor.
            std::string text = test::TextRow(platform_.screen(), row_);
            text = text.substr(text.find(") ") + 2);
            while (!text.empty() && (text.back() == ' ' || text.back() == '_')) text.pop_back();
            if (shown.empty() || shown.back().text != text) shown.push_back({platform_.Now(), text});
        }
        engines_.Polled(asked);
    }
    Key NextKey(Side side, double now, double wait) override {
        Key key = engines_.NextKey(side, now, wait);
        if (!key.empty() && ++pressed_ == after_) platform_.TextTyped(typed_);
        return key;
    }
    struct Shown {
        double time;
        std::string text;
    };
    std::vector<Shown> shown;

private:
    Seat& engines_;
    Platform& platform_;
    const int row_, after_;
    const std::string typed_;
    int pressed_ = 0;
};

// An engine types its name a character a step, at the pace of its cursor, so the person sees it
// typed; and what the person types meanwhile is dropped with the engine's Enter: the engine's
// answer wins at its own prompt, and nothing the person typed for it lands in the next one.
TEST_F(FakeEngines, AnEngineTypesItsNameACharacterAStepAndAPersonsKeysMeanwhileAreDropped) {
    struct Case {
        Side engine;
        const char* script;  // the person's keys: the other name, the time limit
        int row;             // of the engine's name prompt
        std::array<const char*, 2> names;
    };
    for (const Case& c : {Case{kWhite, "keys 1\nline \"BLACK\"\nline \"00:30:00\"\n", 11, {"BLACK", "Fakep"}},
                          Case{kBlack, "keys 1\nline \"WHITE\"\nline \"00:30:00\"\n", 8, {"Fakep", "WHITE"}}}) {
        SCOPED_TRACE(c.row);
        const std::string fake = kFake + " plays";
        EngineGame run(c.script, c.engine == kBlack ? fake : "", c.engine == kWhite ? fake : "");
        ASSERT_EQ(run.started, "");
        const double step = PlayerOptions().stepSeconds;
        PromptWatch watch(*run.player, run.session->platform, c.row, 2, "Gnu");
        SitIn(run.session->game, watch);
        run.session->Run();
        const Game& game = run.session->game;
        // The game began: the person's turn waits (after the engine's first stone, for White).
        EXPECT_EQ(SceneName(game.Scene), c.engine == kWhite ? "BlackTurn" : "WhiteTurn");
        EXPECT_EQ(game.Name, (std::array<std::string, 2>{c.names[0], c.names[1]}));
        EXPECT_EQ(game.TimeLimit, "00:30:00");
        // The prompt empty, then a character more at each step: "Fa" is seen before "Fakep".
        std::vector<std::string> texts;
        for (const auto& moment : watch.shown) texts.push_back(moment.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"", "F", "Fa", "Fak", "Fake", "Fakep"}));
        for (std::size_t i = 1; i < watch.shown.size(); ++i)
            EXPECT_GE(watch.shown[i].time - watch.shown[i - 1].time, step - 1e-9) << watch.shown[i].text;
    }
}

// An engine that answers more than it was asked: the extra answers are dropped, and the game
// goes on as with an engine that answers once.
TEST_F(FakeEngines, AnswersNobodyAskedForAreDropped) {
    for (const char* mode : {"twice", "unasked", "noids"}) {
        SCOPED_TRACE(mode);
        EngineGame run(kPersonFirst + "keys SPACE\nkeys S SPACE\nkeys S SPACE\n", "", kFake + " " + mode, "", 2);
        ASSERT_EQ(run.started, "");
        run.session->Run();
        const Game& game = run.session->game;
        EXPECT_EQ(SceneName(game.Scene), "BlackTurn");
        EXPECT_EQ(test::Record(game), (std::vector<float>{181.1f, 1.2f, 2.1f, 3.2f, 4.1f, 5.2f}));
        EXPECT_TRUE(run.player->Notes().empty());
        EXPECT_EQ(run.log.str(), "");
    }
}

// An engine that dies while a program of its own still holds its output is seen to stop at
// once (not after the time-out), and what it started ends with the game.
TEST_F(FakeEngines, AnEngineThatDiesIsSeenAtOnceAndWhatItStartedEndsWithTheGame) {
    std::vector<pid_t> started;
    {
        EngineGame run(kPersonFirst + "keys SPACE\nkeys S SPACE\n", "", kFake + " die 2 engine.log", "", 3);
        ASSERT_EQ(run.started, "");
        run.session->Run();
        EXPECT_EQ(run.player->Notes(), std::vector<std::string>{"WHITE engine resigns: it stopped"});
        started = Started(LogLines("engine.log"));
    }
    // The first engine, and the one restarted after its death.
    ASSERT_EQ(started.size(), 2u) << test::ReadFile("engine.log");
    for (const pid_t pid : started) EXPECT_TRUE(test::ProcessEnded(pid)) << pid;
}

// A game of two engines whose saving fails says why, answers the questions that follow (a
// key for the failure, "N" when asked to save again) and ends: the run was asked to save and
// did not.
TEST_F(FakeEngines, AGameOfTwoEnginesThatCannotBeSavedSaysWhyAndEnds) {
    std::filesystem::create_directory("afolder");
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"afolder", "Can't Save: "}, Case{"no/such/dir/x.gib", "Can't Save: "}}) {
        SCOPED_TRACE(c.name);
        EngineGame run("", kFake + " die 4", kFake + " plays", c.name, 2);
        ASSERT_EQ(run.started, "");
        Trail trail(*run.player, run.session->game);
        SitIn(run.session->game, trail);
        EXPECT_EQ(run.session->Run(), 0);
        EXPECT_TRUE(run.session->exited);
        EXPECT_TRUE(trail.Last("FileFailure"));
        EXPECT_TRUE(run.player->SaveMissed());
        EXPECT_NE(run.log.str().find(std::string("kalmiro: could not save the game as ") + c.name + ": " + c.why),
                  std::string::npos)
            << run.log.str();
    }
    // Saved, the run has nothing to miss; a name is typed a character a key, so it is kept whole.
    for (const std::string name : {"partie-é.gib", "ελληνικά.gib"}) {
        EngineGame run("", kFake + " die 4", kFake + " plays", name, 2);
        ASSERT_EQ(run.started, "");
        EXPECT_EQ(run.session->Run(), 0);
        EXPECT_FALSE(run.player->SaveMissed());
        EXPECT_TRUE(ReadGibo(test::ReadFile(name), nullptr)) << name;
    }
}

// The program the tests run: the build's, as ctest tells.
std::string KalmiroProgram() { return std::getenv("KALMIRO") ? std::getenv("KALMIRO") : "kalmiro"; }

// The program itself: a run without its file ends with status 1, a name the prompt cannot take
// is refused before the game begins, and SIGTERM ends a game of engines with status 0 and
// every program they started.
class EngineRuns : public FakeEngines {
protected:
    // The exit status of kalmiro with `arguments`, its standard error in err.txt.
    static int Kalmiro(const std::string& arguments) {
        const int status = std::system((Program() + " " + arguments + " 2> err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    static std::string Program() { return KalmiroProgram(); }
    static std::string Engines(const std::string& black) {
        return "--headless --engine-time-out 2 --black '" + kFake + " " + black + "' --white '" + kFake + " plays'";
    }
};

TEST_F(EngineRuns, ARunThatDidNotSaveEndsWithStatusOne) {
    std::filesystem::create_directory("afolder");
    EXPECT_EQ(Kalmiro(Engines("die 4") + " --save afolder"), 1);
    EXPECT_NE(test::ReadFile("err.txt").find("kalmiro: could not save the game as afolder: Can't Save: "),
              std::string::npos)
        << test::ReadFile("err.txt");
    EXPECT_EQ(Kalmiro(Engines("die 4") + " --save 'partie-é.gib'"), 0) << test::ReadFile("err.txt");
    EXPECT_TRUE(ReadGibo(test::ReadFile("partie-é.gib"), nullptr));
}

TEST_F(EngineRuns, ANameThePromptCannotTakeIsRefusedBeforeTheGame) {
    for (const std::string& name : {std::string(1024, 'a'), std::string("bad\xff.gib"), std::string("tab\there.gib")}) {
        SCOPED_TRACE(name.substr(0, 20));
        EXPECT_EQ(Kalmiro(Engines("die 4") + " --save '" + name + "'"), 2);
        EXPECT_EQ(test::ReadFile("err.txt").rfind("kalmiro: --save: ", 0), 0u) << test::ReadFile("err.txt");
    }
    // Without two engines nobody would save by that name: it is refused, not left unused.
    for (const std::string& sides : {std::string("--headless --script /dev/null"),
                                     "--headless --engine-time-out 2 --black '" + kFake + " plays'"}) {
        SCOPED_TRACE(sides);
        EXPECT_EQ(Kalmiro(sides + " --save game.gib"), 2);
        EXPECT_EQ(test::ReadFile("err.txt").rfind("kalmiro: --save: only a game of two engines", 0), 0u)
            << test::ReadFile("err.txt");
    }
}

// kalmiro started with `arguments`, its standard error in err.txt.
pid_t StartKalmiro(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string program = KalmiroProgram();
        std::vector<char*> argv{const_cast<char*>("kalmiro")};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("err.txt", "w", stderr)) ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Whether `pid` ended within `seconds` (a generous bound: only a run that hangs misses it),
// with its status; one that did not is killed.
bool EndsWithin(pid_t pid, double seconds, int* status) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// Waits (a bounded while) until the fake engines' log has a line starting with `prefix`.
bool LogGets(const std::string& prefix) {
    for (int i = 0; i < 1000; ++i) {
        if (Count(LogLines("engine.log"), prefix) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Ended by the signal at once (while an engine thinks for ever), status 0: the engines and
// everything they started are gone. A signal left to its default would leave their groups.
TEST_F(EngineRuns, EachSignalToEndEndsAGameOfEnginesWithStatusZeroAndEndsTheEngines) {
    for (const int signal : {SIGINT, SIGHUP, SIGQUIT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove("engine.log");
        const pid_t pid = StartKalmiro({"--headless", "--engine-time-out", "30", "--black",
                                        kFake + " silent 0 engine.log", "--white", kFake + " plays 0 engine.log"});
        ASSERT_GT(pid, 0);
        // Black's engine thinks for ever: the run is in Black's turn once it has been asked.
        ASSERT_TRUE(LogGets("genmove")) << test::ReadFile("engine.log");
        ::kill(pid, signal);
        int status = 0;
        if (!EndsWithin(pid, 10, &status)) {
            ADD_FAILURE() << "still running";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const auto started = Started(LogLines("engine.log"));
        EXPECT_EQ(started.size(), 2u);
        for (const pid_t child : started) EXPECT_TRUE(test::ProcessEnded(child)) << child;
    }
}

// An engine to connect over TCP that never comes: the port is said, and after the time-out the
// run ends as with an engine that cannot be started (status 2, saying why). A place that names
// no port, or a port taken, is said at once; SIGTERM ends the wait at once, with status 0.
TEST_F(EngineRuns, AnEngineThatNeverConnectsEndsTheRunAsOneThatCannotStart) {
    EXPECT_EQ(Kalmiro("--headless --script /dev/null --engine-time-out 0.5 --white listen:0"), 2);
    const std::string err = test::ReadFile("err.txt");
    const std::string said = "kalmiro: White's engine may connect to 127.0.0.1:";
    ASSERT_EQ(err.rfind(said, 0), 0u) << err;
    const std::string port = err.substr(said.size(), err.find('\n') - said.size());
    EXPECT_EQ(err.substr(err.find('\n') + 1),
              "kalmiro: cannot start listen:0: no engine connected to 127.0.0.1:" + port + " within 0.5 s\n");

    EXPECT_EQ(Kalmiro("--headless --script /dev/null --black listen:localhost:70000"), 2);
    EXPECT_EQ(test::ReadFile("err.txt"),
              "kalmiro: --black: listen:localhost:70000: the port \"70000\" is not a number from 0 to 65535\n");
    std::string error;
    const auto taken = net::Listener::Open({"127.0.0.1", "0"}, &error);
    ASSERT_TRUE(taken) << error;
    const std::string where = "listen:" + std::to_string(taken->Port());
    EXPECT_EQ(Kalmiro("--headless --script /dev/null --white " + where), 2);
    EXPECT_EQ(test::ReadFile("err.txt"), "kalmiro: cannot start " + where + ": Address already in use\n");

    const pid_t pid = StartKalmiro({"--headless", "--engine-time-out", "60", "--black", "listen:0", "--white", "listen:0"});
    ASSERT_GT(pid, 0);
    bool listening = false;
    for (int i = 0; i < 1000 && !listening; ++i) {
        listening = test::ReadFile("err.txt").find("White's engine may connect") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Both ports are said before the first engine is waited for.
    EXPECT_TRUE(listening);
    EXPECT_NE(test::ReadFile("err.txt").find("Black's engine may connect"), std::string::npos);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, 20, &status)) << "still waiting for an engine to connect";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// An engine asleep over a question is not waited for once the run is to end: whatever it was
// asked (a stone, the dead stones, the score), SIGTERM ends the run at once, and no further
// question is asked.
TEST_F(EngineRuns, SigtermEndsTheRunAtOnceWhileAnEngineSleepsOverAQuestion) {
    std::ofstream("counting.txt") << "keys 1\nline \"BLACK\"\nline \"01:00:00\"\nkeys SPACE\nkeys ESC\nkeys N\nkeys ESC\n";
    for (const std::string command : {"play", "final_status_list", "final_score"}) {
        SCOPED_TRACE(command);
        std::filesystem::remove("engine.log");
        const pid_t pid = StartKalmiro({"--headless", "--script", "counting.txt", "--engine-time-out", "60",
                                        "--white", kFake + " hangs " + command + " engine.log"});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(LogGets("asleep " + command)) << test::ReadFile("engine.log") << test::ReadFile("err.txt");
        ::kill(pid, SIGTERM);
        int status = 0;
        if (!EndsWithin(pid, 10, &status)) {
            ADD_FAILURE() << "still waiting for the engine";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(test::ReadFile("err.txt"), "");
        for (const pid_t child : Started(LogLines("engine.log"))) EXPECT_TRUE(test::ProcessEnded(child)) << child;
    }
}

// An engine that loads for longer than a quick answer may take is waited for as long as the
// time-out says; one slower than that is said to be late, not to speak no GTP.
TEST_F(FakeEngines, AnEngineSlowToStartIsWaitedForAsLongAsTheTimeOut) {
    struct Case {
        const char* mode;
        double timeOut;
        std::string started;
    };
    for (const Case& c : {Case{"slow 11", 15, ""}, Case{"slow 3", 1, "cannot start " + kFake + ": no answer in time"}}) {
        SCOPED_TRACE(c.mode);
        EngineGame run(kPersonFirst, "", kFake + " " + c.mode, "", c.timeOut);
        EXPECT_EQ(run.started, c.started);
    }
}

// The person clicks the close button while White's engine thinks and stays at the question
// longer than the engine's time-out; after "N" the engine's move is taken: an answer that came
// meanwhile (read before the deadline is looked at), and one that comes later, within the
// time-out less the question's time.
TEST_F(FakeEngines, TheQuitQuestionsTimeIsNotChargedToTheEngine) {
    // Asks to quit once White's engine thinks; stays at the question for `linger` seconds.
    class Person : public Seat {
    public:
        Person(Seat& engines, Game& game, Platform& platform, double linger)
            : engines_(engines), game_(game), platform_(platform), linger_(linger) {}
        void Polled(bool asked) override {
            if (game_.Scene == Scene::QuitQuestion && !lingered_) {
                lingered_ = true;
                engines_.Polled(asked);
                std::this_thread::sleep_for(std::chrono::duration<double>(linger_));
            }
            engines_.Polled(asked);
        }
        Key NextKey(Side side, double now, double wait) override {
            Key key = engines_.NextKey(side, now, wait);
            if (game_.Scene == Scene::WhiteTurn && !asked_) {
                asked_ = true;
                platform_.AskQuit();
            }
            return key;
        }

    private:
        Seat& engines_;
        Game& game_;
        Platform& platform_;
        double linger_;
        bool asked_ = false, lingered_ = false;
    };
    struct Case {
        const char* why;
        double thinks, timeOut, linger;
    };
    for (const Case& c : {Case{"answered during the question", 0.5, 2, 3}, Case{"answers after it", 2.5, 2, 2}}) {
        SCOPED_TRACE(c.why);
        EngineGame run(kPersonFirst + "keys SPACE\nkeys N\n", "", kFake + " thinks " + std::to_string(c.thinks), "",
                       c.timeOut);
        ASSERT_EQ(run.started, "");
        Person person(*run.player, run.session->game, run.session->platform, c.linger);
        SitIn(run.session->game, person);
        run.session->Run();
        EXPECT_EQ(test::Record(run.session->game), (std::vector<float>{181.1f, 1.2f}));
        EXPECT_EQ(run.log.str(), "");
        EXPECT_TRUE(run.player->Notes().empty());
    }
}

TEST_F(FakeEngines, AProgramThatCannotBeStartedIsSaidAtOnce) {
    EngineGame run(kPersonFirst, "", "kalmiro-no-such-engine --mode gtp");
    EXPECT_NE(run.started.find("cannot start kalmiro-no-such-engine"), std::string::npos) << run.started;
    EngineGame mute(kPersonFirst, "", "true");
    EXPECT_NE(mute.started.find("does not speak GTP"), std::string::npos) << mute.started;
}

TEST(EngineKeys, VerticesNameThePointsAsGtpDoes) {
    struct Case {
        const char* vertex;
        int point;
    };
    for (const Case& c : {Case{"A19", 1}, Case{"T19", 19}, Case{"A1", 343}, Case{"T1", 361}, Case{"J10", 180},
                          Case{"k10", 181}, Case{"H1", 350}})
        EXPECT_EQ(engine::PointOfVertex(c.vertex), c.point) << c.vertex;
    for (int p = 1; p <= kPoints; ++p) EXPECT_EQ(engine::PointOfVertex(VertexName(p)), p);
    for (const char* nonsense : {"pass", "resign", "I5", "U1", "A0", "A20", "A05", "", "D", "D4x"})
        EXPECT_EQ(engine::PointOfVertex(nonsense), 0) << nonsense;
}

// Regions bounded by the claimant's stones are claimed once each, unless a living stone of the
// opponent or an already counted house is in them.
TEST(EngineCounting, TheRegionsToClaimHoldNoLivingStoneOfTheOpponent) {
    test::Table table;
    table.Setup(
        ".X.O\n"
        "XX.O\n"
        "OX.O\n"
        "XXOO\n");
    const std::vector<int> claims = engine::HousesToClaim(table.game, kBlack, {});
    // The corner (1) is Black's; the rest reaches White's living stones.
    EXPECT_EQ(claims, std::vector<int>{1});
    // With White's stone at the edge dead, its point is Black's too.
    const std::vector<int> withDead = engine::HousesToClaim(table.game, kBlack, {PointAt(3, 1)});
    EXPECT_EQ(withDead, (std::vector<int>{1, PointAt(3, 1)}));
    // Were Black's stones round the corner dead, the corner would be White's.
    EXPECT_EQ(engine::HousesToClaim(table.game, kBlack, {2, PointAt(2, 1), PointAt(2, 2)}), std::vector<int>{});
    table.game.Board[1] = code::kCounted;
    EXPECT_EQ(engine::HousesToClaim(table.game, kBlack, {}), std::vector<int>{});
}

class WithGnuGo : public test::InTempFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        gnugo_ = FindGnuGo();
        if (gnugo_.empty()) KALMIRO_MISSING_TOOL("GNU Go is not installed (scripts/install-deps.sh --tests)");
    }
    std::string GnuGo(int seed, const std::string& more = "") const {
        return gnugo_ + " --mode gtp --level 0 --seed " + std::to_string(seed) + more;
    }
    std::string gnugo_;
};

// Liberties of the group at p, on the board as the game has it.
int Liberties(const Game& game, int p) {
    const int colour = game.Board[p];
    std::vector<int> group{p};
    std::array<bool, kPoints + 1> seen{};
    seen[p] = true;
    int liberties = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const int row = RowOf(group[i]), column = ColumnOf(group[i]);
        const int next[4][2] = {{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
        for (const auto& [r, c] : next) {
            if (r < 1 || r > 19 || c < 1 || c > 19) continue;
            const int q = PointAt(r, c);
            if (seen[q]) continue;
            seen[q] = true;
            if (game.Board[q] == colour) group.push_back(q);
            else if (game.Board[q] == code::kEmpty || game.Board[q] == code::kEmptied) ++liberties;
        }
    }
    return liberties;
}

// A person who plays close: a white stone in atari is taken, else Black touches White's last
// stone where its own stone keeps the fewest liberties, which GNU Go soon punishes.
int PersonsMove(const Game& game) {
    auto free = [&](int q) { return game.Board[q] == code::kEmpty || game.Board[q] == code::kEmptied; };
    auto neighbours = [](int p) {
        std::vector<int> n;
        const int row = RowOf(p), column = ColumnOf(p);
        if (row > 1) n.push_back(p - 19);
        if (row < 19) n.push_back(p + 19);
        if (column > 1) n.push_back(p - 1);
        if (column < 19) n.push_back(p + 1);
        return n;
    };
    for (int p = 1; p <= kPoints; ++p)
        if (game.Board[p] == code::kWhite && Liberties(game, p) == 1)
            for (int q : neighbours(p))
                if (free(q)) return q;
    const int last = game.LastMovePoint;
    int best = 0, fewest = 5;
    for (int q : neighbours(last)) {
        if (!free(q)) continue;
        int own = 0;
        for (int r : neighbours(q)) own += free(r);
        if (own >= 1 && own < fewest) best = q, fewest = own;
    }
    if (best) return best;
    for (int q = 1; q <= kPoints; ++q)
        if (free(q) && !IsStarPoint(q)) return q;
    return 0;
}

std::string KeysTo(const Game& game, int point) {
    std::string keys = "keys";
    for (const Key& k : CursorKeysToward(kBlack, BoardIndex(game.CursorX, game.CursorY), point)) keys += " " + k;
    return keys + " SPACE\n";
}

TEST_F(WithGnuGo, APersonPlaysGnuGoTakesBackACaptureAndTheEngineGoesOn) {
    EngineGame run(kPersonFirst, "", GnuGo(1));
    ASSERT_EQ(run.started, "");
    Trail trail(*run.player, run.session->game);
    SitIn(run.session->game, trail);
    run.session->Run();
    Game& game = run.session->game;
    ASSERT_EQ(SceneName(game.Scene), "BlackTurn");
    EXPECT_EQ(game.Name[kWhite], "GNUGo");

    bool takenBack = false;
    for (int turn = 0; turn < 80 && !takenBack; ++turn) {
        const int captured = game.Captured[kBlack];
        run.More(KeysTo(game, PersonsMove(game)), Procedure::BlackTurn);
        ASSERT_EQ(SceneName(game.Scene), "BlackTurn");
        if (game.Captured[kBlack] == captured) continue;

        // GNU Go's last stone took black stones: "C" takes it back, and White plays again.
        const Trail::Moment before = *trail.Last("WhiteTurn");  // just before the capture
        const std::size_t mark = trail.moments.size();
        run.More("keys C\n", Procedure::BlackTurn);
        ASSERT_EQ(SceneName(game.Scene), "BlackTurn") << run.log.str();
        const Trail::Moment* again = trail.Last("WhiteTurn");
        ASSERT_TRUE(again && again != trail.Last("WhiteTurn", mark)) << "White's turn did not come back";
        EXPECT_EQ(again->moveCount, before.moveCount);
        EXPECT_EQ(Stones(again->board), Stones(before.board)) << "the stones taken did not come back";
        EXPECT_EQ(again->captured, before.captured);
        EXPECT_GT(game.MoveCount, before.moveCount) << "the engine did not play again";
        takenBack = true;
    }
    ASSERT_TRUE(takenBack) << "GNU Go never captured";
    EXPECT_TRUE(run.player->Notes().empty());

    // A few more moves: the engine still follows the game (a wrong board would be reloaded and
    // said on the log).
    const int moves = game.MoveCount;
    for (int turn = 0; turn < 6; ++turn) run.More(KeysTo(game, PersonsMove(game)), Procedure::BlackTurn);
    EXPECT_EQ(SceneName(game.Scene), "BlackTurn");
    EXPECT_EQ(run.log.str(), "");
    EXPECT_GE(game.MoveCount, moves + 12);

    // The person gives up; the engine has nothing to answer.
    run.More("keys ESC Y\n", Procedure::BlackTurn);
    EXPECT_EQ(SceneName(game.Scene), "SavePrompt");
    EXPECT_EQ(game.ResultCode, "WB");
    EXPECT_TRUE(run.player->Notes().empty());
}

TEST_F(WithGnuGo, TwoEnginesPlayToTheCountingAndTheRecordReplaysToTheSamePosition) {
    // Never resigning, so the game goes on to the counting.
    EngineGame run("", GnuGo(2, " --never-resign"), GnuGo(3, " --never-resign"), "engines.gib");
    ASSERT_EQ(run.started, "");
    Trail trail(*run.player, run.session->game);
    SitIn(run.session->game, trail);
    EXPECT_EQ(run.session->Run(), 0);
    EXPECT_TRUE(run.session->exited);
    const Trail::Moment* end = trail.Last("EndOfGameDialogue");
    const Trail::Moment* saving = trail.Last("SavePrompt");
    ASSERT_TRUE(end && saving);
    EXPECT_TRUE(run.player->Notes().empty()) << run.log.str();
    // Both engines claimed houses in the counting, and the game was saved.
    const auto saved = ReadGibo(test::ReadFile("engines.gib"), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ResultCode == "BC" || saved->ResultCode == "WC") << saved->ResultCode;
    EXPECT_EQ(saved->Name, (std::array<std::string, 2>{"GNUGo", "GNUGo"}));
    EXPECT_GT(saved->Houses[kBlack], 0);
    EXPECT_GT(saved->Houses[kWhite], 0);
    EXPECT_EQ(saved->Total[kWhite], saved->Houses[kWhite] + saving->captured[kBlack] + 5.5f);
    // Each engine gave its own score too.
    EXPECT_NE(run.log.str().find("BLACK engine scores the game "), std::string::npos) << run.log.str();
    EXPECT_NE(run.log.str().find("WHITE engine scores the game "), std::string::npos) << run.log.str();

    auto replay = test::Play("keys 3\nline \"engines.gib\"\nkeys A\nwait 1000\n");
    EXPECT_EQ(SceneName(replay->game.Scene), "MenuReturn");
    EXPECT_EQ(StonesOnScreen(replay->game, replay->platform.screen()), Stones(end->board));
}

// GNU Go as White connects over TCP (--gtp-connect) and plays a whole game against GNU Go as
// Black started by its command, to the counting and the saved record. The winner the game
// counts is the one GNU Go's own final_score names for the final position, as the engine that
// connected gave it (the note the engine player writes at the counting); the engine's end of
// the link is closed with the run.
TEST_F(WithGnuGo, AnEngineThatConnectsOverTcpPlaysAWholeGameWhoseWinnerItsOwnScoreNames) {
    const pid_t pid = StartKalmiro({"--headless", "--black", GnuGo(2, " --never-resign"), "--white", "listen:0",
                                    "--save", "tcp.gib"});
    ASSERT_GT(pid, 0);
    const std::string said = "kalmiro: White's engine may connect to 127.0.0.1:";
    std::string err;
    for (int i = 0; i < 1000 && err.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        err = test::ReadFile("err.txt");
    }
    ASSERT_EQ(err.rfind(said, 0), 0u) << err;
    const std::string port = err.substr(said.size(), err.find('\n') - said.size());
    ChildProcess white;
    ASSERT_EQ(white.Start(Words(GnuGo(3, " --never-resign --gtp-connect 127.0.0.1:" + port))), "");
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, 500, &status)) << test::ReadFile("err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << test::ReadFile("err.txt");
    std::string out;
    EXPECT_EQ(white.ReadSome(out, 10), ChildProcess::Read::Ended) << "GNU Go still plays";

    const auto saved = ReadGibo(test::ReadFile("tcp.gib"), nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Name[kWhite], "GNUGo");
    ASSERT_TRUE(saved->ResultCode == "BC" || saved->ResultCode == "WC") << saved->ResultCode;
    EXPECT_GT(saved->Houses[kBlack] + saved->Houses[kWhite], 0);
    // Nothing else was said: no engine trouble, no reload.
    const auto lines = LogLines("err.txt");
    ASSERT_EQ(lines.size(), 3u) << test::ReadFile("err.txt");
    const std::string scores = "kalmiro: WHITE engine scores the game ";
    ASSERT_EQ(lines[2].rfind(scores, 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(scores.size(), 2), saved->ResultCode.substr(0, 1) + "+") << lines[2];
}

// What an engine program is told and what it answers, in order, as a conversation.
class Recorded : public engine::Connection {
public:
    explicit Recorded(std::string& talk) : talk_(talk) {}
    std::string Start(const std::vector<std::string>& words) override { return pipes_->Start(words); }
    bool Running() const override { return pipes_->Running(); }
    bool Write(std::string_view text) override {
        talk_ += "> " + std::string(text);
        return pipes_->Write(text);
    }
    ChildProcess::Read ReadSome(std::string& into, double seconds) override {
        const std::size_t had = into.size();
        const auto read = pipes_->ReadSome(into, seconds);
        talk_ += into.substr(had);
        return read;
    }
    void Stop() override { pipes_->Stop(); }

private:
    std::string& talk_;
    std::unique_ptr<engine::Connection> pipes_ = engine::ProgramConnection();
};

// The commands a conversation holds that begin with `prefix`, each with its answer's first
// character ('=' taken, '?' refused, ' ' none).
std::vector<std::pair<std::string, char>> Told(const std::string& talk, const std::string& prefix) {
    std::map<std::string, char> answers;
    std::istringstream lines(talk);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && (line[0] == '=' || line[0] == '?'))
            answers[line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1)] =
                line[0];
    std::vector<std::pair<std::string, char>> told;
    lines = std::istringstream(talk);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("> ", 0) != 0) continue;
        const auto space = line.find(' ', 2);
        const std::string id = line.substr(2, space - 2), command = line.substr(space + 1);
        if (command.rfind(prefix, 0) == 0) told.emplace_back(command, answers.count(id) ? answers[id] : ' ');
    }
    return told;
}

// Counts the stones each side places once in its overtime, and ends the run once both have
// placed `enough` there; a loss on time ("BT", "WT") is kept.
class Overtime : public Seat {
public:
    Overtime(Seat& engines, const Game& game, int enough) : engines_(engines), game_(game), enough_(enough) {}
    void Polled(bool asked) override {
        for (; seen_ < game_.MoveCount; ++seen_) {
            const float entry = game_.MoveRecord[seen_ + 1];
            if (entry == kEndMarker || IsRemoval(entry)) continue;
            const Side mover = PlacedColour(entry);
            if (game_.OvertimeFlag[mover] == 1) ++placed[mover];
        }
        if (game_.ResultCode == "BT" || game_.ResultCode == "WT") lostOnTime = true;
        if (placed[kBlack] >= enough_ && placed[kWhite] >= enough_) throw StopRun{0};
        engines_.Polled(asked);
    }
    Key NextKey(Side side, double now, double wait) override { return engines_.NextKey(side, now, wait); }
    std::array<int, 2> placed{};
    bool lostOnTime = false;

private:
    Seat& engines_;
    const Game& game_;
    const int enough_;
    int seen_ = 0;
};

// GNU Go under a one-minute time limit, told the clock, uses up its minute and plays on in
// overtime, a minute a move, without ever losing on time. With --autolevel it plays as fast as
// the clock it is told asks. Its hand is slowed to half a second a key, so the minute is used up
// in a few dozen moves of virtual time, not in a whole game of real thinking.
TEST_F(WithGnuGo, ToldAOneMinuteLimitGnuGoPlaysOnInOvertimeAndNeverLosesOnTime) {
    std::array<std::string, 2> talk;
    const std::string manager = " --never-resign --autolevel --max-level 1";
    EngineGame run("", GnuGo(4, manager), GnuGo(5, manager), "", 30,
                   [&](PlayerOptions& options) {
                       options.timeLimit = "00:01:00";
                       options.stepSeconds = 0.5;
                       options.connect = [&](Side side) { return std::make_unique<Recorded>(talk[side]); };
                   });
    ASSERT_EQ(run.started, "");
    Overtime overtime(*run.player, run.session->game, 10);
    SitIn(run.session->game, overtime);
    run.session->Run();
    const Game& game = run.session->game;
    EXPECT_FALSE(overtime.lostOnTime);
    EXPECT_EQ(game.TimeLimit, "00:01:00");
    EXPECT_TRUE(run.player->Notes().empty()) << run.log.str();
    for (Side side : {kBlack, kWhite}) {
        SCOPED_TRACE(side == kBlack ? "black" : "white");
        const std::string colour = side == kBlack ? "black" : "white";
        EXPECT_GE(overtime.placed[side], 10) << "the run ended in " << SceneName(game.Scene) << " " << game.ResultCode;
        // GNU Go took the limit and every time left it was told; the last ones were of its
        // overtime's minute, for one stone.
        const auto settings = Told(talk[side], "time_settings");
        EXPECT_EQ(settings, (std::vector<std::pair<std::string, char>>{{"time_settings 60 60 1", '='}}));
        const auto left = Told(talk[side], "time_left");
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front().first, "time_left " + colour + " 60 0");
        // What is left of the minute shrinks; then every move has a fresh minute for one stone.
        long before = 60;
        int inOvertime = 0;
        for (const auto& [command, answer] : left) {
            ASSERT_EQ(command.rfind("time_left " + colour + " ", 0), 0u) << command;
            EXPECT_EQ(answer, '=') << command;
            std::istringstream words(command.substr(command.rfind(colour) + colour.size()));
            long seconds = -1, stones = -1;
            words >> seconds >> stones;
            if (stones == 1) {
                ++inOvertime;
                EXPECT_GT(seconds, 50) << command;
                EXPECT_LE(seconds, 60) << command;
            } else {
                EXPECT_EQ(stones, 0) << command;
                EXPECT_EQ(inOvertime, 0) << command << ": main time again after overtime";
                EXPECT_LE(seconds, before) << command;
                before = seconds;
            }
        }
        // The stone that began the overtime was asked for in the main time.
        EXPECT_GE(inOvertime, overtime.placed[side] - 1);
    }
}

}  // namespace
}  // namespace kalmiro
