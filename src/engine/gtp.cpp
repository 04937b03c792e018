#include "engine/gtp.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "board/board.h"
#include "platform/platform.h"

namespace kalmiro::engine {

namespace {
constexpr double kQuickAnswerSeconds = 10;
}  // namespace

int PointOfVertex(std::string_view vertex) {
    if (vertex.size() < 2 || vertex.size() > 3) return 0;
    const auto column = kVertexColumns.find(static_cast<char>(std::toupper(static_cast<unsigned char>(vertex[0]))));
    if (column == std::string_view::npos) return 0;
    int row = 0;
    for (char c : vertex.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row > 19 || (vertex.size() == 3 && vertex[1] == '0')) return 0;
    return PointAt(20 - row, static_cast<int>(column) + 1);
}

namespace {
class Pipes : public Connection {
public:
    std::string Start(const std::vector<std::string>& words) override { return process_.Start(words); }
    bool Running() const override { return process_.Running(); }
    bool Write(std::string_view text) override { return process_.Write(text); }
    ChildProcess::Read ReadSome(std::string& into, double seconds) override { return process_.ReadSome(into, seconds); }
    void Stop() override { process_.Stop(); }

private:
    ChildProcess process_;
};
}  // namespace

std::unique_ptr<Connection> ProgramConnection() { return std::make_unique<Pipes>(); }

namespace {
// The engine's lines over the link: what it wrote comes as the lines it sent, each ended again.
class Listening : public Connection {
public:
    Listening(const net::Endpoint& where, double seconds, const std::string& who, std::ostream* log) : seconds_(seconds) {
        listener_ = net::Listener::Open(where, &why_);
        if (listener_ && log) *log << "kalmiro: " << who << " may connect to " << listener_->Where() << "\n";
    }
    std::string Start(const std::vector<std::string>&) override {
        Stop();
        if (!listener_) return why_;
        link_ = listener_->Accept(seconds_);
        if (link_) return "";
        if (RunEnding()) throw StopRun{0};
        std::ostringstream why;
        why << "no engine connected to " << listener_->Where() << " within " << seconds_ << " s";
        return why.str();
    }
    bool Running() const override { return link_ && link_->Open(); }
    bool Write(std::string_view text) override {
        if (!link_) return false;
        unsent_ += text;
        std::size_t from = 0;
        for (std::size_t end; (end = unsent_.find('\n', from)) != std::string::npos; from = end + 1)
            if (!link_->Send(std::string_view(unsent_).substr(from, end - from))) return false;
        unsent_.erase(0, from);
        return link_->Open();
    }
    // What came within `seconds`: the first line waited for, the rest taken as they stand.
    ChildProcess::Read ReadSome(std::string& into, double seconds) override {
        if (!link_) return ChildProcess::Read::Ended;
        bool some = false;
        for (std::string line;; seconds = 0) {
            switch (link_->Receive(line, seconds)) {
                case net::LineLink::Status::Line:
                    into += line;
                    into += '\n';
                    some = true;
                    continue;
                case net::LineLink::Status::Nothing:
                    return some ? ChildProcess::Read::Data : ChildProcess::Read::Nothing;
                case net::LineLink::Status::Closed:
                case net::LineLink::Status::TooLong:
                    return some ? ChildProcess::Read::Data : ChildProcess::Read::Ended;
            }
        }
    }
    // Its last command (a "quit") is given a moment to leave before the link is closed.
    void Stop() override {
        if (link_) link_->Flush(kGoodbyeSeconds);
        link_.reset();
        unsent_.clear();
    }

private:
    static constexpr double kGoodbyeSeconds = 0.2;
    double seconds_;
    std::unique_ptr<net::Listener> listener_;
    std::string why_;  // the listener could not be opened
    std::unique_ptr<net::LineLink> link_;
    std::string unsent_;  // a command's beginning, its end still to be written
};
}  // namespace

std::unique_ptr<Connection> ListeningConnection(const net::Endpoint& where, double seconds, const std::string& who,
                                                std::ostream* log) {
    return std::make_unique<Listening>(where, seconds, who, log);
}

GtpEngine::GtpEngine(std::vector<std::string> words, double timeOut, std::unique_ptr<Connection> connection)
    : words_(std::move(words)),
      timeOut_(timeOut),
      connection_(connection ? std::move(connection) : ProgramConnection()) {}

std::string GtpEngine::Start() {
    pending_.clear();
    searched_ = 0;
    awaiting_ = false;
    numbers_ = false;
    answered_ = false;
    return connection_->Start(words_);
}

// Every command is numbered, so an answer to something no longer asked is known by its number.
bool GtpEngine::Send(std::string_view command, double timeOut) {
    awaiting_ = true;
    askedId_ = nextId_++;
    // The deadline is fixed once here; repeated calls of Receive do not extend it.
    answerDue_ = std::min(RealSeconds() + timeOut, limit_);
    return connection_->Write(std::to_string(askedId_) + " " + std::string(command) + "\n");
}

// The answer to the question asked, out of what the engine wrote: "=" or "?", an optional id,
// the text, then an empty line. Answers to other questions (another id, or no id from an
// engine that numbers its answers) are dropped. Anything else is nonsense, and the engine is
// not to be trusted further. Only what came since the last look is searched for an end.
std::optional<Answer> GtpEngine::TakeAnswer() {
    for (;;) {
        const auto start = pending_.find_first_not_of('\n');
        if (start == std::string::npos) {
            pending_.clear();
            searched_ = 0;
            return std::nullopt;
        }
        pending_.erase(0, start);
        searched_ = searched_ > start ? searched_ - start : 0;
        if (pending_[0] != '=' && pending_[0] != '?') return Answer{Answer::Failure, "nonsense answer"};
        // One character back, since the two line ends may come in separate reads: after "=1 D4\n"
        // the search resumes at 5, not 6.
        const auto end = pending_.find("\n\n", searched_ > 0 ? searched_ - 1 : 0);
        if (end == std::string::npos) {
            searched_ = pending_.size();
            return std::nullopt;
        }
        const Answer::Kind kind = pending_[0] == '=' ? Answer::Success : Answer::Refusal;
        std::string text = pending_.substr(1, end - 1);
        pending_.erase(0, end + 2);
        searched_ = 0;
        // An id must touch the sign: "=5" is an empty answer to question 5, "= 5" an answer
        // without id whose text is 5.
        std::size_t digits = 0;
        while (digits < text.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        const bool numbered = digits > 0;
        if (numbered) numbers_ = true;
        // An answer without id is accepted until the engine has numbered one, even one to an older
        // question. After a dropped answer the loop tries the next in the buffer.
        if (numbered ? std::stol(text.substr(0, digits)) != askedId_ : numbers_) continue;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        text.erase(0, digits);
        const auto first = text.find_first_not_of(" \t");
        text = first == std::string::npos ? "" : text.substr(first);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        return Answer{kind, text};
    }
}

Answer GtpEngine::Finish(Answer answer) {
    awaiting_ = false;
    if (answer.kind != Answer::Failure) answered_ = true;
    if (answer.kind == Answer::Failure) connection_->Stop();
    return answer;
}

// What the engine has already written is read before the deadline is looked at: an answer
// that came in time and waited in the pipe (while the game asked its own question) counts.
// Once the run is to end nothing is waited for: the run ends here, as at its next key.
std::optional<Answer> GtpEngine::Receive(double seconds) {
    if (!awaiting_) return Answer{Answer::Failure, "no question was asked"};
    const double until = RealSeconds() + std::max(0.0, seconds);
    for (bool looked = false;; looked = true) {
        if (RunEnding()) throw StopRun{0};
        if (auto answer = TakeAnswer()) return Finish(*answer);
        if (pending_.size() > kLongestAnswer) return Finish({Answer::Failure, "endless answer"});
        const double now = RealSeconds();
        const bool late = now >= answerDue_;
        // An engine that keeps writing still gets its turn back on time.
        if (!late && looked && now >= until) return std::nullopt;
        std::string more;
        switch (connection_->ReadSome(more, late ? 0 : std::min(until, answerDue_) - now)) {
            case ChildProcess::Read::Data:
                more.erase(std::remove(more.begin(), more.end(), '\r'), more.end());
                pending_ += more;
                break;
            case ChildProcess::Read::Nothing:
                if (late && !RunEnding()) return Finish({Answer::Failure, "no answer in time"});
                break;
            case ChildProcess::Read::Ended: return Finish({Answer::Failure, "it stopped"});
        }
    }
}

void GtpEngine::Excuse(double seconds) {
    if (awaiting_) answerDue_ += seconds;
    limit_ += seconds;
}

Answer GtpEngine::Ask(std::string_view command, bool thinks) {
    if (!Running()) return Answer{Answer::Failure, "it stopped"};
    // The first answer of a program just started waits for it to load what it plays with.
    const double limit = thinks || !answered_ ? timeOut_ : std::min(timeOut_, kQuickAnswerSeconds);
    if (!Send(command, limit)) return Finish({Answer::Failure, "it stopped"});
    for (;;)
        if (auto answer = Receive(limit)) return *answer;
}

}  // namespace kalmiro::engine
