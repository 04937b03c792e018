#include "record/progress.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "game/screen.h"
#include "play/play.h"
#include "record/entry.h"

namespace kalmiro {

namespace {

using nlohmann::json;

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

template <class T>
T Field(const json& j, const char* key) {
    const auto found = j.find(key);
    if (found == j.end()) throw Refused(std::string("damaged: no ") + key);
    try {
        return found->get<T>();
    } catch (const json::exception&) {
        throw Refused(std::string("damaged: ") + key);
    }
}

template <class T>
T InRange(const json& j, const char* key, T low, T high) {
    const T value = Field<T>(j, key);
    if (!(value >= low && value <= high)) throw Refused(std::string("damaged: ") + key + " out of range");
    return value;
}

double ClockField(const json& j, const std::string& key) {
    return InRange<double>(j, key.c_str(), 0.0, static_cast<double>(Clock::kLongest));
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
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw Refused("damaged: not a snapshot");
    if (j.value("kind", std::string()) != kKind) throw Refused("damaged: not a snapshot");
    if (const int version = Field<int>(j, "version"); version != kVersion)
        throw Refused("of another version (" + std::to_string(version) + ")");
    if (j.value("finished", false)) throw Refused("no game in progress");

    Snapshot s;
    const std::string turn = Field<std::string>(j, "Scene");
    if (turn != kTurnNames[kBlack] && turn != kTurnNames[kWhite]) throw Refused("damaged: Scene");
    s.mover = turn == kTurnNames[kBlack] ? kBlack : kWhite;
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideNames[side];
        s.name[side] = Field<std::string>(j, (who + "Name").c_str());
        if (s.name[side].size() > kNameLength || s.name[side].find(',') != std::string::npos)
            throw Refused("damaged: " + who + "Name");
        s.clock[side] = ClockField(j, who + "Clock");
        s.clockAtLastMove[side] = ClockField(j, who + "ClockAtLastMove");
        s.overtime[side] = InRange(j, (who + "Overtime").c_str(), 0, 1);
        s.overtimeAtTurnStart[side] = InRange(j, (who + "OvertimeAtTurnStart").c_str(), 0, 1);
        s.captured[side] = InRange(j, (who + "Captured").c_str(), 0, kPoints * 1000);
        if (s.overtime[side] == 1 && s.clock[side] >= kOvertimeSeconds) throw Refused("damaged: " + who + "Clock");
    }
    s.timeLimit = Field<std::string>(j, "TimeLimit");
    if (const auto limit = Clock::Of(s.timeLimit); !limit || limit->Text() != s.timeLimit)
        throw Refused("damaged: TimeLimit");
    s.gameMode = InRange(j, "GameMode", 1, 2);
    s.handicapCount = s.gameMode == 1 ? InRange(j, "HandicapCount", 0, 0) : InRange(j, "HandicapCount", 2, 9);
    s.handicapPoints = Field<std::array<int, 10>>(j, "HandicapPoints");
    for (const int p : s.handicapPoints)
        if (p < 0 || p > kPoints) throw Refused("damaged: HandicapPoints");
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
    } catch (const json::exception&) {
        if (why) *why = "damaged";
    }
    return std::nullopt;
}

json SnapshotOf(const Game& game, Side mover) {
    json record = json::array();
    for (int i = 1; i <= game.MoveCount && i < static_cast<int>(game.MoveRecord.size()); ++i)
        record.push_back(Tenths(game.MoveRecord[i]));
    json j = {
        {"kind", kKind},
        {"version", kVersion},
        {"Scene", kTurnNames[mover]},
        {"GameMode", game.GameMode},
        {"TimeLimit", game.TimeLimit},
        {"HandicapCount", game.HandicapCount},
        {"HandicapPoints", game.HandicapPoints},
        {"MoveCount", game.MoveCount},
        {"MoveRecord", record},
        {"Board", game.Board},
        {"KoPoint", game.KoPoint},
        {"LiftedKoPoint", game.LiftedKoPoint},
        {"LastMovePoint", game.LastMovePoint},
        {"LastRemovedPoint", game.LastRemovedPoint},
        {"CancelBlocked", game.CancelBlocked},
        {"CursorX", game.CursorX},
        {"CursorY", game.CursorY},
    };
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideNames[side];
        j[who + "Name"] = game.Name[side];
        j[who + "Captured"] = game.Captured[side];
        j[who + "Clock"] = game.PlayerClock[side].Seconds();
        j[who + "ClockAtLastMove"] = game.ClockAtLastMove[side].Seconds();
        j[who + "Overtime"] = game.OvertimeFlag[side];
        j[who + "OvertimeAtTurnStart"] = game.OvertimeAtTurnStart[side];
    }
    return j;
}

}  // namespace

std::string SnapshotText(const Game& game, Side mover) { return SnapshotOf(game, mover).dump() + "\n"; }

std::string FinishedText() { return json{{"kind", kKind}, {"version", kVersion}, {"finished", true}}.dump() + "\n"; }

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

GameKeeper::GameKeeper(const Game& game, Platform& platform, std::string file)
    : game_(game), platform_(platform), file_(std::move(file)) {}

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
            json j = SnapshotOf(game_, mover);
            // As the turn keeps it on entering.
            j[std::string(kSideNames[mover]) + "OvertimeAtTurnStart"] = game_.OvertimeFlag[mover];
            Write(j.dump() + "\n");
            kept_ = true;
        } else if (entered->scene == Scene::MainMenu && kept_) {
            Write(FinishedText());
            kept_ = false;
        }
        return;
    }
    if (const auto* second = std::get_if<told::ClockSecond>(&event)) {
        // Told just before the clock takes the reading.
        json j = SnapshotOf(game_, second->side);
        j[std::string(kSideNames[second->side]) + "Clock"] = static_cast<double>(second->seconds);
        Write(j.dump() + "\n");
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
