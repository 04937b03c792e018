#include "engine/gtp.h"

#include <algorithm>
#include <cctype>

#include "board/board.h"

namespace kalmiro::engine {

namespace {
constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRST";
constexpr double kQuickAnswerSeconds = 10;
constexpr double kFirstAnswerSeconds = 10;  // a program may be slow to start on a busy machine
}  // namespace

std::string VertexOf(int point) {
    return std::string(1, kColumns[ColumnOf(point) - 1]) + std::to_string(20 - RowOf(point));
}

int PointOfVertex(std::string_view vertex) {
    if (vertex.size() < 2 || vertex.size() > 3) return 0;
    const auto column = kColumns.find(static_cast<char>(std::toupper(static_cast<unsigned char>(vertex[0]))));
    if (column == std::string_view::npos) return 0;
    int row = 0;
    for (char c : vertex.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row > 19 || (vertex.size() == 3 && vertex[1] == '0')) return 0;
    return PointAt(20 - row, static_cast<int>(column) + 1);
}

std::string GtpEngine::Start() {
    pending_.clear();
    awaiting_ = false;
    firstAnswer_ = true;
    return process_.Start(words_);
}

bool GtpEngine::Send(std::string_view command, double timeOut) {
    awaiting_ = true;
    answerTimeOut_ = timeOut;
    sentAt_ = RealSeconds();
    return process_.Write(std::string(command) + "\n");
}

// One whole answer out of what the engine wrote: "=" or "?", an optional id, the text, then an
// empty line. Anything else is nonsense, and the engine is not to be trusted further.
std::optional<Answer> GtpEngine::TakeAnswer() {
    pending_.erase(std::remove(pending_.begin(), pending_.end(), '\r'), pending_.end());
    const auto start = pending_.find_first_not_of('\n');
    if (start == std::string::npos) return std::nullopt;
    if (pending_[start] != '=' && pending_[start] != '?') {
        return Answer{Answer::Failure, "nonsense answer"};
    }
    const auto end = pending_.find("\n\n", start);
    if (end == std::string::npos) return std::nullopt;
    const Answer::Kind kind = pending_[start] == '=' ? Answer::Success : Answer::Refusal;
    std::string text = pending_.substr(start + 1, end - start - 1);
    pending_.erase(0, end + 2);
    std::size_t skip = 0;
    while (skip < text.size() && std::isdigit(static_cast<unsigned char>(text[skip]))) ++skip;
    text.erase(0, skip);
    const auto first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? "" : text.substr(first);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return Answer{kind, text};
}

std::optional<Answer> GtpEngine::Receive(double seconds) {
    if (!awaiting_) return Answer{Answer::Failure, "no question was asked"};
    for (;;) {
        if (auto answer = TakeAnswer()) {
            awaiting_ = false;
            if (answer->kind == Answer::Failure) process_.Stop();
            return answer;
        }
        const double left = sentAt_ + answerTimeOut_ - RealSeconds();
        if (left <= 0) {
            awaiting_ = false;
            process_.Stop();
            return Answer{Answer::Failure, "no answer in time"};
        }
        switch (process_.ReadSome(pending_, std::min(left, seconds))) {
            case ChildProcess::Read::Data: continue;
            case ChildProcess::Read::Nothing:
                if (seconds < left) return std::nullopt;
                continue;
            case ChildProcess::Read::Ended:
                awaiting_ = false;
                process_.Stop();
                return Answer{Answer::Failure, "it stopped"};
        }
    }
}

Answer GtpEngine::Ask(std::string_view command, bool thinks) {
    if (!Running()) return Answer{Answer::Failure, "it stopped"};
    double limit = thinks ? timeOut_ : std::min(timeOut_, kQuickAnswerSeconds);
    if (firstAnswer_) limit = std::max(limit, kFirstAnswerSeconds);
    firstAnswer_ = false;
    if (!Send(command, limit)) {
        awaiting_ = false;
        process_.Stop();
        return Answer{Answer::Failure, "it stopped"};
    }
    for (;;)
        if (auto answer = Receive(answerTimeOut_)) return *answer;
}

}  // namespace kalmiro::engine
