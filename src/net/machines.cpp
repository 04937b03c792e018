/*
 * Sets up this machine's end of a two-machine game. Hosting opens a listener and returns at once;
 * joining waits until the host has accepted the join or the attempt has failed. Both ways build a
 * RemotePlayer whose dial function yields new links wrapped as Wires, then put it in the game's
 * seat for the far side. The game holds plain pointers into the TwoMachines object, so that object
 * has to outlive their use, and its destructor takes them out again.
 */
#include "net/machines.h"

#include <ostream>
#include <random>

namespace kalmiro::net {

namespace {

class LinkWire : public Wire {
public:
    explicit LinkWire(std::unique_ptr<LineLink> link) : link_(std::move(link)) {}
    bool Send(std::string_view line) override { return link_->Send(line); }
    void Flush(double seconds) override { link_->Flush(seconds); }
    Status Receive(std::string& line, double seconds) override {
        switch (link_->Receive(line, seconds)) {
            case LineLink::Status::Line: return Status::Line;
            case LineLink::Status::Nothing: return Status::Nothing;
            case LineLink::Status::Closed: return Status::Closed;
            case LineLink::Status::TooLong: return Status::TooLong;
        }
        // Reached only for a value outside the four cases; it counts as a closed link.
        return Status::Closed;
    }
    void Close() override { link_->Close(); }
    std::string Peer() const override { return link_->Peer(); }

private:
    std::unique_ptr<LineLink> link_;
};

}  // namespace

// Null passes through because the dial loops in RemotePlayer read it as no connection yet.
std::unique_ptr<Wire> Wired(std::unique_ptr<LineLink> link) {
    return link ? std::make_unique<LinkWire>(std::move(link)) : nullptr;
}

std::string MakeCode() {
    std::random_device random;
    // The remainder is 0 to 8999, so the sum is 1000 to 9999 and needs no leading zero: 12345
    // leaves 3345 and gives 4345.
    return std::to_string(1000 + random() % 9000);
}

std::unique_ptr<TwoMachines> TwoMachines::Start(const MachineOptions& options, Game& game, Platform& platform,
                                                std::ostream& log, std::string* error) {
    // The constructor is private, out of make_unique's reach. An early return destroys this
    // half-built object.
    std::unique_ptr<TwoMachines> machines(new TwoMachines(game));
    RemoteOptions remote;
    remote.log = &log;
    if (!options.host.empty()) {
        const auto where = ParseEndpoint(options.host, false, error);
        if (!where) return nullptr;
        machines->listener_ = Listener::Open(*where, error);
        if (!machines->listener_) return nullptr;
        machines->code_ = options.secret.empty() ? MakeCode() : options.secret;
        remote.hosting = true;
        remote.side = Opponent(options.hostSide);
        remote.code = machines->code_;
        // The lambda keeps a plain pointer. listener_ is declared before remote_, so it is
        // destroyed after the player that dials through it.
        Listener* listener = machines->listener_.get();
        remote.dial = [listener](double seconds) { return Wired(listener->Accept(seconds)); };
        machines->remote_ = std::make_unique<RemotePlayer>(game, platform, remote);
        log << "kalmiro: waiting for " << kSideName[remote.side] << " on " << listener->Where()
            << (options.secret.empty() ? "; the game's code is " + machines->code_ : std::string())
            << " (kalmiro --join HOST:" << listener->Port() << " --secret CODE)\n"
            << std::flush;
        machines->hosting_ = {true, nullptr};
    } else {
        const auto where = ParseEndpoint(options.join, true, error);
        if (!where) return nullptr;
        remote.hosting = false;
        remote.code = options.secret;
        // Copied into the lambda, which runs again at each redial, long after `where` is gone.
        const Endpoint to = *where;
        remote.dial = [to](double seconds) { return Wired(LineLink::Connect(to, seconds, nullptr)); };
        machines->remote_ = std::make_unique<RemotePlayer>(game, platform, remote);
        // The host's answer decides the sides, so RemoteSide() below is right only after this
        // succeeds. `error` must not be null.
        if (std::string why = machines->remote_->JoinFirst(options.joinSeconds); !why.empty()) {
            *error = "cannot join " + EndpointText(to) + ": " + why;
            return nullptr;
        }
        machines->code_ = options.secret;
        machines->hosting_ = {true, machines->remote_.get()};
    }
    game.Seats[machines->remote_->RemoteSide()] = machines->remote_.get();
    game.Linked = &machines->hosting_;
    return machines;
}

TwoMachines::~TwoMachines() {
    // Only pointers still naming this object's own members are cleared; a seat given to another
    // player since is left alone.
    for (Side side : {kBlack, kWhite})
        if (game_.Seats[side] == remote_.get()) game_.Seats[side] = nullptr;
    if (game_.Linked == &hosting_) game_.Linked = nullptr;
}

}  // namespace kalmiro::net
