#pragma once
// Lines of text between two machines over TCP: one side listens, the other connects, and each
// then sends and receives whole lines. Nothing here knows what the lines say; every wait is
// bounded and ends at once when the run is to end (platform/process.h), and a send never
// blocks the game.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kalmiro::net {

// Where to listen or connect: "[ADDRESS:]PORT" to host (no address: 127.0.0.1, this machine
// only), "HOST:PORT" to join; an IPv6 address in brackets ("[::1]:5000"). PORT 0 to host on
// any free port (tests).
struct Endpoint {
    std::string host;  // a name or an address, an IPv6 one without its brackets
    std::string port;  // decimal digits, 0..65535
};
// Nothing, with `error` saying why, for a text that names no place: an empty or non-numeric
// port, one past 65535, a bare IPv6 address, a host with blanks. Joining (`hostRequired`)
// needs a host and a port other than 0.
std::optional<Endpoint> ParseEndpoint(std::string_view text, bool hostRequired, std::string* error);
std::string EndpointText(const Endpoint& endpoint);  // "127.0.0.1:5000", "[::1]:5000"

class LineLink;

class Listener {
public:
    // Listening on `where`, or null with `error` saying why in a few words (the port taken, no
    // such address), the place itself left for the caller to name.
    static std::unique_ptr<Listener> Open(const Endpoint& where, std::string* error);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // A connection within `seconds` of real time (0: only one already waiting), else null.
    std::unique_ptr<LineLink> Accept(double seconds);
    int Port() const { return port_; }  // the port bound (the real one when 0 was asked)
    std::string Where() const { return where_; }  // "127.0.0.1:41234"
    int Descriptor() const { return fd_; }

private:
    Listener(int fd, int port, std::string where) : fd_(fd), port_(port), where_(std::move(where)) {}
    int fd_;
    int port_;
    std::string where_;
};

class LineLink {
public:
    static constexpr std::size_t kLongestLine = 64 * 1024;  // a longer line is a broken peer
    // What may wait unsent, beyond what the system holds for the peer: a peer that reads
    // nothing for this long has stopped following.
    static constexpr std::size_t kLongestQueue = 1024 * 1024;

    // Connected within `seconds` of real time, or null with `error` saying why in a few words
    // ("Connection refused", "no answer in time").
    static std::unique_ptr<LineLink> Connect(const Endpoint& to, double seconds, std::string* error);
    // Over a connected stream socket, which it owns from now on.
    explicit LineLink(int fd);
    ~LineLink();
    LineLink(const LineLink&) = delete;
    LineLink& operator=(const LineLink&) = delete;

    // Queues one line (its "\n" added) and sends what it can without blocking; false once the
    // link is closed or broken. A queue past kLongestQueue closes it.
    bool Send(std::string_view line);
    // Sends what is queued, waiting at most `seconds`; false when the link broke. What is left
    // unsent in time stays queued (Queued()).
    bool Flush(double seconds);
    std::size_t Queued() const { return out_.size() - sent_; }

    enum class Status { Line, Nothing, Closed, TooLong };
    // The next whole line (ended by LF or CR LF, the end stripped) within `seconds` (0: only
    // what has come). Closed when the peer closed or the link broke, once the lines that came
    // before are taken; TooLong closes it too. While it waits, the queue goes on being sent.
    Status Receive(std::string& line, double seconds);

    bool Open() const { return fd_ >= 0; }
    void Close();
    std::string Peer() const { return peer_; }  // the other end, for notes: "127.0.0.1:40000"
    int Descriptor() const { return fd_; }

private:
    // Sends from the queue what the system takes now; false when the link broke (closed then).
    bool SendQueued();
    // Reads what has come; false when the peer closed or the link broke (closed then).
    bool ReadSome();
    // Takes the next whole line out of what came, if there is one.
    std::optional<Status> TakeLine(std::string& line);
    // Waits at most until `deadline` for the socket to be readable (`reading`) or, while
    // something is queued, writable; false when nothing came in time or the run is to end.
    bool Await(bool reading, double deadline);

    int fd_;
    std::string peer_;
    std::string in_;             // what came and no line has taken yet, from `taken_` on
    std::size_t taken_ = 0;
    std::size_t searched_ = 0;   // in_[taken_, searched_) holds no LF
    std::string out_;            // the queue, from `sent_` on
    std::size_t sent_ = 0;
    bool tooLong_ = false;       // a line past kLongestLine came: nothing after it is taken
};

}  // namespace kalmiro::net
