#pragma once
// A game between two machines, as the command line asks for it: `--host [ADDRESS:]PORT` waits
// for the other player on this machine's port, `--join HOST:PORT` joins it. The host shows a
// short code (or both give `--secret`); a connection without it is closed at once. Each
// machine's seat for the other side is a RemotePlayer over TCP.

#include <iosfwd>
#include <memory>
#include <string>

#include "game/seat.h"
#include "net/remote.h"
#include "platform/link.h"

namespace kalmiro::net {

struct MachineOptions {
    std::string host;              // "[ADDRESS:]PORT" to host, "" to not
    std::string join;              // "HOST:PORT" to join, "" to not
    Side hostSide = kBlack;        // the side the host's person plays
    std::string secret;            // the code both give; the host makes one when none is given
    double joinSeconds = 30;       // how long a joining machine tries to reach the host
};

class TwoMachines {
public:
    // Listens or joins, and takes the other side's chair in `game`. Null, with `error`, when
    // the port cannot be had or the host cannot be joined.
    static std::unique_ptr<TwoMachines> Start(const MachineOptions& options, Game& game, Platform& platform,
                                              std::ostream& log, std::string* error);
    ~TwoMachines();
    RemotePlayer& Remote() { return *remote_; }
    const std::string& Code() const { return code_; }

private:
    TwoMachines(Game& game) : game_(game) {}
    Game& game_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<RemotePlayer> remote_;
    Hosting hosting_;
    std::string code_;
};

// A line link as the seat's lines; null for none.
std::unique_ptr<Wire> Wired(std::unique_ptr<LineLink> link);

// A short code for a game, from the system's randomness: four digits.
std::string MakeCode();

}  // namespace kalmiro::net
