// What the host refuses of what the other machine says: a fake White machine at the other end of
// a real line link sends, at chosen moments of a real game, lines that must never be played.
// Each is noted, answered as refused (or, for a line that breaks the sequence or the link, the
// link is given up), and the board and the record stand as they stood.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/gtp.h"
#include "headless/session.h"
#include "net/machines.h"
#include "net/remote.h"
#include "platform/link.h"
#include "record/entry.h"

namespace kalmiro::test {
namespace {

constexpr const char* kCode = "4711";
const std::string kSetUp = "keys 1\nline \"KIM\"\nline \"LEE\"\nline \"0:00:20\"\n";
// Black's stones of a game with a capture and a ko; White's answers are kWhiteStones.
const std::string kBlackStones =
    "keys W SPACE\nkeys Z A A SPACE\nkeys Z A A SPACE\nkeys Z Z S S SPACE\nkeys S SPACE\nkeys Z Z SPACE\n";
const std::vector<std::string> kWhiteStones = {"L11", "M10", "L9", "K10", "K7", "L5"};
// Black's keys for a moment in Black's turn: the person here thinks a while first, so the
// moment's lines are taken before Black's stone.
const std::string kBlackThinksFirst = "wait 5\n" + kBlackStones;
const std::string kBlackThinksInTurn2 = "keys W SPACE\nwait 5\nkeys Z A A SPACE\n";

// The White machine: its end of the link, what the host said, the last act number either said.
struct FakeWhite {
    std::unique_ptr<net::LineLink> end;
    std::vector<std::string> heard;
    bool closed = false;  // the host closed this link
    int lastId = 0;

    void Hear() {
        std::string line;
        for (net::LineLink::Status status; end && !closed;) {
            status = end->Receive(line, 0);
            if (status == net::LineLink::Status::Closed) closed = true;
            if (status != net::LineLink::Status::Line) break;
            heard.push_back(line);
            if (!line.empty() && line[0] >= '1' && line[0] <= '9') lastId = std::max(lastId, std::stoi(line));
        }
    }
    int NextId() {
        Hear();
        return lastId + 1;
    }
    void Say(const std::string& line) {
        if (!line.empty() && line[0] >= '1' && line[0] <= '9') lastId = std::max(lastId, std::stoi(line));
        end->Send(line);
        end->Flush(1);
    }
    bool Heard(const std::string& line) const { return std::find(heard.begin(), heard.end(), line) != heard.end(); }
};

// A moment of the game: the `count`-th time the game stood in `scene` (from 1).
struct Moment {
    Scene scene;
    int count;
};

// The host's seat for White, with the moments watched: at each poll, before the seat looks at
// the link, the fake machine says what it says at the moment that has come.
class Watched : public Seat, public Observer {
public:
    Watched(Game& game, net::RemotePlayer& remote) : game_(game), remote_(remote) { game_.Observers.Add(*this); }
    ~Watched() override { game_.Observers.Remove(*this); }
    std::function<void()> onPoll;
    int Entered(Scene scene) const { return entered_[static_cast<int>(scene)]; }

    void Told(const Event& event) override {
        if (const auto* entered = std::get_if<told::SceneEntered>(&event)) ++entered_[static_cast<int>(entered->scene)];
    }
    void Polled(bool asked) override {
        if (++polls_ > 20000) throw StopRun{1};
        if (onPoll) onPoll();
        remote_.Polled(asked);
    }
    Key NextKey(Side side, double now, double wait) override { return remote_.NextKey(side, now, wait); }
    std::optional<double> ClockReading(Side mover) override { return remote_.ClockReading(mover); }
    bool Holds() const override { return remote_.Holds(); }
    bool AnswersAll() const override { return remote_.AnswersAll(); }
    bool LendsKeys() const override { return remote_.LendsKeys(); }

private:
    Game& game_;
    net::RemotePlayer& remote_;
    std::array<int, 64> entered_{};
    long polls_ = 0;
};

struct Refused {
    const char* name;
    Moment when;
    // The lines said at that moment, given the game and the next act's number.
    std::function<std::vector<std::string>(const Game&, int id)> lines;
    // What the host notes, and answers (with the act's number for "@"); an empty answer: the link
    // is given up instead, and nothing more is answered.
    std::string note;
    std::string answer;
    std::string blackKeys = kBlackStones;  // Black's keys at this machine
    std::string taken;  // the one White stone these lines place, for an act taken once
};

std::string Id(int id) { return std::to_string(id); }

// The first point holding a stone of `colour`.
std::string StoneOf(const Game& game, int colour) {
    for (int p = 1; p <= kPoints; ++p)
        if (game.Board[p] == colour) return VertexName(p);
    return "";
}

const std::vector<Refused> kRefused = {
    {"a stone on a stone", {Scene::WhiteTurn, 2},
     [](const Game& g, int id) { return std::vector<std::string>{Id(id) + " play W " + StoneOf(g, code::kBlack)}; },
     "a stone stands on ", "?@ a stone stands on ", kBlackStones, ""},
    {"a stone on the ko ban", {Scene::WhiteTurn, 5},
     [](const Game& g, int id) { return std::vector<std::string>{Id(id) + " play W " + VertexName(g.KoPoint)}; },
     "the ko ban stands on ", "?@ the ko ban stands on ", kBlackStones, ""},
    {"Black's stone from the White machine", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " play B D4"}; },
     "a move of Black, played here", "?@ a move of Black, played here", kBlackStones, ""},
    {"a White stone in Black's turn", {Scene::BlackTurn, 2},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " play W D4"}; },
     "out of turn: BlackTurn", "?@ out of turn: BlackTurn", kBlackThinksInTurn2, ""},
    {"White's clock in Black's turn", {Scene::BlackTurn, 2},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " time_left W 3 0"}; },
     "out of turn: BlackTurn", "?@ out of turn: BlackTurn", kBlackThinksInTurn2, ""},
    // Black took White's stone back: White's turn again, and nothing of Black's to take back.
    {"an undo with nothing to undo", {Scene::WhiteTurn, 2},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " undo"}; }, "nothing to take back",
     "?@ nothing to take back", "keys W SPACE\nkeys C\n", ""},
    {"White's undo in Black's first turn", {Scene::BlackTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " undo"}; }, "out of turn: BlackTurn",
     "?@ out of turn: BlackTurn", kBlackThinksFirst, ""},
    {"an act numbered twice is taken once", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " play W L11", Id(id) + " play W M10"}; }, "",
     "=@", kBlackStones, "L11"},
    {"an act out of order", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id + 1) + " play W L11"}; }, "came before act ", "", kBlackStones, ""},
    {"a key of a question asked here", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " kalmiro-key black-turn %20"}; },
     "a key of a question asked here", "?@ a key of a question asked here", kBlackStones, ""},
    {"a key of the set-up, the host's", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " kalmiro-key menu 4"}; },
     "a key of a question asked here", "?@ a key of a question asked here", kBlackStones, ""},
    {"a line past 64 KiB", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " play W L11 " + std::string(64 * 1024, 'x')}; },
     "a line past 64 KiB", "", kBlackStones, ""},
    {"garbage", {Scene::WhiteTurn, 1},
     [](const Game&, int) { return std::vector<std::string>{"\x01\xff nonsense"}; }, "an act without its number",
     "? an act without its number", kBlackStones, ""},
    {"a numbered command of no one's", {Scene::WhiteTurn, 1},
     [](const Game&, int id) { return std::vector<std::string>{Id(id) + " genmove W"}; }, "an unknown command",
     "? an unknown command", kBlackStones, ""},
};

// One connection of the fake machine: the host's end goes to its dial, the machine keeps the other.
std::unique_ptr<net::Wire> Connect(FakeWhite& white) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    white.end = std::make_unique<net::LineLink>(ends[1]);
    white.heard.clear();
    white.closed = false;
    return net::Wired(std::make_unique<net::LineLink>(ends[0]));
}

struct HostGame {
    explicit HostGame(const std::string& blackKeys, std::vector<std::string> codes = {kCode})
        : session(kSetUp + blackKeys), codes_(std::move(codes)) {
        net::RemoteOptions options;
        options.hosting = true;
        options.side = kWhite;
        options.code = kCode;
        options.dial = [this](double) -> std::unique_ptr<net::Wire> {
            if (next_ >= codes_.size()) return nullptr;
            white.Hear();
            if (white.end && !white.closed) return nullptr;
            auto wire = Connect(white);
            white.Say(net::JoinLine(codes_[next_++], 0));
            return wire;
        };
        remote = std::make_unique<net::RemotePlayer>(session.game, session.platform, options);
        watched = std::make_unique<Watched>(session.game, *remote);
        session.game.Seats[kWhite] = watched.get();
        hosting = {true, nullptr};
        session.game.Linked = &hosting;
    }
    ~HostGame() {
        session.game.Seats[kWhite] = nullptr;
        session.game.Linked = nullptr;
    }
    // White's real stones, one each White turn, until the turn `until` (not said).
    void PlayWhiteUntil(const Moment& until) {
        const int turn = watched->Entered(Scene::WhiteTurn);
        if (turn < 1 || turn > static_cast<int>(kWhiteStones.size()) || turn == said_) return;
        if (until.scene == Scene::WhiteTurn && turn >= until.count) return;
        said_ = turn;
        white.Say(Id(white.NextId()) + " play W " + kWhiteStones[turn - 1]);
    }
    bool Noted(const std::string& text) const {
        const auto& notes = remote->Notes();
        return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.find(text) != std::string::npos; });
    }

    HeadlessSession session;
    FakeWhite white;
    std::unique_ptr<net::RemotePlayer> remote;
    std::unique_ptr<Watched> watched;
    Hosting hosting;

private:
    std::vector<std::string> codes_;
    std::size_t next_ = 0;
    int said_ = 0;
};

std::string WithId(std::string text, int id) {
    if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, Id(id));
    return text;
}

// The host answered a line that begins with `answer`.
bool Answered(const FakeWhite& white, const std::string& answer) {
    return std::any_of(white.heard.begin(), white.heard.end(), [&](const std::string& line) { return line.rfind(answer, 0) == 0; });
}

TEST(RefusedActs, AreNotedAnsweredAndNeverPlayed) {
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.name);
        HostGame host(c.blackKeys);
        Game& game = host.session.game;
        bool said = false, done = false;
        int id = 0, pollsAfter = 0, pollsNext = 0;
        std::array<std::int16_t, kPoints + 1> board{};
        std::vector<float> record;
        host.watched->onPoll = [&] {
            if (done) throw StopRun{0};
            if (!said) {
                host.PlayWhiteUntil(c.when);
                if (host.watched->Entered(c.when.scene) < c.when.count || game.Scene != c.when.scene) return;
                said = true;
                id = host.white.NextId();
                board = game.Board;
                record.assign(game.MoveRecord.begin() + 1, game.MoveRecord.begin() + 1 + game.MoveCount);
                for (const std::string& line : c.lines(game, id)) host.white.Say(line);
                return;
            }
            // The lines are taken (and their acts played, or refused) within a few polls; an act
            // taken is played out in its turn.
            host.white.Hear();
            const bool answered = c.answer.empty() || Answered(host.white, WithId(c.answer, id));
            const bool noted = c.note.empty() || host.Noted(c.note);
            // An act taken once: its stone, and in White's next turn nothing more is played.
            if (!c.taken.empty()) {
                if (host.watched->Entered(c.when.scene) > c.when.count) ++pollsNext;
                done = ++pollsAfter > 200 || pollsNext > 3;
            } else {
                done = ++pollsAfter > 50 || (answered && noted);
            }
        };
        host.session.Run();
        ASSERT_TRUE(said) << "the game never came to the moment; the host noted:\n"
                          << ::testing::PrintToString(host.remote->Notes());
        if (!c.note.empty()) {
            EXPECT_TRUE(host.Noted(c.note)) << ::testing::PrintToString(host.remote->Notes());
        }
        if (c.answer.empty()) {
            EXPECT_FALSE(host.remote->Linked()) << "the link should be given up";
        } else {
            EXPECT_TRUE(Answered(host.white, WithId(c.answer, id)))
                << WithId(c.answer, id) << " not in " << ::testing::PrintToString(host.white.heard);
        }
        std::vector<float> now(game.MoveRecord.begin() + 1, game.MoveRecord.begin() + 1 + game.MoveCount);
        if (c.taken.empty()) {
            EXPECT_EQ(now, record);
            EXPECT_TRUE(game.Board == board) << "the board changed";
        } else {
            // Taken once: its stone, Black's next, and nothing else.
            ASSERT_GE(now.size(), record.size() + 2);
            record.push_back(PlacementEntry(engine::PointOfVertex(c.taken), kWhite));
            record.push_back(now[record.size()]);
            EXPECT_EQ(now, record);
            EXPECT_EQ(SceneName(game.Scene), "WhiteTurn");
            EXPECT_EQ(host.remote->Notes().size(), 1u) << ::testing::PrintToString(host.remote->Notes());
        }
    }
}

// A join with the wrong code is refused and closed, and the host waits on: the right one after
// it is taken, and White plays.
TEST(RefusedActs, AJoinWithTheWrongCodeIsClosedAndTheRightOneTakenAfter) {
    HostGame host(kBlackStones, {"0000", kCode});
    std::vector<std::string> firstHeard;
    bool firstClosed = false;
    host.watched->onPoll = [&] {
        if (host.session.game.MoveCount >= 2) throw StopRun{0};
        if (firstHeard.empty() && host.white.end) {
            host.white.Hear();
            firstHeard = host.white.heard;
            std::string line;
            firstClosed = !host.white.end->Open() || host.white.end->Receive(line, 0) == net::LineLink::Status::Closed;
        }
        host.PlayWhiteUntil({Scene::WhiteTurn, 99});
    };
    host.session.Run();
    EXPECT_EQ(firstHeard, std::vector<std::string>{"? wrong code"});
    EXPECT_TRUE(firstClosed);
    EXPECT_TRUE(host.Noted("without the game's code was closed")) << ::testing::PrintToString(host.remote->Notes());
    EXPECT_TRUE(host.Noted("White joined")) << ::testing::PrintToString(host.remote->Notes());
    ASSERT_GE(host.session.game.MoveCount, 2);
    EXPECT_EQ(host.session.game.MoveRecord[2], PlacementEntry(engine::PointOfVertex("L11"), kWhite));
}

}  // namespace
}  // namespace kalmiro::test
