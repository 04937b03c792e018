#pragma once
// A player at another machine: one more kind of seat. Both machines run the whole game; each
// tells the other what its person did (net/peer.h), and the other machine's seat for that
// side presses the keys that do it again. So every rule, every screen and the record come
// out the same on both, and each machine checks every act before its game sees it: a stone on
// a stone, a colour out of turn, a take-back of nothing are refused and noted, never played.
//
// Each side's clock runs on its player's machine; the other shows what it is told each second.
// A link that breaks (nothing heard for a few seconds) stops the game and both clocks, says so
// on row 1 and waits to be joined again; the acts the other side missed are sent again, and a
// machine that joins afresh is played through the game to where it stands.

#include <array>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/seat.h"
#include "net/peer.h"
#include "platform/platform.h"

namespace kalmiro::net {

// One link to the other machine, as lines.
class Wire {
public:
    enum class Status { Line, Nothing, Closed, TooLong };
    virtual ~Wire() = default;
    virtual bool Send(std::string_view line) = 0;
    virtual void Flush(double seconds) = 0;
    // The next line within `seconds` of real time.
    virtual Status Receive(std::string& line, double seconds) = 0;
    virtual void Close() = 0;
    virtual std::string Peer() const = 0;
};

// How a link comes: the host takes the next connection, the joining machine connects again.
// Null when none came within `seconds`.
using Dial = std::function<std::unique_ptr<Wire>(double seconds)>;

struct RemoteOptions {
    bool hosting = true;
    Side side = kWhite;       // the side played at the other machine (the host's choice)
    std::string code;         // what the joining machine must give
    Dial dial;
    std::ostream* log = nullptr;
    double silence = 5;       // seconds with nothing heard before the link counts as broken
    double aliveEvery = 1;    // seconds between two lines at the least
};

class RemotePlayer : public Seat, public Observer {
public:
    RemotePlayer(Game& game, Platform& platform, RemoteOptions options);
    ~RemotePlayer() override;

    // The joining machine's first link: connects and is told its side. "" or why not.
    std::string JoinFirst(double seconds);
    Side RemoteSide() const { return options_.side; }
    bool Linked() const { return wire_ != nullptr; }

    void Polled(bool asked) override;
    Key NextKey(Side side, double now, double wait) override;
    void Told(const Event& event) override;
    std::optional<double> ClockReading(Side mover) override;
    bool Holds() const override;
    bool AnswersAll() const override;
    bool LendsKeys() const override { return true; }

    const std::vector<std::string>& Notes() const { return notes_; }
    // Lines sent and received, bytes both ways: what a game costs the link.
    long BytesSent() const { return bytesSent_; }

private:
    struct Reading {
        bool given = false;
        long seconds = 0;
        bool overtime = false;
    };

    Side Here() const { return Opponent(options_.side); }
    bool GameOn() const;
    void Pump(double seconds);
    void Take(const Message& message);
    void TakeAct(const Message& message);
    void Author(const Act& act);
    bool Send(const std::string& line);
    // Takes a link that comes, waiting up to `seconds` for it.
    void TryDial(double seconds = 0);
    void TurnAway(std::unique_ptr<Wire> wire);
    void Accepted(std::unique_ptr<Wire> wire, int peerHas);
    void Broken(const std::string& why);
    void Note(const std::string& line);
    void ShowRow(const std::string& text);
    void HideRow();
    Key Step();
    Key WindDownKey();
    void Refuse(int id, const std::string& why);
    void Goodbye();

    Game& game_;
    Platform& platform_;
    RemoteOptions options_;
    std::unique_ptr<Wire> wire_;
    std::unique_ptr<Wire> candidate_;  // a connection not yet joined (at the host)
    double candidateSince_ = 0;
    bool everJoined_ = false;
    double lastHeard_ = 0, lastSent_ = 0, lastDial_ = -100, lastPolled_ = 0;

    // The acts of this game in order, both machines' (ids from base_ + 1).
    std::vector<std::string> log_;
    int base_ = 0;
    int gameStart_ = 1;      // the first act of the game now played (at the host)
    bool markGame_ = true;
    bool settingsDue_ = true;  // the set-up's GTP words not yet told for this game
    struct Pending {
        int id;
        Act act;
    };
    std::vector<Pending> pending_;  // received, not yet played; played from `next_`
    std::size_t next_ = 0;
    std::vector<Key> keys_;          // the keys of the act being played
    std::size_t nextKey_ = 0;
    int catchUpTo_ = 0;     // acts to play through before the person here plays
    int played_ = 0;        // the last act id played or made here
    int lastAuthored_ = 0;  // the last act made here
    int lastAnswered_ = 0;  // the last act the other machine has answered
    bool left_ = false;     // the other player left: their side resigns
    bool leaving_ = false;  // this program ends
    Side leaver_ = kWhite;
    std::array<Reading, 2> told_{};
    std::optional<Image> savedRow_;
    std::string shown_;
    long bytesSent_ = 0;
    std::vector<std::string> notes_;
};

}  // namespace kalmiro::net
