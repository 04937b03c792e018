#include "engine/player.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>

#include "board/board.h"
#include "end/results.h"
#include "platform/utf8.h"
#include "record/entry.h"
#include "record/record.h"
#include "sgf/sgf.h"

namespace kalmiro::engine {

namespace {

// What a side is called; its cursor keys are the board's (kCursorKeys).
struct SideNames {
    const char* colour;  // GTP's name of the colour
    const char* title;   // for the notes
    const char* engine;  // its engine, in a sentence
};
constexpr SideNames kSides[2] = {{"black", "BLACK", "Black's engine"}, {"white", "WHITE", "White's engine"}};

constexpr int kMaxRestarts = 2;      // of one engine in one game, one a turn at most
constexpr int kMaxAttempts = 3;      // to get a move the game can take in one turn
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
constexpr double kResultSeconds = 3;  // the result stays up this long in a game of two engines
constexpr int kNoteRow = 25;

// The set-up of a new game, whichever of its questions it asks.
bool InSetUp(Scene scene) {
    return scene == Scene::BlackNameEntry || scene == Scene::WhiteNameEntry || scene == Scene::TimeLimitEntry ||
           scene == Scene::HandicapCountEntry;
}

// The position as a game record with only set-up stones, for an engine that cannot take the
// moves one by one (this game lets a stone stand without liberties).
std::string PositionSgf(const Game& game, Side toMove) {
    std::string black, white;
    for (int p = 1; p <= kPoints; ++p) {
        if (game.Board[p] == code::kBlack) black += "[" + sgf::PointText(p) + "]";
        if (game.Board[p] == code::kWhite) white += "[" + sgf::PointText(p) + "]";
    }
    std::string text = std::string("(;FF[4]GM[1]SZ[19]KM[") + kKomiText + "]";
    if (!black.empty()) text += "AB" + black;
    if (!white.empty()) text += "AW" + white;
    return text + "PL[" + (toMove == kBlack ? "B" : "W") + "])\n";
}

// What the set-up can take as a name: five letters or digits.
std::string NameFor(const std::string& engineName) {
    std::string name;
    for (char c : engineName)
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < kNameLength) name += c;
    return name.empty() ? "GTP" : name;
}

std::string JoinedWords(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

std::vector<int> HousesToClaim(const Game& game, Side claimant, const std::vector<int>& dead) {
    const int own = code::StoneOf(claimant);
    const int theirs = code::StoneOf(Opponent(claimant));
    std::array<bool, kPoints + 1> seen{};
    std::vector<int> claims;
    for (int start = 1; start <= kPoints; ++start) {
        if (seen[start] || game.Board[start] == own) continue;
        // One region: every point reached without crossing the claimant's stones.
        std::vector<int> region{start};
        seen[start] = true;
        bool claimable = true, bounded = false;
        int best = start;
        for (std::size_t i = 0; i < region.size(); ++i) {
            const int p = region[i];
            const int c = game.Board[p];
            if (c == code::kCounted) claimable = false;
            if (c == theirs && std::find(dead.begin(), dead.end(), p) == dead.end()) claimable = false;
            if (c == code::kEmpty && !game.Free(best)) best = p;
            for (const int q : Position::Neighbours(p)) {
                if (q == 0) continue;
                if (game.Board[q] == own) {
                    bounded = true;
                    // Its own dead stones make no wall: what they enclose is the opponent's.
                    if (std::find(dead.begin(), dead.end(), q) != dead.end()) claimable = false;
                } else if (!seen[q]) {
                    seen[q] = true;
                    region.push_back(q);
                }
            }
        }
        if (claimable && bounded) claims.push_back(best);
    }
    return claims;
}

EnginePlayer::EnginePlayer(Game& game, Platform& platform, PlayerOptions options)
    : game_(game), platform_(platform), options_(std::move(options)) {
    for (Side side : {kBlack, kWhite}) {
        if (options_.commands[side].empty()) continue;
        std::unique_ptr<Connection> connection;
        if (options_.connect) connection = options_.connect(side);
        else if (options_.listen[side])
            connection = ListeningConnection(*options_.listen[side], options_.timeOut, kSides[side].engine, options_.log);
        seats_[side].engine = std::make_unique<GtpEngine>(options_.commands[side], options_.timeOut, std::move(connection));
    }
    for (Side side : {kBlack, kWhite})
        if (seats_[side].engine) game_.Seats[side] = this;
    game_.Observers.Add(*this);
}

// The stones on the board as the engines are to know them, in the order they came, from what
// the game tells: a stone placed, the handicap stones, a stone taken back; a new game none.
void EnginePlayer::Told(const Event& event) {
    if (const auto* stone = std::get_if<told::StonePlaced>(&event)) {
        placed_.emplace_back(stone->colour, stone->point);
    } else if (const auto* handicap = std::get_if<told::HandicapPlaced>(&event)) {
        for (int p : handicap->points) placed_.emplace_back(kBlack, p);
    } else if (std::holds_alternative<told::TakenBack>(event)) {
        if (!placed_.empty()) placed_.pop_back();
    } else if (const auto* entered = std::get_if<told::SceneEntered>(&event)) {
        if (entered->scene == Scene::MainMenu) placed_.clear();
    }
}

EnginePlayer::~EnginePlayer() {
    game_.Observers.Remove(*this);
    for (Side side : {kBlack, kWhite})
        if (game_.Seats[side] == this) game_.Seats[side] = nullptr;
    for (Seat& seat : seats_)
        if (seat.engine && seat.engine->Running()) {
            // Not waited for: the engine may be deep in thought when the window closes.
            seat.engine->Send("quit");
            seat.engine->Stop();
        }
}

std::string EnginePlayer::Start() {
    for (Side side : {kBlack, kWhite}) {
        Seat& seat = seats_[side];
        if (!seat.engine) continue;
        if (std::string error = seat.engine->Start(); !error.empty())
            return "cannot start " + seat.engine->Words()[0] + ": " + error;
        std::string why;
        if (!Prepare(seat, &why))
            return why == "no answer in time" ? "cannot start " + seat.engine->Words()[0] + ": " + why
                                              : seat.engine->Words()[0] + " does not speak GTP";
        const Answer name = seat.engine->Ask("name");
        seat.name = NameFor(name.ok() ? name.text : "");
    }
    return "";
}

// A fresh engine set for this game: the board, the komi, no stones; and whether it takes the
// overtime by its kind (kgs-time_settings), which it says in its list of commands.
bool EnginePlayer::Prepare(Seat& seat, std::string* why) {
    seat.told.clear();
    seat.undoable = 0;
    seat.toldLimit.clear();
    for (const char* command : {"boardsize 19", "clear_board"})
        if (const Answer answer = seat.engine->Ask(command); !answer.ok()) {
            if (why) *why = answer.text;
            return false;
        }
    seat.engine->Ask(std::string("komi ") + kKomiText);
    const Answer commands = seat.engine->Ask("list_commands");
    std::istringstream lines(commands.ok() ? commands.text : "");
    seat.canadian = false;
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        if (first != std::string::npos && line.substr(first, last - first + 1) == "kgs-time_settings")
            seat.canadian = true;
    }
    return seat.engine->Running();
}

// Tells the engine what changed since it last heard: stones taken back are undone, the stones
// placed since are played.
bool EnginePlayer::Sync(Seat& seat) {
    if (!seat.engine->Running()) return Recover(seat);
    const auto& moves = placed_;
    std::size_t same = 0;
    while (same < seat.told.size() && same < moves.size() && seat.told[same] == moves[same]) ++same;
    // A take-back takes back one stone; anything more (a new game) is quicker from scratch.
    const int undos = static_cast<int>(seat.told.size() - same);
    if (undos > seat.undoable || undos > 1) return Reload(seat);
    for (int i = 0; i < undos; ++i) {
        const Answer answer = seat.engine->Ask("undo");
        if (!answer.ok()) return answer.kind == Answer::Failure ? Recover(seat) : Reload(seat);
        seat.told.pop_back();
        --seat.undoable;
    }
    for (std::size_t i = same; i < moves.size(); ++i) {
        const auto [side, point] = moves[i];
        const Answer answer = seat.engine->Ask(std::string("play ") + kSides[side].colour + " " + VertexName(point));
        if (!answer.ok()) return answer.kind == Answer::Failure ? Recover(seat) : Reload(seat);
        seat.told.push_back(moves[i]);
        ++seat.undoable;
    }
    return true;
}

// The whole game again from an empty board; failing that, the position as it stands.
bool EnginePlayer::Reload(Seat& seat) {
    const auto& moves = placed_;
    if (!seat.engine->Ask("clear_board").ok()) return false;
    seat.told.clear();
    seat.undoable = 0;
    bool all = true;
    for (const auto& [side, point] : moves) {
        const Answer answer = seat.engine->Ask(std::string("play ") + kSides[side].colour + " " + VertexName(point));
        if (answer.kind == Answer::Failure) return false;
        if (!answer.ok()) {
            all = false;
            break;
        }
    }
    if (all) {
        seat.told = moves;
        seat.undoable = static_cast<int>(moves.size());
        return true;
    }
    const Side toMove = moves.empty() || moves.back().first == kWhite ? kBlack : kWhite;
    TemporaryFile file(PositionSgf(game_, toMove));
    if (file.Name().empty() || !seat.engine->Ask("loadsgf " + file.Name()).ok()) return false;
    seat.engine->Ask(std::string("komi ") + kKomiText);
    seat.told = moves;
    seat.undoable = 0;
    return seat.engine->Running();
}

// An engine that ended or fell silent is started again and brought up to date, once in a
// decision: the restart, its catching up and its answer get one time-out of their own.
bool EnginePlayer::Recover(Seat& seat) {
    if (RunEnding()) throw StopRun{0};
    if (!seat.engine->Running()) {
        if (seat.restarts >= kMaxRestarts || seat.restartedNow) return false;
        ++seat.restarts;
        seat.restartedNow = true;
        seat.engine->LimitTo(RealSeconds() + options_.timeOut);
        if (!seat.engine->Start().empty() || !Prepare(seat)) return false;
    }
    return Reload(seat);
}

void EnginePlayer::Note(const std::string& line, const std::string& detail, const std::string& shown) {
    notes_.push_back(line);
    if (options_.log) *options_.log << "kalmiro: " << line << (detail.empty() ? "" : " (" + detail + ")") << "\n";
    pendingNote_ = shown.empty() ? line : shown;
}

// The note goes on row 25 once play and counting are over, so no cell it covers is drawn again.
void EnginePlayer::ShowPendingNote() {
    if (pendingNote_.empty()) return;
    switch (game_.Scene) {
        case Scene::BlackTurn:
        case Scene::WhiteTurn:
        case Scene::BlackCounting:
        case Scene::WhiteCounting: return;
        // A new game or a replay: the note belonged to the game before.
        case Scene::MainMenu:
        case Scene::BlackNameEntry:
        case Scene::WhiteNameEntry:
        case Scene::TimeLimitEntry:
        case Scene::HandicapCountEntry:
        case Scene::LoadFileName:
        case Scene::Replay: pendingNote_.clear(); return;
        case Scene::Start:
        case Scene::BlackTakeBack:
        case Scene::WhiteTakeBack:
        case Scene::LoseOnTime:
        case Scene::EndOfGameDialogue:
        case Scene::SavePrompt:
        case Scene::SaveRecord:
        case Scene::FileFailure:
        case Scene::MenuReturn:
        case Scene::QuitQuestion:
        case Scene::ExitProgram: break;
    }
    std::string text = pendingNote_.substr(0, Screen::kColumns);
    text.resize(Screen::kColumns, ' ');
    const int row = platform_.TextRow(), column = platform_.TextColumn();
    WriteAt(platform_, kNoteRow, 1, text);
    platform_.SetTextPosition(row, column);
    pendingNote_.clear();
}

// The engine cannot follow this game any more: its side resigns.
void EnginePlayer::GiveUp(Side side, const std::string& why) {
    Seat& seat = seats_[side];
    seat.broken = true;
    seat.resigned = true;
    seat.engine->Stop();
    const std::string line = std::string(kSides[side].title) + " engine resigns: " + why;
    std::string detail = JoinedWords(seat.engine->Words()), shown;
    // Black is asked first whether to abandon the game: a person playing Black must answer
    // "N" for White's engine to be asked and resign; "Y" would lose the game it gave up.
    if (side == kWhite && !seats_[kBlack].engine) {
        detail += "; BLACK answers N to the question, then WHITE resigns";
        shown = "WHITE engine resigns: BLACK, answer N";
    }
    Note(line, detail, shown);
    Press({std::string(1, keys::kEscape)});
}

// What the game waits for, and whether an engine answers it. The game says whose answer it
// is (game/seat.h); every scene an engine may be asked has its kind here.
EnginePlayer::Situation EnginePlayer::Current() const {
    const Answering answering = WhoAnswers(game_);
    // A side's own question when an engine plays it; the players' questions once no person
    // plays here and Black's engine answers them.
    const bool asked = answering.who == Answerer::Player    ? seats_[answering.side].engine != nullptr
                       : answering.who == Answerer::Players ? seats_[kBlack].engine && AnsweringSeat(game_)
                                                            : false;
    if (!asked) return Situation{Kind::None, kBlack, "-"};
    const Scene scene = game_.Scene;
    const std::string name = SceneName(scene);
    const Side side = answering.side;
    switch (scene) {
        case Scene::MainMenu: return {Kind::Menu, side, "menu"};
        case Scene::BlackNameEntry: return {Kind::Setup, side, "name8"};
        case Scene::WhiteNameEntry: return {Kind::Setup, side, "name11"};
        case Scene::TimeLimitEntry: return {Kind::Setup, side, "limit16"};
        case Scene::BlackTurn:
        case Scene::WhiteTurn: return {Kind::Turn, side, name + std::to_string(game_.MoveCount)};
        case Scene::EndOfGameDialogue: return {Kind::Question, side, name + std::to_string(side)};
        case Scene::BlackCounting:
        case Scene::WhiteCounting: return {Kind::Counting, side, name};
        case Scene::SavePrompt: return {Kind::SaveQuestion, side, name};
        case Scene::SaveRecord: return {Kind::SaveName, side, name};
        case Scene::FileFailure: return {Kind::FileFailure, side, name};
        case Scene::MenuReturn: return {Kind::MenuReturn, side, name};
        // The person's alone (the handicap count, a load and its replay, the quit question), or
        // no key asked: the game never asks an engine these.
        case Scene::HandicapCountEntry:
        case Scene::LoadFileName:
        case Scene::Replay:
        case Scene::QuitQuestion:
        case Scene::Start:
        case Scene::BlackTakeBack:
        case Scene::WhiteTakeBack:
        case Scene::LoseOnTime:
        case Scene::ExitProgram: break;
    }
    return Situation{Kind::None, kBlack, "-"};
}

void EnginePlayer::Polled(bool asked) {
    if (RunEnding()) throw StopRun{0};
    // The quit question is the person's, and what the engine was doing goes on after a "N".
    // The game stood still meanwhile, and so does the engine's time: the question's is its own.
    if (game_.Scene == Scene::QuitQuestion) {
        if (questionSince_ < 0) questionSince_ = RealSeconds();
        return;
    }
    if (questionSince_ >= 0) {
        for (Seat& seat : seats_)
            if (seat.engine) seat.engine->Excuse(RealSeconds() - questionSince_);
        questionSince_ = -1;
    }
    ShowPendingNote();
    const bool inSetup = InSetUp(game_.Scene);
    if (inSetup && !inSetup_) {
        // A new game: every engine starts from an empty board again.
        ++gamesBegun_;
        saveTried_ = false;
        saveFailed_ = false;
        for (Seat& seat : seats_) {
            seat.resigned = false;
            seat.broken = false;
            seat.restarts = 0;
            if (!seat.engine) continue;
            seat.engine->LimitTo(kNoLimit);
            if (seat.engine->Running()) Prepare(seat);
        }
    }
    inSetup_ = inSetup;
    // Whatever comes after someone else's keys is a new decision, even where it looks the same
    // (a take-back gives back the turn at the same move).
    if (!asked) token_ = "-";
}

void EnginePlayer::Press(std::vector<Key> keys) {
    for (auto& key : keys) queue_.push_back(std::move(key));
}

// A character a key, as a keyboard types them: "é" is one key of two bytes. They go at the
// pace of the cursor's steps, so a person sees the answer being typed.
void EnginePlayer::Type(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = std::max<std::size_t>(1, utf8::Length(static_cast<unsigned char>(text[i])));
        queue_.push_back(text.substr(i, length));
        i += length;
    }
    queue_.emplace_back(1, static_cast<char>(keys::kEnter));
}

Key EnginePlayer::NextKey(Side /*side*/, double now, double wait) {
    const Situation s = Current();
    if (s.kind == Kind::None) return "";
    if (s.token != token_) {
        token_ = s.token;
        queue_.clear();
        thinking_ = false;
        pressed_ = false;
        attempts_ = 0;
        due_ = now + options_.stepSeconds;
        Begin(s, now);
    }
    if (queue_.empty()) Continue(s, wait);
    if (queue_.empty() || now < due_) return "";
    Key key = queue_.front();
    queue_.pop_front();
    due_ = now + options_.stepSeconds;
    if (queue_.empty()) {
        pressed_ = true;
        // The engine's answer wins at its own prompt: what a person typed meanwhile was meant
        // for it, and would otherwise land in the next prompt (a name as the time limit).
        if (s.kind == Kind::Setup) platform_.FlushKeys();
    }
    return key;
}

void EnginePlayer::Begin(const Situation& s, double now) {
    Seat& seat = seats_[s.side];
    if (seat.engine) {
        // A turn costs the engine one time-out at most, and one restart with one more.
        seat.restartedNow = false;
        seat.engine->LimitTo(s.kind == Kind::Turn ? RealSeconds() + options_.timeOut : kNoLimit);
    }
    switch (s.kind) {
        case Kind::None: break;
        case Kind::Menu: Press({gamesBegun_ == 0 ? "1" : "4"}); break;
        case Kind::Setup:
            if (s.token.rfind("limit", 0) == 0) {
                Type(options_.timeLimit);
                break;
            }
            Type(seat.name);
            break;
        case Kind::Turn:
            if (seat.broken) {
                Press({std::string(1, keys::kEscape)});
                break;
            }
            StartThinking(s.side);
            break;
        case Kind::Question: Press({seat.resigned ? "Y" : "N"}); break;
        case Kind::Counting: {
            targets_.clear();
            std::vector<int> dead;
            if (!seat.broken && Sync(seat)) {
                const Answer answer = seat.engine->Ask("final_status_list dead", true);
                std::istringstream words(answer.ok() ? answer.text : "");
                for (std::string w; words >> w;)
                    if (int p = PointOfVertex(w)) dead.push_back(p);
                const Answer score = seat.engine->Ask("final_score", true);
                if (score.ok() && options_.log)
                    *options_.log << "kalmiro: " << kSides[s.side].title << " engine scores the game " << score.text
                                  << "\n";
            }
            targets_ = HousesToClaim(game_, s.side, dead);
            break;
        }
        case Kind::SaveQuestion:
            // Once tried, the answer is "N": there is no other name to try.
            Press({!saveTried_ && !options_.saveFile.empty() ? "Y" : "N"});
            break;
        case Kind::SaveName:
            saveTried_ = true;
            Type(options_.saveFile);
            break;
        case Kind::FileFailure: {
            // The reason as row 1 shows it until a key is pressed.
            saveFailed_ = true;
            std::string why = MessageLine(game_.FailureReason);
            while (!why.empty() && why.back() == ' ') why.pop_back();
            if (options_.log)
                *options_.log << "kalmiro: could not save the game as " << game_.FileSpec << ": " << why << "\n";
            due_ = now + kResultSeconds;
            Press({" "});
            break;
        }
        case Kind::MenuReturn:
            if (!options_.saveFile.empty() && (!saveTried_ || saveFailed_)) ++unsaved_;
            due_ = now + kResultSeconds;
            Press({" "});
            break;
    }
}

// An engine that manages its time is told the game's: the limit, then a minute a move for one
// stone each (Canadian overtime, by name where the engine takes it so), and before every move
// what is left of its side's time, so it never loses on time for not knowing the clock. One that
// does not know the commands refuses them, and plays on.
void EnginePlayer::TellTheClock(Seat& seat, Side side) {
    const long limit = Clock::Of(game_.TimeLimit).value_or(kZeroClock).WholeSeconds();
    if (seat.toldLimit != game_.TimeLimit) {
        seat.engine->Ask(std::string(seat.canadian ? "kgs-time_settings canadian " : "time_settings ") +
                         std::to_string(limit) + " " + std::to_string(kOvertimeSeconds) + " 1");
        seat.toldLimit = game_.TimeLimit;
    }
    const long used = game_.PlayerClock[side].WholeSeconds();
    // The limit reached is overtime even before the turn's first pass has said so.
    const bool overtime = game_.OvertimeFlag[side] == 1 || used >= limit;
    const long left = overtime ? (game_.OvertimeFlag[side] == 1 ? kOvertimeSeconds - used : kOvertimeSeconds)
                               : limit - used;
    seat.engine->Ask(std::string("time_left ") + kSides[side].colour + " " + std::to_string(std::max(0L, left)) +
                     (overtime ? " 1" : " 0"));
}

void EnginePlayer::StartThinking(Side side) {
    Seat& seat = seats_[side];
    thinking_ = false;
    while (attempts_ < kMaxAttempts) {
        ++attempts_;
        if (Sync(seat) && (TellTheClock(seat, side), seat.engine->Running()) &&
            seat.engine->Send(std::string("genmove ") + kSides[side].colour)) {
            thinking_ = true;
            return;
        }
        if (!Recover(seat)) break;
    }
    GiveUp(side, seat.engine->Running() ? "it cannot follow" : "it stopped");
}

void EnginePlayer::Answered(Side side, const Answer& answer) {
    Seat& seat = seats_[side];
    std::string move = answer.text;
    std::transform(move.begin(), move.end(), move.begin(), [](unsigned char c) { return std::tolower(c); });
    if (answer.ok() && move == "pass") {
        Press({std::string(1, keys::kEscape)});
        return;
    }
    if (answer.ok() && move == "resign") {
        seat.resigned = true;
        Press({std::string(1, keys::kEscape)});
        return;
    }
    const int point = answer.ok() ? PointOfVertex(move) : 0;
    if (point != 0 && game_.Free(point)) {
        seat.told.emplace_back(side, point);
        ++seat.undoable;
        std::vector<Key> keys = CursorKeysToward(side, BoardIndex(game_.CursorX, game_.CursorY), point);
        keys.emplace_back(" ");
        Press(std::move(keys));
        return;
    }
    // A failure, a refusal or a move the board cannot take: the engine's own board is not
    // this game's any more. It is brought up to date and asked again.
    const std::string why = answer.kind == Answer::Failure ? answer.text
                            : answer.ok()                  ? "it answered " + answer.text.substr(0, 20)
                                                           : "it refused: " + answer.text.substr(0, 30);
    if (options_.log) *options_.log << "kalmiro: " << kSides[side].title << " engine: " << why << "\n";
    if (attempts_ >= kMaxAttempts || !Recover(seat)) {
        GiveUp(side, answer.kind == Answer::Failure ? answer.text : "it cannot follow");
        return;
    }
    StartThinking(side);
}

void EnginePlayer::Continue(const Situation& s, double wait) {
    Seat& seat = seats_[s.side];
    switch (s.kind) {
        case Kind::Turn:
            if (thinking_) {
                if (auto answer = seat.engine->Receive(wait)) {
                    thinking_ = false;
                    Answered(s.side, *answer);
                }
            } else if (pressed_) {
                // Its Space was refused: the game's rules differ from the engine's here.
                Note(std::string(kSides[s.side].title) + " engine passes: move refused", JoinedWords(seat.engine->Words()));
                pressed_ = false;
                Press({std::string(1, keys::kEscape)});
            }
            break;
        case Kind::Counting:
            if (!targets_.empty()) {
                // Nearest first, so the cursor does not wander.
                const Cell cursor{game_.CursorX, game_.CursorY};
                const int here = BoardIndex(cursor);
                auto distance = [&](int p) {
                    return std::abs(WrappedSteps(ColumnOf(here), ColumnOf(p))) +
                           std::abs(WrappedSteps(RowOf(here), RowOf(p)));
                };
                auto nearest = std::min_element(targets_.begin(), targets_.end(),
                                                [&](int a, int b) { return distance(a) < distance(b); });
                std::vector<Key> keys = CursorKeysToward(s.side, here, *nearest);
                keys.emplace_back(" ");
                targets_.erase(nearest);
                Press(std::move(keys));
            } else {
                Press({std::string(1, keys::kEscape)});
            }
            break;
        // The keys pressed at the decision's beginning are all it takes.
        case Kind::None:
        case Kind::Menu:
        case Kind::Setup:
        case Kind::Question:
        case Kind::SaveQuestion:
        case Kind::SaveName:
        case Kind::FileFailure:
        case Kind::MenuReturn: break;
    }
}

}  // namespace kalmiro::engine
