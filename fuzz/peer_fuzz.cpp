// Any bytes as what the other machine says to a host. The bytes are split into lines; each line
// is read alone (net::ParseMessage), then all of them come over a real line link (a socket pair
// under the TCP link's own line reader) to the host's seat for White, while the host's person
// plays a short scripted game as Black. Whatever the peer says, the host must neither crash nor
// hang, and after every line: the board holds only the codes a scene shows, the ban is sound,
// the cursor of a turn stands on a cell, the board is its record's; no line past 64 KiB is
// taken, and one over a joined link is said as the broken link; no Black stone and no take-back of Black's comes
// from the peer, and no White stone lands where this game's rules refuse one (a stone, the ban).
//
// Three bytes steer the peer, a line of their own or its first byte: a line of 0x01 alone sends
// nothing more until the game asks the peer for a key it has not (its turn, its question); a line
// beginning with 0x02 is sent padded to one byte past 64 KiB, one beginning with 0x03 to 64 KiB
// exactly. A link the host closes is dialled again with the lines left (a wrong code, then the
// right one).
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "headless/session.h"
#include "net/machines.h"
#include "net/remote.h"
#include "platform/link.h"
#include "robust/invariants.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "peer_fuzz: %s\n", what.c_str());
    std::abort();
}

constexpr std::size_t kLongestLine = net::LineLink::kLongestLine;
constexpr char kPause = '\x01';
constexpr char kPastLongest = '\x02';
constexpr char kLongest = '\x03';
// Padded lines are sent this many times at most, so an input stays a few hundred KiB.
constexpr int kMostPadded = 4;
constexpr const char* kCode = "4711";

// The host's person: the set-up, then Black's stones of a game with captures and a ko (the
// seeds are White's side of it, as a joining machine sent it).
constexpr const char* kHostScript =
    "keys 1\nline \"KIM\"\nline \"LEE\"\nline \"0:00:20\"\n"
    "keys W SPACE\nkeys Z A A SPACE\nkeys Z A A SPACE\nkeys Z Z S S SPACE\nkeys S SPACE\nkeys Z Z SPACE\n"
    "keys A SPACE\n";

std::string Shown(std::string_view line) {
    std::string text;
    for (unsigned char c : line.substr(0, 80)) {
        if (c >= ' ' && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    return line.size() > 80 ? text + "... (" + std::to_string(line.size()) + " bytes)" : text;
}

// A line alone: refused with a reason, or a message that says again what it said.
void CheckParse(std::string_view line) {
    std::string why;
    const auto message = net::ParseMessage(line, &why);
    if (!message) {
        if (why.empty()) Fault("refused without a reason: " + Shown(line));
        return;
    }
    using Kind = net::Message::Kind;
    switch (message->kind) {
        case Kind::Act: {
            if (message->id < 1) Fault("an act numbered " + std::to_string(message->id) + ": " + Shown(line));
            const std::string again = net::ActLine(message->id, message->act);
            const auto read = net::ParseMessage(again, &why);
            if (!read || read->kind != Kind::Act || read->id != message->id || !(read->act == message->act))
                Fault("the act of " + Shown(line) + " said again (" + Shown(again) + ") is another");
            if (message->act.kind == net::Act::Kind::Key && (message->act.key.empty() || message->act.key.size() > 4))
                Fault("a key of " + std::to_string(message->act.key.size()) + " bytes: " + Shown(line));
            break;
        }
        case Kind::Join: {
            if (message->text.size() > 64) Fault("a join's code of " + std::to_string(message->text.size()) + " bytes");
            const auto read = net::ParseMessage(net::JoinLine(message->text, message->have), &why);
            if (!read || read->kind != Kind::Join || read->text != message->text || read->have != message->have)
                Fault("the join of " + Shown(line) + " said again is another");
            break;
        }
        case Kind::Answer:
        case Kind::Refusal:
            if (message->text.size() > 200) Fault("an answer's text of " + std::to_string(message->text.size()) + " bytes");
            break;
        case Kind::Alive:
        case Kind::Left: break;
    }
}

// The input as the lines the peer sends; `ended` is false for a last piece with no end.
struct PeerLine {
    std::string text;
    bool ended = true;
};

std::vector<PeerLine> Lines(std::string_view bytes) {
    std::vector<PeerLine> lines;
    int padded = 0;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        PeerLine line{std::string(bytes.substr(0, end)), end != std::string_view::npos};
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.text.empty() && (line.text[0] == kPastLongest || line.text[0] == kLongest) && padded < kMostPadded) {
            ++padded;
            line.text.resize(line.text[0] == kPastLongest ? kLongestLine + 1 : kLongestLine, 'x');
            line.ended = true;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The other machine: its lines, one each time the host looks for one, over one link at a time.
struct OtherMachine {
    explicit OtherMachine(std::vector<PeerLine> all) : lines(std::move(all)) {}
    std::vector<PeerLine> lines;
    std::size_t next = 0;
    bool pausing = false;
    bool asked = false;  // the game asked the peer for a key it had not, since the pause began
    bool open = false;
    bool tooLongJoined = false;  // a line past 64 KiB over a link the host had joined
    std::function<void()> check;

    bool UsedUp() const { return next >= lines.size(); }
    std::unique_ptr<net::Wire> Dial();
};

class PeerWire : public net::Wire {
public:
    PeerWire(OtherMachine& peer, std::unique_ptr<net::Wire> inner, int fd) : peer_(peer), inner_(std::move(inner)), fd_(fd) {}
    ~PeerWire() override { Close(); }

    bool Send(std::string_view line) override { return inner_->Send(line); }
    void Flush(double) override {
        Drain();
        inner_->Flush(0);
    }
    Status Receive(std::string& line, double) override {
        // The host has done with the line before: the game must stand as it may.
        if (peer_.check) peer_.check();
        Drain();
        if (peer_.pausing && peer_.asked) peer_.pausing = false;
        if (!peer_.pausing && unsent_.empty() && !peer_.UsedUp() && fd_ >= 0) {
            const PeerLine& next = peer_.lines[peer_.next++];
            if (next.text.size() == 1 && next.text[0] == kPause) {
                peer_.pausing = true;
                peer_.asked = false;
            } else {
                unsent_ = next.text + (next.ended ? "\n" : "");
                if (next.ended) sent_.push_back(next.text);
                else unended_ = next.text.size();
            }
        }
        WriteSome();
        const Status status = inner_->Receive(line, 0);
        if (status == Status::Line) {
            if (tooLong_) Fault("a line taken after one past 64 KiB: " + Shown(line));
            if (taken_ >= sent_.size()) Fault("a line taken that was never sent whole: " + Shown(line));
            std::string_view sent = sent_[taken_++];
            if (sent.ends_with('\r')) sent.remove_suffix(1);
            if (line != sent) Fault("the line " + Shown(sent) + " was taken as " + Shown(line));
            if (line.size() > kLongestLine) Fault("a line of " + std::to_string(line.size()) + " bytes taken");
        } else if (status == Status::TooLong) {
            const bool pastLongest = taken_ < sent_.size() ? sent_[taken_].size() > kLongestLine + (sent_[taken_].ends_with('\r') ? 1 : 0)
                                                           : unended_ > kLongestLine + 1;
            if (!pastLongest) Fault("a line within 64 KiB called too long");
            tooLong_ = true;
            if (joined_) peer_.tooLongJoined = true;
        }
        return status;
    }
    void Close() override {
        inner_->Close();
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
            peer_.open = false;
        }
    }
    std::string Peer() const override { return "the fuzzer"; }

private:
    // What the host sent is read, so its queue never fills, and let go but for its answer to
    // the join ("= white ...": the link is joined).
    void Drain() {
        char buffer[4096];
        for (ssize_t n; fd_ >= 0 && (n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
            if (joined_) continue;
            heard_.append(buffer, static_cast<std::size_t>(n));
            joined_ = heard_.find("= white ") != std::string::npos;
            if (heard_.size() > 64) heard_.erase(0, heard_.size() - 64);
        }
    }
    void WriteSome() {
        while (fd_ >= 0 && !unsent_.empty()) {
            const ssize_t n = send(fd_, unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0) {
                // Closed at the host's end: what is left goes nowhere.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                unsent_.clear();
                return;
            }
            unsent_.erase(0, static_cast<std::size_t>(n));
        }
    }

    OtherMachine& peer_;
    std::unique_ptr<net::Wire> inner_;
    int fd_;
    std::string unsent_;
    std::vector<std::string> sent_;  // the whole lines sent, in order
    std::size_t taken_ = 0;          // of them, those the host has taken
    std::size_t unended_ = 0;        // the length of a last piece with no end, once sent
    bool tooLong_ = false;
    bool joined_ = false;
    std::string heard_;  // the end of what the host said, while not joined
};

std::unique_ptr<net::Wire> OtherMachine::Dial() {
    if (open || UsedUp()) return nullptr;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) Fault("no socket pair");
    const int size = 1 << 20;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    open = true;
    return std::make_unique<PeerWire>(*this, net::Wired(std::make_unique<net::LineLink>(ends[0])), ends[1]);
}

// What must hold of the game between two lines and two keys.
void CheckGame(const Game& game) {
    const std::string scene = SceneName(game.Scene);
    if (const std::string codes = robust::UnexpectedCodes(game); !codes.empty()) Fault("in " + scene + ": " + codes);
    if (const std::string ko = robust::KoProblems(game); !ko.empty()) Fault("in " + scene + ": " + ko);
    if (game.Scene != Scene::BlackTurn && game.Scene != Scene::WhiteTurn) return;
    if (!robust::CursorOnBoard(game)) Fault("in " + scene + " the cursor left the board");
    if (game.MoveCount < 0 || game.MoveCount >= static_cast<int>(game.MoveRecord.size()))
        Fault("MoveCount " + std::to_string(game.MoveCount) + " is outside the record");
    const robust::RecordBoard record = robust::ReadPlayedRecord(game.MoveRecord, game.MoveCount, game.MoveCount);
    if (!record.problems.empty()) Fault("in " + scene + " the record:" + record.problems);
    if (const std::string differs = robust::BoardDiffers(game, record); !differs.empty())
        Fault("in " + scene + " the board is not its record's:" + differs);
    if (record.removed[kBlack] != game.Captured[kBlack] || record.removed[kWhite] != game.Captured[kWhite])
        Fault("in " + scene + " the captures are not the record's");
}

// The host's seat for White, watched: the game is checked around every poll and key, and the
// run ends once the peer has said all and has nothing more to press.
class Watch : public Seat {
public:
    Watch(net::RemotePlayer& remote, OtherMachine& peer, const Game& game) : remote_(remote), peer_(peer), game_(game) {}

    void Polled(bool asked) override {
        if (++polls_ > kMostPolls) Fault("the game never ended (" + SceneName(game_.Scene) + ")");
        CheckGame(game_);
        remote_.Polled(asked);
        CheckGame(game_);
        if (peer_.UsedUp() && (remote_.Holds() || idle_ > kIdleAsks)) throw StopRun{0};
    }
    Key NextKey(Side side, double now, double wait) override {
        Key key = remote_.NextKey(side, now, wait);
        if (key.empty()) peer_.asked = true;
        CheckGame(game_);
        idle_ = key.empty() ? idle_ + 1 : 0;
        if (!key.empty()) {
            before = game_.Board;
            beforeScene = game_.Scene;
        }
        return key;
    }
    std::optional<double> ClockReading(Side mover) override { return remote_.ClockReading(mover); }
    bool Holds() const override { return remote_.Holds(); }
    bool AnswersAll() const override { return remote_.AnswersAll(); }
    bool LendsKeys() const override { return remote_.LendsKeys(); }

    // The board and scene as they stood before the peer's last key.
    std::array<std::int16_t, kPoints + 1> before{};
    Scene beforeScene = Scene::Start;

private:
    // Every key of a full board of moves, with room to spare; a poll for each line too.
    static constexpr long kMostPolls = 2'000'000;
    // Asks with no key after the peer has said all: what is left waits for a scene that does not come.
    static constexpr int kIdleAsks = 50;
    net::RemotePlayer& remote_;
    OtherMachine& peer_;
    const Game& game_;
    long polls_ = 0;
    int idle_ = 0;
};

// Who pressed the key that placed each stone and took each one back.
class Referee : public Observer {
public:
    explicit Referee(const Watch& watch) : watch_(watch) {}
    void Told(const Event& event) override {
        if (const auto* key = std::get_if<told::KeyTaken>(&event)) {
            bySeat_ = key->bySeat;
        } else if (const auto* placed = std::get_if<told::StonePlaced>(&event)) {
            const std::string where = VertexName(placed->point);
            if (placed->colour == kBlack && bySeat_) Fault("the peer placed Black's stone on " + where);
            if (placed->colour == kWhite) {
                if (!bySeat_) Fault("White's stone on " + where + " came from this keyboard");
                if (watch_.beforeScene != Scene::WhiteTurn)
                    Fault("White's stone on " + where + " was placed in " + SceneName(watch_.beforeScene));
                const int code = watch_.before[placed->point];
                if (code != code::kEmpty && code != code::kEmptied)
                    Fault("White's stone was placed on " + where + ", which held " + std::to_string(code));
            }
        } else if (const auto* back = std::get_if<told::TakenBack>(&event)) {
            if (back->canceller == kBlack && bySeat_) Fault("the peer took back White's stone for Black");
        }
    }

private:
    const Watch& watch_;
    bool bySeat_ = false;
};

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<PeerLine> lines = Lines(bytes);
    for (const PeerLine& line : lines) CheckParse(line.text);

    static const Script script = ParseScript(kHostScript);
    HeadlessSession session(script);
    Game& game = session.game;
    OtherMachine peer(std::move(lines));
    net::RemoteOptions options;
    options.hosting = true;
    options.side = kWhite;
    options.code = kCode;
    options.dial = [&peer](double) { return peer.Dial(); };
    {
        net::RemotePlayer remote(game, session.platform, options);
        Watch watch(remote, peer, game);
        Referee referee(watch);
        game.Observers.Add(referee);
        peer.check = [&game] { CheckGame(game); };
        game.Seats[kWhite] = &watch;
        Hosting hosting{true, nullptr};
        game.Linked = &hosting;
        session.Run();
        CheckGame(game);
        // To see what a seed does: the host's notes and where the game stood.
        if (std::getenv("KALMIRO_PEER_FUZZ_SHOW")) {
            for (const std::string& note : remote.Notes()) std::fprintf(stderr, "%s\n", note.c_str());
            std::fprintf(stderr, "%s after %d entries:", SceneName(game.Scene).c_str(), game.MoveCount);
            for (int i = 1; i <= game.MoveCount; ++i) std::fprintf(stderr, " %.1f", game.MoveRecord[i]);
            std::fprintf(stderr, "\n");
        }
        if (peer.tooLongJoined) {
            const auto& notes = remote.Notes();
            if (std::none_of(notes.begin(), notes.end(),
                             [](const std::string& note) { return note.find("a line past 64 KiB") != std::string::npos; }))
                Fault("a line past 64 KiB was not said as the broken link");
        }
        game.Linked = nullptr;
        game.Seats[kWhite] = nullptr;
        peer.check = nullptr;
        game.Observers.Remove(referee);
    }
    return 0;
}
