// The line link between two machines, over loopback: where it listens and connects, whole lines
// both ways however the bytes come, and every way a peer can break it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/link.h"
#include "platform/process.h"

namespace kalmiro::net {
namespace {

using Status = LineLink::Status;

const Endpoint kLoopbackAnyPort{"127.0.0.1", "0"};

// A peer that writes raw bytes and reads them, as any program on the other machine might.
class RawPeer {
public:
    explicit RawPeer(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawPeer() { Close(); }
    bool Connected() const { return fd_ >= 0; }
    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // What has come within `seconds`, until `count` bytes are there or the link ends.
    std::string Read(std::size_t count, double seconds) {
        std::string got;
        const double until = RealSeconds() + seconds;
        timeval wait{0, 100 * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        while (got.size() < count && RealSeconds() < until) {
            char buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) break;
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A listener on a free loopback port, our side of the link accepted from a raw peer.
struct RawPair {
    RawPair() {
        std::string error;
        listener = Listener::Open(kLoopbackAnyPort, &error);
        EXPECT_TRUE(listener) << error;
        if (!listener) return;
        peer = std::make_unique<RawPeer>(listener->Port());
        ours = listener->Accept(5);
    }
    bool Ready() const { return listener && peer && peer->Connected() && ours; }
    std::unique_ptr<Listener> listener;
    std::unique_ptr<RawPeer> peer;
    std::unique_ptr<LineLink> ours;
};

TEST(Endpoint, HostAndJoinTextsAreReadOrRefusedWithTheReason) {
    struct Good {
        const char* text;
        bool hostRequired;
        const char* host;
        const char* port;
        const char* shown;
    };
    for (const Good& c : {
             Good{"5000", false, "127.0.0.1", "5000", "127.0.0.1:5000"},
             Good{"0", false, "127.0.0.1", "0", "127.0.0.1:0"},
             Good{"0.0.0.0:5000", false, "0.0.0.0", "5000", "0.0.0.0:5000"},
             Good{"go.example.org:65535", true, "go.example.org", "65535", "go.example.org:65535"},
             Good{"[::1]:5000", true, "::1", "5000", "[::1]:5000"},
             Good{"[::]:0", false, "::", "0", "[::]:0"},
             Good{"[fe80::1%eth0]:7", true, "fe80::1%eth0", "7", "[fe80::1%eth0]:7"},
             Good{"localhost:05000", true, "localhost", "5000", "localhost:5000"},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto endpoint = ParseEndpoint(c.text, c.hostRequired, &error);
        ASSERT_TRUE(endpoint) << error;
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(EndpointText(*endpoint), c.shown);
    }
    struct Bad {
        const char* text;
        bool hostRequired;
        const char* why;
    };
    for (const Bad& c : {
             Bad{"", false, "no port given"},
             Bad{"5000", true, "no host given"},
             Bad{"host:", true, "no port given"},
             Bad{":5000", false, "no host before the :"},
             Bad{"65536", false, "is not a number from 0 to 65535"},
             Bad{"100000", false, "is not a number from 0 to 65535"},
             Bad{"-1", false, "is not a number from 0 to 65535"},
             Bad{"+80", false, "is not a number from 0 to 65535"},
             Bad{"50 00", false, "is not a number from 0 to 65535"},
             Bad{"http", false, "is not a number from 0 to 65535"},
             Bad{"host:0", true, "port 0 is no port to connect to"},
             Bad{"::1:5000", true, "an IPv6 address goes in brackets"},
             Bad{"[::1]", true, "no :PORT after the address"},
             Bad{"[::1]5000", true, "no :PORT after the address"},
             Bad{"[::1:5000", true, "no ] after the IPv6 address"},
             Bad{"[]:5000", true, "no IPv6 address in the brackets"},
             Bad{"a host:5000", true, "is not a host name or address"},
             Bad{" 127.0.0.1:5000", true, "is not a host name or address"},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseEndpoint(c.text, c.hostRequired, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// Two of our own links, both ways: the port asked as 0 is a real one, each end names the other,
// and a line's bytes come as they were sent (a NUL, a CR inside, an empty line).
TEST(LineLink, ConnectsToAPortOfItsOwnAndCarriesLinesBothWays) {
    std::string error;
    auto listener = Listener::Open(kLoopbackAnyPort, &error);
    ASSERT_TRUE(listener) << error;
    ASSERT_GT(listener->Port(), 0);
    EXPECT_EQ(listener->Where(), "127.0.0.1:" + std::to_string(listener->Port()));
    auto joined = LineLink::Connect({"127.0.0.1", std::to_string(listener->Port())}, 5, &error);
    ASSERT_TRUE(joined) << error;
    auto host = listener->Accept(5);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->Peer().rfind("127.0.0.1:", 0), 0u) << host->Peer();
    EXPECT_EQ(joined->Peer(), listener->Where());

    const std::string odd("a\0b\rc", 5);
    for (const std::string& text : {std::string("play black D4"), odd, std::string()}) {
        ASSERT_TRUE(joined->Send(text));
        std::string line;
        ASSERT_EQ(host->Receive(line, 5), Status::Line);
        EXPECT_EQ(line, text);
        ASSERT_TRUE(host->Send("= " + text));
        ASSERT_EQ(joined->Receive(line, 5), Status::Line);
        EXPECT_EQ(line, "= " + text);
    }
    std::string line;
    EXPECT_EQ(host->Receive(line, 0), Status::Nothing);
    EXPECT_EQ(host->Receive(line, 0.05), Status::Nothing);

    // Far more than the system takes at once (its buffers kept small): Flush sends it all
    // while the peer reads.
    const int small = 16 * 1024;
    setsockopt(host->Descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(joined->Descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::string row(999, 'r');
    constexpr int kRows = 800;
    for (int i = 0; i < kRows; ++i) ASSERT_TRUE(host->Send(row));
    ASSERT_GT(host->Queued(), 0u);
    std::thread reader([&] {
        int rows = 0;
        for (std::string got; rows < kRows && joined->Receive(got, 10) == Status::Line && got == row;) ++rows;
        EXPECT_EQ(rows, kRows);
    });
    EXPECT_TRUE(host->Flush(20));
    EXPECT_EQ(host->Queued(), 0u);
    reader.join();
}

// However the peer's bytes are cut, a line comes whole and only once its end has come: one
// byte at a time, a CR LF cut between its two bytes, several lines in one write.
TEST(LineLink, ALineComesWholeHoweverItsBytesAreCut) {
    RawPair pair;
    ASSERT_TRUE(pair.Ready());
    std::string line;
    const std::string text = "genmove white and a long tail to go byte by byte";
    for (char c : text) {
        ASSERT_TRUE(pair.peer->Write(std::string(1, c)));
        ASSERT_EQ(pair.ours->Receive(line, 0.002), Status::Nothing) << "a line before its end";
    }
    ASSERT_TRUE(pair.peer->Write("\r"));
    ASSERT_EQ(pair.ours->Receive(line, 0.02), Status::Nothing);
    ASSERT_TRUE(pair.peer->Write("\n"));
    ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
    EXPECT_EQ(line, text);

    ASSERT_TRUE(pair.peer->Write("one\r\ntwo\n\r\nthree\rfour\n"));
    for (const char* expected : {"one", "two", "", "three\rfour"}) {
        ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(pair.ours->Receive(line, 0.02), Status::Nothing);
}

// A line of 64 KiB is a line, with LF or CR LF; one byte more is a broken peer, whether its
// end has come or not: the lines before it come, then the link is closed.
TEST(LineLink, ALineLongerThanTheLongestClosesTheLink) {
    const std::size_t longest = LineLink::kLongestLine;
    struct Case {
        std::string bytes;
        bool whole;
    };
    for (const Case& c : {
             Case{std::string(longest, 'x') + "\n", true},
             Case{std::string(longest, 'x') + "\r\n", true},
             Case{std::string(longest + 1, 'x') + "\n", false},
             Case{std::string(longest + 1, 'x') + "\r\n", false},
             Case{std::string(3 * longest, 'x'), false},  // no end in sight
         }) {
        SCOPED_TRACE(c.bytes.size());
        RawPair pair;
        ASSERT_TRUE(pair.Ready());
        ASSERT_TRUE(pair.peer->Write("before\n" + c.bytes));
        std::string line;
        ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
        EXPECT_EQ(line, "before");
        if (c.whole) {
            ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
            EXPECT_EQ(line, std::string(longest, 'x'));
            EXPECT_TRUE(pair.ours->Open());
            continue;
        }
        EXPECT_EQ(pair.ours->Receive(line, 5), Status::TooLong);
        EXPECT_FALSE(pair.ours->Open());
        EXPECT_EQ(pair.ours->Receive(line, 0), Status::Closed);
        EXPECT_FALSE(pair.ours->Send("anything"));
    }
}

// A peer that closes: the whole lines it sent first still come, a line it left without its end
// does not, and then the link is closed for good.
TEST(LineLink, APeerThatClosesGivesItsLastLinesThenClosed) {
    RawPair pair;
    ASSERT_TRUE(pair.Ready());
    ASSERT_TRUE(pair.peer->Write("= last\n\nhalf a li"));
    pair.peer->Close();
    std::string line;
    ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
    EXPECT_EQ(line, "= last");
    ASSERT_EQ(pair.ours->Receive(line, 5), Status::Line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(pair.ours->Receive(line, 5), Status::Closed);
    EXPECT_FALSE(pair.ours->Open());
    EXPECT_EQ(pair.ours->Receive(line, 0), Status::Closed);
    EXPECT_FALSE(pair.ours->Send("quit"));  // and no SIGPIPE ends the test

    // Closed from our side: nothing more is sent or taken.
    RawPair other;
    ASSERT_TRUE(other.Ready());
    ASSERT_TRUE(other.peer->Write("unread\n"));
    other.ours->Close();
    EXPECT_EQ(other.ours->Receive(line, 0.1), Status::Closed);
    EXPECT_FALSE(other.ours->Send("x"));
    EXPECT_EQ(other.peer->Read(1, 5), "");  // the peer sees the end
}

// A peer that reads nothing: sends never block the game, and once the queue is past its bound
// the link is closed. Bounded: far fewer sends than would fill memory.
TEST(LineLink, APeerThatNeverReadsIsCutOffAtTheQueuesBound) {
    RawPair pair;
    ASSERT_TRUE(pair.Ready());
    const std::string row(1023, 'q');
    std::size_t sent = 0;
    const std::size_t most = 256 * LineLink::kLongestQueue;
    while (sent < most && pair.ours->Send(row)) sent += row.size() + 1;
    ASSERT_LT(sent, most) << "never cut off";
    EXPECT_GE(sent, LineLink::kLongestQueue);
    EXPECT_FALSE(pair.ours->Open());
    EXPECT_FALSE(pair.ours->Flush(1));
    std::string line;
    EXPECT_EQ(pair.ours->Receive(line, 0), Status::Closed);
}

TEST(LineLink, AcceptWithNobodyComingAndConnectWithNobodyListeningGiveNothing) {
    std::string error;
    auto listener = Listener::Open(kLoopbackAnyPort, &error);
    ASSERT_TRUE(listener) << error;
    EXPECT_FALSE(listener->Accept(0));
    EXPECT_FALSE(listener->Accept(0.2));
    // A port nobody listens on any more.
    const Endpoint gone{"127.0.0.1", std::to_string(listener->Port())};
    listener.reset();
    EXPECT_FALSE(LineLink::Connect(gone, 5, &error));
    EXPECT_EQ(error, "Connection refused");
    // A port already taken cannot be listened on.
    auto first = Listener::Open(kLoopbackAnyPort, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(Listener::Open({"127.0.0.1", std::to_string(first->Port())}, &error));
    EXPECT_EQ(error, "Address already in use");
}

// Once the run is to end (a SIGTERM while it waits), every wait ends at once: a receive, an
// accept, a flush to a peer that reads nothing, a connect. In a child process, since the run's
// end lasts for good. Each wait is far longer than the child is given.
TEST(LineLinkDeathTest, TheRunsEndEndsEveryWaitAtOnce) {
    EXPECT_EXIT(
        {
            EndRunOnSignals();
            RawPair pair;
            if (!pair.Ready()) std::_Exit(3);
            const std::string row(1023, 'q');
            while (pair.ours->Queued() == 0 && pair.ours->Send(row)) {
            }
            // The signal is taken by a thread of its own: the waits are woken by the run's
            // end, not by a signal breaking into them.
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
            std::thread signal([term] {
                pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                kill(getpid(), SIGTERM);
            });
            const double start = RealSeconds();
            std::string line;
            const Status received = pair.ours->Receive(line, 60);
            signal.join();
            const bool accepted = pair.listener->Accept(60) != nullptr;
            pair.ours->Flush(60);
            std::string error;
            const bool connected = LineLink::Connect({"127.0.0.1", std::to_string(pair.listener->Port())}, 60, &error) != nullptr;
            const bool quick = RealSeconds() - start < 30;
            std::_Exit(received == Status::Nothing && !accepted && !connected && quick ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Many megabytes of lines read in proportion to their size (KALMIRO_LINK_MEGABYTES sets how
// many, for a run timed by hand): every line comes, in order, none cut or joined.
TEST(LineLink, ManyMegabytesOfLinesComeInOrder) {
    const char* asked = std::getenv("KALMIRO_LINK_MEGABYTES");
    const std::size_t megabytes = asked ? std::strtoul(asked, nullptr, 10) : 16;
    RawPair pair;
    ASSERT_TRUE(pair.Ready());
    const std::size_t lines = megabytes * 1024 * 1024 / 64;
    std::thread writer([&] {
        std::string chunk;
        for (std::size_t i = 0; i < lines; ++i) {
            std::string number = std::to_string(i);
            chunk += number + std::string(63 - number.size(), '.') + "\n";
            // Writes of an odd size, so lines are cut everywhere.
            if (chunk.size() >= 40009 || i + 1 == lines) {
                if (!pair.peer->Write(chunk)) return;
                chunk.clear();
            }
        }
    });
    std::size_t got = 0;
    std::string line;
    while (got < lines && pair.ours->Receive(line, 10) == Status::Line) {
        const std::string number = std::to_string(got);
        if (line != number + std::string(63 - number.size(), '.')) break;
        ++got;
    }
    writer.join();
    EXPECT_EQ(got, lines) << "line " << got << ": " << line.substr(0, 80);
}

}  // namespace
}  // namespace kalmiro::net
