#pragma once
// The Go Text Protocol from the controller's side: one engine program, its commands and
// answers, every answer awaited for a limited time only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace kalmiro::engine {

struct Answer {
    enum Kind { Success, Refusal, Failure };
    Kind kind = Failure;
    std::string text;  // the answer's text; for a failure, what went wrong in a few words
    bool ok() const { return kind == Success; }
};

class GtpEngine {
public:
    // `words`: the program and its arguments. `timeOut`: seconds any one answer may take.
    GtpEngine(std::vector<std::string> words, double timeOut) : words_(std::move(words)), timeOut_(timeOut) {}

    // Starts the program; "" or why it failed.
    std::string Start();
    void Stop() { process_.Stop(); }
    bool Running() const { return process_.Running(); }
    const std::vector<std::string>& Words() const { return words_; }

    // Sends a command and waits for its answer: a few seconds at most for a quick one (playing a
    // stone, taking one back), the whole time-out for one that makes the engine think.
    Answer Ask(std::string_view command, bool thinks = false);
    // The same in two halves, so a long think does not stop the game: Send, then Receive until
    // it gives an answer. Receive waits at most `seconds` each time, and gives a failure once
    // the time-out has passed since Send.
    bool Send(std::string_view command) { return Send(command, timeOut_); }
    bool Send(std::string_view command, double timeOut);
    std::optional<Answer> Receive(double seconds);

private:
    std::optional<Answer> TakeAnswer();

    std::vector<std::string> words_;
    double timeOut_;
    double answerTimeOut_ = 0;  // of the question waiting for its answer
    ChildProcess process_;
    std::string pending_;     // what the engine wrote and no answer has used yet
    double sentAt_ = 0;
    bool awaiting_ = false;
    bool firstAnswer_ = false;
};

// GTP's vertices: columns A..T without I from the left, rows 1..19 from the bottom.
std::string VertexOf(int point);
// The point a vertex names, or 0 when it names none (pass, resign and nonsense alike).
int PointOfVertex(std::string_view vertex);

}  // namespace kalmiro::engine
