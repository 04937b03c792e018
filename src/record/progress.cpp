#include "record/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "game/screen.h"
#include "play/play.h"
#include "record/entry.h"

namespace kalmiro {

namespace {

constexpr int kVersion = 1;
constexpr const char* kKind = "KALMIRO game in progress";
const char* const kTurnNames[2] = {"BlackTurn", "WhiteTurn"};
const char* const kSideNames[2] = {"Black", "White"};

// A snapshot refused: why, in a few words.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Entries hold tenths: kept as written, not as the float's binary digits.
double Tenths(float entry) { return std::round(static_cast<double>(entry) * 10.0) / 10.0; }

// ---- The snapshot's JSON --------------------------------------------------------------------
// One object of numbers, texts, true/false and lists of numbers: all a snapshot holds. Written
// and read here, small enough for the page (a general JSON library would weigh more than the
// rest of the game there); anything else in a text is refused as damaged.

struct Value {
    enum class Kind { Number, Text, Flag, Numbers } kind = Kind::Number;
    double number = 0;
    std::string text;
    std::vector<double> numbers;
};
using Object = std::vector<std::pair<std::string, Value>>;

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Object ReadObject() {
        Object object;
        Expect('{');
        if (!Take('}')) {
            do {
                std::string key = ReadText();
                Expect(':');
                object.emplace_back(std::move(key), ReadValue());
            } while (Take(','));
            Expect('}');
        }
        Blanks();
        if (at_ != text_.size()) Damaged();
        return object;
    }

private:
    [[noreturn]] static void Damaged() { throw Refused("damaged: not a snapshot"); }
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void Expect(char c) {
        if (!Take(c)) Damaged();
    }
    bool TakeWord(std::string_view word) {
        Blanks();
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    Value ReadValue() {
        Value value;
        Blanks();
        if (at_ >= text_.size()) Damaged();
        if (text_[at_] == '"') {
            value.kind = Value::Kind::Text;
            value.text = ReadText();
        } else if (TakeWord("true")) {
            value.kind = Value::Kind::Flag;
            value.number = 1;
        } else if (TakeWord("false")) {
            value.kind = Value::Kind::Flag;
        } else if (Take('[')) {
            value.kind = Value::Kind::Numbers;
            if (!Take(']')) {
                do value.numbers.push_back(ReadNumber());
                while (Take(','));
                Expect(']');
            }
        } else {
            value.number = ReadNumber();
        }
        return value;
    }
    double ReadNumber() {
        Blanks();
        std::size_t end = at_;
        while (end < text_.size() && std::string_view("+-.0123456789eE").find(text_[end]) != std::string_view::npos) ++end;
        const std::string digits(text_.substr(at_, end - at_));
        char* stop = nullptr;
        const double number = digits.empty() ? 0 : std::strtod(digits.c_str(), &stop);
        if (digits.empty() || stop != digits.c_str() + digits.size() || !std::isfinite(number)) Damaged();
        at_ = end;
        return number;
    }
    // A text of printable characters and the escapes the writer makes.
    std::string ReadText() {
        Expect('"');
        std::string text;
        for (;;) {
            if (at_ >= text_.size()) Damaged();
            const char c = text_[at_++];
            if (c == '"') return text;
            if (static_cast<unsigned char>(c) < 0x20) Damaged();
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_ >= text_.size()) Damaged();
            const char e = text_[at_++];
            if (e == '"' || e == '\\' || e == '/') text += e;
            else if (e == 'u' && at_ + 4 <= text_.size()) {
                const std::string hex(text_.substr(at_, 4));
                char* stop = nullptr;
                const long code = std::strtol(hex.c_str(), &stop, 16);
                if (stop != hex.c_str() + 4 || code >= 0x80) Damaged();
                text += static_cast<char>(code);
                at_ += 4;
            } else {
                Damaged();
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

class JsonWriter {
public:
    void Add(const std::string& key, double number) { Key(key) += Number(number); }
    void Add(const std::string& key, int number) { Add(key, static_cast<double>(number)); }
    void Add(const std::string& key, bool flag) { Key(key) += flag ? "true" : "false"; }
    void Add(const std::string& key, const std::string& text) {
        Key(key) += '"';
        for (const char c : text) {
            if (c == '"' || c == '\\') (out_ += '\\') += c;
            else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    template <class Numbers>
    void AddNumbers(const std::string& key, const Numbers& numbers) {
        Key(key) += '[';
        bool first = true;
        for (const auto n : numbers) {
            if (!first) out_ += ',';
            first = false;
            out_ += Number(static_cast<double>(n));
        }
        out_ += ']';
    }
    std::string Done() const { return out_ + "}\n"; }

private:
    std::string& Key(const std::string& key) {
        out_ += out_.empty() ? "{\"" : ",\"";
        return (out_ += key) += "\":";
    }
    static std::string Number(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", number);
        return text;
    }
    std::string out_;
};

const Value& Find(const Object& object, const std::string& key, Value::Kind kind) {
    for (const auto& [name, value] : object)
        if (name == key) {
            if (value.kind != kind) throw Refused("damaged: " + key);
            return value;
        }
    throw Refused("damaged: no " + key);
}

template <class T>
T Field(const Object& j, const std::string& key);
template <>
double Field<double>(const Object& j, const std::string& key) {
    return Find(j, key, Value::Kind::Number).number;
}
template <>
int Field<int>(const Object& j, const std::string& key) {
    const double number = Field<double>(j, key);
    if (number != std::floor(number) || std::abs(number) > 1e9) throw Refused("damaged: " + key);
    return static_cast<int>(number);
}
template <>
bool Field<bool>(const Object& j, const std::string& key) {
    return Find(j, key, Value::Kind::Flag).number != 0;
}
template <>
std::string Field<std::string>(const Object& j, const std::string& key) {
    return Find(j, key, Value::Kind::Text).text;
}
template <>
std::vector<double> Field<std::vector<double>>(const Object& j, const std::string& key) {
    return Find(j, key, Value::Kind::Numbers).numbers;
}
template <>
std::vector<int> Field<std::vector<int>>(const Object& j, const std::string& key) {
    std::vector<int> whole;
    for (const double number : Field<std::vector<double>>(j, key)) {
        if (number != std::floor(number) || std::abs(number) > 1e9) throw Refused("damaged: " + key);
        whole.push_back(static_cast<int>(number));
    }
    return whole;
}

bool Has(const Object& j, const std::string& key) {
    return std::any_of(j.begin(), j.end(), [&key](const auto& field) { return field.first == key; });
}

template <class T>
T InRange(const Object& j, const std::string& key, T low, T high) {
    const T value = Field<T>(j, key);
    if (!(value >= low && value <= high)) throw Refused("damaged: " + key + " out of range");
    return value;
}

double ClockField(const Object& j, const std::string& key) {
    return InRange<double>(j, key, 0.0, static_cast<double>(Clock::kLongest));
}

// The record's entry as the game writes it, from its tenths.
float EntryOf(double value) {
    const double tenths = std::round(value * 10.0);
    if (std::abs(value * 10.0 - tenths) > 1e-3 || tenths < 10 || tenths > kPoints * 10.0 + 2)
        throw Refused("damaged: a record entry");
    const int point = static_cast<int>(tenths) / 10, fraction = static_cast<int>(tenths) % 10;
    if (fraction == 0) return static_cast<float>(point);
    if (fraction > 2) throw Refused("damaged: a record entry");
    return PlacementEntry(point, fraction == 1 ? kBlack : kWhite);
}

// Everything the snapshot holds, checked: what ResumeGame takes into the game.
struct Snapshot {
    Side mover = kBlack;
    ByPlayer<std::string> name;
    std::string timeLimit;
    int gameMode = 1, handicapCount = 0;
    std::array<int, 10> handicapPoints{};
    std::vector<float> record;  // entries 1..MoveCount
    BoardCodes board{};
    int koPoint = 0, liftedKoPoint = 0, lastMovePoint = 0, lastRemovedPoint = 0;
    ByStoneColour<int> captured{};
    ByPlayer<double> clock{}, clockAtLastMove{};
    ByPlayer<int> overtime{}, overtimeAtTurnStart{};
    int cancelBlocked = 1;
    Cell cursor;
};

// The record played again from the start gives the snapshot's board, ban, captures and mover:
// otherwise the snapshot is not one the game could have kept.
void CheckRecordGivesBoard(const Snapshot& s) {
    Position position;
    ByStoneColour<int> captured{};
    const int handicap = s.handicapCount;
    if (static_cast<int>(s.record.size()) < handicap) throw Refused("the record lacks the handicap stones");
    for (int i = 0; i < handicap; ++i) {
        const float entry = s.record[i];
        const int p = PointOfEntry(entry);
        if (!IsHandicapStone(entry) || IsRemoval(entry) || position.Occupied(p))
            throw Refused("the record's handicap stones are wrong");
        position.Put(p, kBlack);
    }
    Side expected = handicap > 0 ? kWhite : kBlack;
    for (std::size_t i = handicap; i < s.record.size();) {
        const float entry = s.record[i++];
        const int p = PointOfEntry(entry);
        if (IsRemoval(entry)) throw Refused("the record removes a stone no move took");
        const Side colour = PlacedColour(entry);
        if (colour != expected) throw Refused("the record's moves do not alternate");
        if (!position.Free(p)) throw Refused("the record places a stone where it may not stand");
        const MoveResult move = position.Play(p, colour);
        for (const int taken : move.taken) {
            if (i >= s.record.size() || s.record[i] != static_cast<float>(taken))
                throw Refused("the record's removals are not the stones its moves took");
            ++i;
        }
        captured[Opponent(colour)] += static_cast<int>(move.taken.size());
        expected = Opponent(colour);
    }
    if (expected != s.mover) throw Refused("the record gives the other player the turn");
    auto settled = [](int code) { return code == code::kEmptied ? code::kEmpty : code; };
    for (int p = 1; p <= kPoints; ++p)
        if (settled(position.Board[p]) != settled(s.board[p])) throw Refused("the record does not give the board");
    if (position.KoPoint != s.koPoint) throw Refused("the record does not give the ko ban");
    if (captured != s.captured) throw Refused("the record does not give the captures");
}

Snapshot ReadSnapshot(std::string_view text) {
    const Object j = JsonReader(text).ReadObject();
    if (!Has(j, "kind") || Field<std::string>(j, "kind") != kKind) throw Refused("damaged: not a snapshot");
    if (const int version = Field<int>(j, "version"); version != kVersion)
        throw Refused("of another version (" + std::to_string(version) + ")");
    if (Has(j, "finished") && Field<bool>(j, "finished")) throw Refused("no game in progress");

    Snapshot s;
    const std::string turn = Field<std::string>(j, "Scene");
    if (turn != kTurnNames[kBlack] && turn != kTurnNames[kWhite]) throw Refused("damaged: Scene");
    s.mover = turn == kTurnNames[kBlack] ? kBlack : kWhite;
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideNames[side];
        s.name[side] = Field<std::string>(j, who + "Name");
        if (s.name[side].size() > kNameLength || s.name[side].find(',') != std::string::npos)
            throw Refused("damaged: " + who + "Name");
        s.clock[side] = ClockField(j, who + "Clock");
        s.clockAtLastMove[side] = ClockField(j, who + "ClockAtLastMove");
        s.overtime[side] = InRange(j, who + "Overtime", 0, 1);
        s.overtimeAtTurnStart[side] = InRange(j, who + "OvertimeAtTurnStart", 0, 1);
        s.captured[side] = InRange(j, who + "Captured", 0, kPoints * 1000);
        if (s.overtime[side] == 1 && s.clock[side] >= kOvertimeSeconds) throw Refused("damaged: " + who + "Clock");
    }
    s.timeLimit = Field<std::string>(j, "TimeLimit");
    if (const auto limit = Clock::Of(s.timeLimit); !limit || limit->Text() != s.timeLimit)
        throw Refused("damaged: TimeLimit");
    s.gameMode = InRange(j, "GameMode", 1, 2);
    s.handicapCount = s.gameMode == 1 ? InRange(j, "HandicapCount", 0, 0) : InRange(j, "HandicapCount", 2, 9);
    const auto handicapPoints = Field<std::vector<int>>(j, "HandicapPoints");
    if (handicapPoints.size() != s.handicapPoints.size()) throw Refused("damaged: HandicapPoints");
    for (std::size_t i = 0; i < handicapPoints.size(); ++i) {
        if (handicapPoints[i] < 0 || handicapPoints[i] > kPoints) throw Refused("damaged: HandicapPoints");
        s.handicapPoints[i] = handicapPoints[i];
    }
    for (const double entry : Field<std::vector<double>>(j, "MoveRecord")) s.record.push_back(EntryOf(entry));
    if (Field<int>(j, "MoveCount") != static_cast<int>(s.record.size())) throw Refused("damaged: MoveCount");
    const auto board = Field<std::vector<int>>(j, "Board");
    if (board.size() != s.board.size()) throw Refused("damaged: Board");
    for (int p = 1; p <= kPoints; ++p) {
        const int c = board[p];
        if (c != code::kEmpty && c != code::kEmptied && c != code::kBlack && c != code::kWhite && c != code::kKo)
            throw Refused("damaged: Board");
        s.board[p] = static_cast<std::int16_t>(c);
    }
    s.koPoint = InRange(j, "KoPoint", 0, kPoints);
    if ((s.koPoint != 0) != (std::count(s.board.begin() + 1, s.board.end(), code::kKo) == 1) ||
        (s.koPoint != 0 && s.board[s.koPoint] != code::kKo) ||
        std::count(s.board.begin() + 1, s.board.end(), code::kKo) > 1)
        throw Refused("damaged: KoPoint");
    s.liftedKoPoint = InRange(j, "LiftedKoPoint", 0, kPoints);
    s.lastMovePoint = InRange(j, "LastMovePoint", 0, kPoints);
    s.lastRemovedPoint = InRange(j, "LastRemovedPoint", 0, kPoints);
    s.cancelBlocked = InRange(j, "CancelBlocked", 0, 1);
    if (s.cancelBlocked == 0 && s.lastMovePoint == 0) throw Refused("damaged: CancelBlocked");
    s.cursor = {Field<int>(j, "CursorX"), Field<int>(j, "CursorY")};
    const int under = BoardIndex(s.cursor);
    if (under < 1 || under > kPoints || CellOrigin(under) != s.cursor) throw Refused("damaged: the cursor");
    CheckRecordGivesBoard(s);
    return s;
}

// The screen of the game as its procedures left it at the start of the mover's turn: what the
// set-up drew, the stones, the ban's cross, the notes of overtime, the cursor.
void DrawResumed(Game& game, Platform& platform) {
    platform.ClearScreen();
    MakeImages(game, platform);
    platform.ClearScreen();
    WriteAt(platform, 1, 1, "Put:[Space]  Cancel:[C]  Game-Over:[ESC]", true);
    if (game.CancelBlocked == 1) {
        platform.SetTextPosition(1, 14);
        platform.WriteBlanks(10);
    }
    DrawGameScreen(game, platform);
    game.StarPointTile = platform.CaptureImage(96, 41, 104, 49);
    if (game.LastMovePoint != 0) {
        // The tile under the last stone as it was taken: the empty point with the cursor on it.
        const Cell cell = game.LastMoveCell;
        platform.PutImageXor(cell.x, cell.y, game.CursorImage);
        game.LastMoveTile = platform.CaptureImage(cell.x, cell.y, cell.x + 8, cell.y + 8);
        platform.PutImageXor(cell.x, cell.y, game.CursorImage);
    }
    for (int p = 1; p <= kPoints; ++p) {
        const Cell cell = CellOrigin(p);
        if (game.Board[p] == code::kBlack) DrawStone(game, platform, cell, kBlack);
        if (game.Board[p] == code::kWhite) DrawStone(game, platform, cell, kWhite);
        if (game.Board[p] == code::kKo) platform.PutImageXor(cell.x, cell.y, game.CrossImage);
    }
    for (Side side : {kBlack, kWhite}) {
        if (game.OvertimeFlag[side] != 1) continue;
        WriteAt(platform, 23, kPlaces[side].clockColumn, "<Put in");
        WriteAt(platform, 24, kPlaces[side].clockColumn, "60 sec>");
    }
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

void TakeInto(Game& game, const Snapshot& s) {
    game.GameMode = s.gameMode;
    game.BlackFirst = s.gameMode == 1 ? 1 : 0;
    game.Name = s.name;
    game.TimeLimit = s.timeLimit;
    game.HandicapCount = s.handicapCount;
    game.HandicapPoints = s.handicapPoints;
    game.MoveRecord.assign(std::max<std::size_t>(kRecordLines, s.record.size()) + 1, 0.0f);
    std::copy(s.record.begin(), s.record.end(), game.MoveRecord.begin() + 1);
    game.MoveCount = static_cast<int>(s.record.size());
    game.Board = s.board;
    game.KoPoint = s.koPoint;
    game.KoCell = CellOrigin(s.koPoint);
    game.LiftedKoPoint = s.liftedKoPoint;
    game.LiftedKoCell = CellOrigin(s.liftedKoPoint);
    game.LastMovePoint = s.lastMovePoint;
    game.LastMoveCell = CellOrigin(s.lastMovePoint);
    game.LastRemovedPoint = s.lastRemovedPoint;
    game.LastRemovedCell = CellOrigin(s.lastRemovedPoint);
    game.RemovedStoneCode = code::kEmptied;
    game.Captured = s.captured;
    for (Side side : {kBlack, kWhite}) {
        game.PlayerClock[side] = Clock(s.clock[side]);
        game.ClockAtLastMove[side] = Clock(s.clockAtLastMove[side]);
    }
    game.OvertimeFlag = s.overtime;
    game.OvertimeAtTurnStart = s.overtimeAtTurnStart;
    game.CancelBlocked = s.cancelBlocked;
    game.CursorX = s.cursor.x;
    game.CursorY = s.cursor.y;
    game.ResultCode.clear();
    game.ResultMessage.clear();
    game.Houses = {0, 0};
    game.Total = {0, 0};
    game.ReplayMode = 0;
    game.Steering = {};
    game.TurnResumed = true;
}

std::optional<Snapshot> Checked(std::string_view text, std::string* why) {
    try {
        return ReadSnapshot(text);
    } catch (const Refused& refused) {
        if (why) *why = refused.what();
    }
    return std::nullopt;
}

// The snapshot's values as the game holds them, with `mover` to play.
Snapshot SnapshotOf(const Game& game, Side mover) {
    Snapshot s;
    s.mover = mover;
    s.name = game.Name;
    s.timeLimit = game.TimeLimit;
    s.gameMode = game.GameMode;
    s.handicapCount = game.HandicapCount;
    s.handicapPoints = game.HandicapPoints;
    for (int i = 1; i <= game.MoveCount && i < static_cast<int>(game.MoveRecord.size()); ++i)
        s.record.push_back(game.MoveRecord[i]);
    s.board = game.Board;
    s.koPoint = game.KoPoint;
    s.liftedKoPoint = game.LiftedKoPoint;
    s.lastMovePoint = game.LastMovePoint;
    s.lastRemovedPoint = game.LastRemovedPoint;
    s.captured = game.Captured;
    for (Side side : {kBlack, kWhite}) {
        s.clock[side] = game.PlayerClock[side].Seconds();
        s.clockAtLastMove[side] = game.ClockAtLastMove[side].Seconds();
    }
    s.overtime = game.OvertimeFlag;
    s.overtimeAtTurnStart = game.OvertimeAtTurnStart;
    s.cancelBlocked = game.CancelBlocked;
    s.cursor = {game.CursorX, game.CursorY};
    return s;
}

std::string TextOf(const Snapshot& s) {
    JsonWriter j;
    j.Add("kind", std::string(kKind));
    j.Add("version", kVersion);
    j.Add("Scene", std::string(kTurnNames[s.mover]));
    j.Add("GameMode", s.gameMode);
    j.Add("TimeLimit", s.timeLimit);
    j.Add("HandicapCount", s.handicapCount);
    j.AddNumbers("HandicapPoints", s.handicapPoints);
    j.Add("MoveCount", static_cast<double>(s.record.size()));
    std::vector<double> record;
    for (const float entry : s.record) record.push_back(Tenths(entry));
    j.AddNumbers("MoveRecord", record);
    j.AddNumbers("Board", s.board);
    j.Add("KoPoint", s.koPoint);
    j.Add("LiftedKoPoint", s.liftedKoPoint);
    j.Add("LastMovePoint", s.lastMovePoint);
    j.Add("LastRemovedPoint", s.lastRemovedPoint);
    j.Add("CancelBlocked", s.cancelBlocked);
    j.Add("CursorX", s.cursor.x);
    j.Add("CursorY", s.cursor.y);
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideNames[side];
        j.Add(who + "Name", s.name[side]);
        j.Add(who + "Captured", s.captured[side]);
        j.Add(who + "Clock", s.clock[side]);
        j.Add(who + "ClockAtLastMove", s.clockAtLastMove[side]);
        j.Add(who + "Overtime", s.overtime[side]);
        j.Add(who + "OvertimeAtTurnStart", s.overtimeAtTurnStart[side]);
    }
    return j.Done();
}

}  // namespace

std::string SnapshotText(const Game& game, Side mover) { return TextOf(SnapshotOf(game, mover)); }

std::string FinishedText() {
    JsonWriter j;
    j.Add("kind", std::string(kKind));
    j.Add("version", kVersion);
    j.Add("finished", true);
    return j.Done();
}

std::optional<KeptGame> ReadKeptGame(std::string_view snapshot, std::string* why) {
    const auto s = Checked(snapshot, why);
    if (!s) return std::nullopt;
    KeptGame kept{s->name[kBlack], s->name[kWhite], 0};
    for (std::size_t i = s->handicapCount; i < s->record.size(); ++i)
        if (!IsRemoval(s->record[i])) ++kept.moves;
    return kept;
}

std::string Describe(const KeptGame& kept) {
    return kept.black + " - " + kept.white + ", " + std::to_string(kept.moves) + (kept.moves == 1 ? " move" : " moves");
}

std::optional<Procedure> ResumeGame(Game& game, Platform& platform, std::string_view snapshot, std::string* why) {
    const auto s = Checked(snapshot, why);
    if (!s) return std::nullopt;
    TakeInto(game, *s);
    DrawResumed(game, platform);
    platform.FlushKeys();
    return TurnOf(s->mover);
}

GameKeeper::GameKeeper(Game& game, Platform& platform, std::string file)
    : game_(game), platform_(platform), file_(std::move(file)) {
    game_.Observers.Add(*this);
}

GameKeeper::~GameKeeper() { game_.Observers.Remove(*this); }

void GameKeeper::Write(const std::string& text) { failure_ = platform_.ReplaceFile(file_, text); }

void GameKeeper::Told(const Event& event) {
    if (const auto* entered = std::get_if<told::SceneEntered>(&event)) {
        const Scene before = last_;
        last_ = entered->scene;
        const bool turn = entered->scene == Scene::BlackTurn || entered->scene == Scene::WhiteTurn;
        // A turn begins: after a stone, the handicap stones or a take-back. The same turn given
        // back by the quit question is no new one: the question may have stood in the middle of
        // a stone's captures, and the last snapshot is the whole one.
        if (turn && before != Scene::QuitQuestion) {
            const Side mover = entered->scene == Scene::BlackTurn ? kBlack : kWhite;
            Snapshot s = SnapshotOf(game_, mover);
            // As the turn keeps it on entering.
            s.overtimeAtTurnStart[mover] = game_.OvertimeFlag[mover];
            Write(TextOf(s));
            kept_ = true;
        } else if (entered->scene == Scene::MainMenu && kept_) {
            Write(FinishedText());
            kept_ = false;
        }
        return;
    }
    if (const auto* second = std::get_if<told::ClockSecond>(&event)) {
        // Told just before the clock takes the reading.
        Snapshot s = SnapshotOf(game_, second->side);
        s.clock[second->side] = static_cast<double>(second->seconds);
        Write(TextOf(s));
        kept_ = true;
        return;
    }
    if (const auto* begun = std::get_if<told::OvertimeBegun>(&event)) {
        Write(SnapshotText(game_, begun->side));
        kept_ = true;
        return;
    }
    const auto* answered = std::get_if<told::QuestionAnswered>(&event);
    if ((std::holds_alternative<told::GameResult>(event) || (answered && answered->question == told::Question::Quit && answered->yes)) &&
        kept_) {
        Write(FinishedText());
        kept_ = false;
    }
}

}  // namespace kalmiro
