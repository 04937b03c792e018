#pragma once
// The Go Text Protocol from the controller's side: one engine program, its commands and
// answers, every answer awaited for a limited time only.

#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link.h"
#include "platform/process.h"

namespace kalmiro::engine {

struct Answer {
    enum Kind { Success, Refusal, Failure };
    Kind kind = Failure;
    std::string text;  // the answer's text; for a failure, what went wrong in a few words
    bool ok() const { return kind == Success; }
};

// What the controller talks to an engine through: a program's pipes, or a stand-in that
// answers in-process.
class Connection {
public:
    virtual ~Connection() = default;
    // "" or why it could not be started.
    virtual std::string Start(const std::vector<std::string>& words) = 0;
    virtual bool Running() const = 0;
    // False when the engine no longer reads.
    virtual bool Write(std::string_view text) = 0;
    // Appends what the engine wrote within `seconds` of real time (0: only what is there).
    virtual ChildProcess::Read ReadSome(std::string& into, double seconds) = 0;
    virtual void Stop() = 0;
};

// An engine as a program on the other end of two pipes: what a GtpEngine talks to unless told
// otherwise.
std::unique_ptr<Connection> ProgramConnection();

// An engine that connects to this machine over TCP, as `gnugo --gtp-connect HOST:PORT` does:
// listened for on `where` from now on, which `log` is told ("kalmiro: White's engine may connect
// to 127.0.0.1:5000", `who` naming it); Start waits up to `seconds` for it to connect, and a
// restart waits for it to connect again.
std::unique_ptr<Connection> ListeningConnection(const net::Endpoint& where, double seconds, const std::string& who,
                                                std::ostream* log);

class GtpEngine {
public:
    // An answer longer than this comes from an engine that has lost its way.
    static constexpr std::size_t kLongestAnswer = 64 * 1024;

    // `words`: the program and its arguments. `timeOut`: seconds any one answer may take.
    // `connection`: how it is reached; a program started with `words` when none is given.
    GtpEngine(std::vector<std::string> words, double timeOut, std::unique_ptr<Connection> connection = nullptr);

    // Starts the program; "" or why it failed.
    std::string Start();
    void Stop() { connection_->Stop(); }
    bool Running() const { return connection_->Running(); }
    const std::vector<std::string>& Words() const { return words_; }

    // No answer is waited for past `until` (seconds of RealSeconds()), whatever its own time:
    // what bounds a whole turn. Infinity for no bound.
    void LimitTo(double until) { limit_ = until; }
    // Time the engine is not to be charged with (the game stood still at its own question):
    // the answer awaited, and the bound, come that much later.
    void Excuse(double seconds);

    // Sends a command and waits for its answer: a few seconds at most for a quick one (playing a
    // stone, taking one back), the whole time-out for one that makes the engine think and for
    // the first one a program just started answers (it may be loading a large network).
    Answer Ask(std::string_view command, bool thinks = false);
    // The same in two halves, so a long think does not stop the game: Send, then Receive until
    // it gives an answer. Receive returns within `seconds` each time, however much the engine
    // writes meanwhile, and gives a failure once the time-out has passed since Send.
    bool Send(std::string_view command) { return Send(command, timeOut_); }
    bool Send(std::string_view command, double timeOut);
    std::optional<Answer> Receive(double seconds);

private:
    std::optional<Answer> TakeAnswer();
    Answer Finish(Answer answer);

    std::vector<std::string> words_;
    double timeOut_;
    std::unique_ptr<Connection> connection_;
    double limit_ = std::numeric_limits<double>::infinity();
    double answerDue_ = 0;      // when the question waiting for its answer times out
    std::string pending_;       // what the engine wrote and no answer has used yet
    std::size_t searched_ = 0;  // how much of it holds no answer's end
    long nextId_ = 1;
    long askedId_ = 0;          // of the question waiting for its answer
    bool numbers_ = false;      // the engine has shown it numbers its answers
    bool awaiting_ = false;
    bool answered_ = false;     // the program has answered since it started
};

// GTP's vertices (board/board.h's VertexName writes them): the point a vertex names, or 0 when it names none (pass, resign and nonsense alike).
int PointOfVertex(std::string_view vertex);

}  // namespace kalmiro::engine
