/*
 * Opens TCP connections, by listening or by connecting, and carries lines of text over them. An
 * endpoint's text is parsed, resolved to addresses, and these are tried in turn until one gives a
 * descriptor, which a Listener or LineLink then owns and closes. Outgoing lines gather in out_,
 * with sent_ marking how much has gone; incoming bytes gather in in_, with taken_ marking the
 * lines handed out and searched_ the bytes already scanned for a newline. Sockets never block:
 * waits go through AwaitDescriptor, which the run's end also wakes. Only name resolving lies
 * outside the deadlines.
 */
#include "platform/link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

namespace kalmiro::net {

namespace {

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// The length is checked before the conversion, so std::stoi sees at most five digits and cannot
// overflow: "99999" is converted and refused, "123456" is never converted. Leading zeros pass, as
// in "00080".
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return std::stoi(std::string(text)) <= 65535;
}

// A host name or an IPv4 address as the resolver takes it; an IPv6 address (in brackets) may
// also hold colons and a zone after '%'.
bool IsHost(std::string_view text, bool bracketed) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
                        (bracketed && (c == ':' || c == '%'));
        if (!ok) return false;
    }
    return true;
}

// Milliseconds from now until `deadline` (seconds of RealSeconds()), for poll.
int MillisecondsUntil(double deadline) {
    // A deadline already past gives 0, so poll looks once and does not wait.
    const double left = std::max(0.0, deadline - RealSeconds());
    // Rounded up, as 0.4 ms cut to 0 would make the caller's loop spin until the deadline. The cap
    // of a day, 86,400,000 ms, keeps the value within an int.
    return static_cast<int>(std::min(std::ceil(left * 1000), 24.0 * 3600 * 1000));
}

// Waits for `events` on `fd` and for the run's end; the events that came, 0 for none in time
// and for the run's end.
short AwaitDescriptor(int fd, short events, double deadline) {
    for (;;) {
        if (RunEnding()) return 0;
        // The second descriptor wakes the poll when the run ends, however far off the deadline is.
        pollfd fds[2] = {{fd, events, 0}, {RunEndingDescriptor(), POLLIN, 0}};
        const int ready = poll(fds, 2, MillisecondsUntil(deadline));
        // The time left is worked out afresh from the deadline, so signals do not lengthen the
        // wait.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || RunEnding()) return 0;
        // May be POLLERR or POLLHUP, which poll reports unasked; the caller learns what happened
        // from its next call on the socket.
        if (fds[0].revents) return fds[0].revents;
    }
}

// The address of a socket's end as "host:port", numbers only.
std::string AddressText(const sockaddr_storage& address, socklen_t length, int* port = nullptr) {
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // The numeric flags keep this from asking a name server, which could block.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    if (port) *port = std::atoi(service);
    return EndpointText({host, service});
}

// Owns the resolver's list, so that every early return of the callers frees it.
struct Addresses {
    addrinfo* list = nullptr;
    ~Addresses() {
        if (list) freeaddrinfo(list);
    }
};

// The addresses `endpoint` names; false with `error` saying why when it names none.
bool Resolve(const Endpoint& endpoint, bool passive, Addresses& into, std::string* error) {
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted; callers try them in the order the resolver gives.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    const int failed = getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &into.list);
    if (failed != 0) return Fail(error, endpoint.host + ": " + gai_strerror(failed));
    return true;
}

// Over a link no send may raise SIGPIPE: a peer that went away is a link closed, not the end of
// the game.
void KeepSignalsAway([[maybe_unused]] int fd) {
#ifdef SO_NOSIGPIPE
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}
#ifdef MSG_NOSIGNAL
// Where this flag exists, it goes with each send; the socket option above does the same work once
// per socket on systems that have that instead.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

}  // namespace

// Takes "[::1]:4000", "somehost:4000" or, where no host is required, a bare "4000". The first
// fault found is the one reported.
std::optional<Endpoint> ParseEndpoint(std::string_view text, bool hostRequired, std::string* error) {
    auto refuse = [&](std::string why) {
        Fail(error, std::move(why));
        return std::nullopt;
    };
    Endpoint endpoint;
    std::string_view port;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return refuse("no ] after the IPv6 address");
        endpoint.host = std::string(text.substr(1, close - 1));
        if (!IsHost(endpoint.host, true)) return refuse("no IPv6 address in the brackets");
        if (close + 1 >= text.size() || text[close + 1] != ':')
            return refuse("no :PORT after the address");
        // With nothing after the colon this is an empty view, not an error: close + 2 is at most
        // the text's size. The check for an empty port below refuses it.
        port = text.substr(close + 2);
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        if (text.find(':', colon + 1) != std::string_view::npos)
            return refuse("an IPv6 address goes in brackets: [ADDRESS]:PORT");
        endpoint.host = std::string(text.substr(0, colon));
        if (endpoint.host.empty()) return refuse("no host before the :");
        if (!IsHost(endpoint.host, false))
            return refuse("\"" + endpoint.host + "\" is not a host name or address");
        port = text.substr(colon + 1);
    } else {
        if (hostRequired) return refuse("no host given (HOST:PORT)");
        // A port alone means this machine only: a listener bound to the loopback address cannot be
        // reached from outside.
        endpoint.host = "127.0.0.1";
        port = text;
    }
    if (port.empty()) return refuse("no port given");
    if (!IsPort(port)) return refuse("the port \"" + std::string(port) + "\" is not a number from 0 to 65535");
    // Going through a number drops leading zeros, so "00080" becomes "80" and "000" becomes "0",
    // which the next check then recognises.
    endpoint.port = std::to_string(std::stoi(std::string(port)));
    // For listening, port 0 is allowed: the system picks a free port, which Listener::Open reads
    // back.
    if (hostRequired && endpoint.port == "0") return refuse("port 0 is no port to connect to");
    return endpoint;
}

std::string EndpointText(const Endpoint& endpoint) {
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + endpoint.port;
}

std::unique_ptr<Listener> Listener::Open(const Endpoint& where, std::string* error) {
    Addresses addresses;
    if (!Resolve(where, true, addresses, error)) return nullptr;
    std::string why = "no address to listen on";
    for (const addrinfo* a = addresses.list; a; a = a->ai_next) {
        // Non-blocking, because Accept calls accept4 before it waits; a blocking socket would hold
        // it there past its deadline.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        // A port just left by an earlier game can be taken again at once.
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 8) != 0) {
            // Taken before close, which may change errno.
            why = std::strerror(errno);
            close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        // Asks the socket rather than `where`, since only the socket knows the port the system
        // chose for port 0.
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        int port = 0;
        std::string text = AddressText(bound, length, &port);
        return std::unique_ptr<Listener>(new Listener(fd, port, std::move(text)));
    }
    // When every address failed, this is the last one's reason.
    Fail(error, why);
    return nullptr;
}

Listener::~Listener() {
    if (fd_ >= 0) close(fd_);
}

// Tries before it waits, so even with 0 seconds a connection already waiting is taken. Null means
// no connection in time, the run's end or a failed socket.
std::unique_ptr<LineLink> Listener::Accept(double seconds) {
    const double deadline = RealSeconds() + std::max(0.0, seconds);
    for (;;) {
        if (RunEnding()) return nullptr;
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return std::make_unique<LineLink>(fd);
        // A connection that was given up before we took it is no connection: wait on.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) return nullptr;
        if (RealSeconds() >= deadline) return nullptr;
        // The result is not needed: the next pass checks the run's end, the socket and the
        // deadline itself.
        AwaitDescriptor(fd_, POLLIN, deadline);
    }
}

// One deadline covers all the addresses together: a refused address passes on to the next, but
// running out of time ends the whole attempt.
std::unique_ptr<LineLink> LineLink::Connect(const Endpoint& to, double seconds, std::string* error) {
    const double deadline = RealSeconds() + std::max(0.0, seconds);
    Addresses addresses;
    if (!Resolve(to, false, addresses, error)) return nullptr;
    std::string why = "no address to connect to";
    for (const addrinfo* a = addresses.list; a; a = a->ai_next) {
        if (RunEnding()) {
            Fail(error, "the run is ending");
            return nullptr;
        }
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        int failed = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (failed == EINPROGRESS) {
            if (!AwaitDescriptor(fd, POLLOUT, deadline)) {
                close(fd);
                Fail(error, RunEnding() ? "the run is ending" : "no answer in time");
                return nullptr;
            }
            socklen_t length = sizeof failed;
            // A socket turns writable when its connection attempt is settled, well or badly;
            // SO_ERROR tells which, leaving 0 in `failed` for success.
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failed, &length) != 0) failed = errno;
        }
        if (failed == 0) return std::make_unique<LineLink>(fd);
        why = std::strerror(failed);
        close(fd);
    }
    Fail(error, why);
    return nullptr;
}

// Takes over the descriptor. It sets the non-blocking flag itself, since the loops below rely on
// EAGAIN to know when to stop.
LineLink::LineLink(int fd) : fd_(fd) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    // A move is one small line: it goes at once, not when more would fill a packet.
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    KeepSignalsAway(fd_);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    peer_ = getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0 ? AddressText(peer, length) : "?";
}

LineLink::~LineLink() { Close(); }

void LineLink::Close() {
    if (fd_ >= 0) close(fd_);
    // Marks the link closed, so a second Close does nothing; the descriptor's number may by then
    // belong to another file.
    fd_ = -1;
    in_.clear();
    taken_ = searched_ = 0;
    out_.clear();
    sent_ = 0;
}

// True means the line was queued, not that the peer has it. The line must hold no newline of its
// own, or the peer reads two lines.
bool LineLink::Send(std::string_view line) {
    if (fd_ < 0) return false;
    out_.append(line);
    out_ += '\n';
    if (!SendQueued()) return false;
    // Measured after the attempt to send, so only what the socket would not take counts. A peer
    // that stops reading loses the link instead of letting the queue grow without end.
    if (Queued() > kLongestQueue) {
        Close();
        return false;
    }
    return true;
}

// True also when the socket is full and bytes remain queued; false only when the link is closed.
bool LineLink::SendQueued() {
    while (fd_ >= 0 && sent_ < out_.size()) {
        const ssize_t n = send(fd_, out_.data() + sent_, out_.size() - sent_, kSendFlags);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            Close();
            return false;
        }
    }
    if (fd_ < 0) return false;
    // What was sent leaves the queue's front, never a byte at a time.
    if (sent_ == out_.size()) {
        out_.clear();
        sent_ = 0;
    } else if (sent_ >= 64 * 1024 && sent_ * 2 >= out_.size()) {
        // Erasing moves the bytes that remain, so it waits until they are no more than those sent:
        // with 70,000 sent of 100,000 the other 30,000 move, with 70,000 of 200,000 nothing does
        // yet.
        out_.erase(0, sent_);
        sent_ = 0;
    }
    return true;
}

bool LineLink::Flush(double seconds) {
    const double deadline = RealSeconds() + std::max(0.0, seconds);
    for (;;) {
        if (!SendQueued()) return false;
        if (Queued() == 0) return true;
        // Time running out is no failure: true here means only that the link is still open,
        // perhaps with bytes unsent.
        if (RealSeconds() >= deadline || !Await(false, deadline)) return Open();
    }
}

bool LineLink::Await(bool reading, double deadline) {
    // POLLOUT is asked for only with something to send: an idle socket is nearly always writable,
    // and poll would return at once, over and over.
    const short events = static_cast<short>((reading ? POLLIN : 0) | (Queued() > 0 ? POLLOUT : 0));
    return AwaitDescriptor(fd_, events, deadline) != 0;
}

bool LineLink::ReadSome() {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            in_.append(buffer, static_cast<std::size_t>(n));
            // Returns after one successful read, so the caller takes lines and checks their length
            // before more is buffered. False means nothing has come or the link closed; fd_ tells
            // which.
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        // The peer closed, or the link broke: the whole lines that came are still taken.
        close(fd_);
        fd_ = -1;
        // Close() is not used here, as it would also empty in_.
        out_.clear();
        sent_ = 0;
        return false;
    }
}

// Gives the next whole line from in_, or nullopt when more bytes are needed.
std::optional<LineLink::Status> LineLink::TakeLine(std::string& line) {
    if (tooLong_) return std::nullopt;
    const auto end = in_.find('\n', searched_);
    if (end == std::string::npos) {
        // These bytes hold no newline, so the next call scans only what comes after them.
        searched_ = in_.size();
        // What is left of a line moves to the front once the lines before it are taken.
        if (taken_ > 0) {
            in_.erase(0, taken_);
            // Both marks move with the text: with "ab" taken from "ab\ncd", taken_ is 3 and
            // searched_ 5; after the erase they are 0 and 2.
            searched_ -= taken_;
            taken_ = 0;
        }
        // One byte more may be the CR of a CR LF.
        if (in_.size() > kLongestLine + 1) {
            Close();
            // Stays set, so the long line is reported once and later calls to Receive give Closed.
            tooLong_ = true;
            return Status::TooLong;
        }
        return std::nullopt;
    }
    // Drops the CR of a CR LF: for "hi\r\n" end is 3 and stop is 2. The first test keeps an empty
    // line from looking at a byte before its own start.
    const std::size_t stop = end > taken_ && in_[end - 1] == '\r' ? end - 1 : end;
    // Needed besides the check above, as a long line can arrive together with its newline in one
    // read.
    if (stop - taken_ > kLongestLine) {
        Close();
        tooLong_ = true;
        return Status::TooLong;
    }
    line.assign(in_, taken_, stop - taken_);
    taken_ = searched_ = end + 1;
    if (taken_ == in_.size()) {
        in_.clear();
        taken_ = searched_ = 0;
    }
    return Status::Line;
}

LineLink::Status LineLink::Receive(std::string& line, double seconds) {
    const double deadline = RealSeconds() + std::max(0.0, seconds);
    for (;;) {
        // Lines already buffered come first, even when the link has closed or the run is ending.
        if (auto status = TakeLine(line)) return *status;
        if (fd_ < 0) return Status::Closed;
        if (RunEnding()) return Status::Nothing;
        // Queued lines go out while waiting for the peer's. On failure the link is closed, and the
        // next pass returns Closed.
        if (!SendQueued()) continue;
        if (ReadSome()) continue;
        if (fd_ < 0) continue;
        // Checked after the read, so a call with 0 seconds still picks up what has arrived.
        if (RealSeconds() >= deadline) return Status::Nothing;
        if (!Await(true, deadline) && (RunEnding() || RealSeconds() >= deadline)) return Status::Nothing;
    }
}

}  // namespace kalmiro::net
