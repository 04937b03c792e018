/*
 * Rebuilds a board from a list of move entries and holds a live game against it. One reader is
 * strict, for a record being played, the other lenient, for a replay; both walk the entries once
 * and send their changes through Place and Remove, which note a misfit in `problems` and carry on.
 * The remaining checks look at the game itself: the board codes its scene allows, its ko point and
 * its cursor. No check alters the game, and those that answer with text return an empty string
 * when they find nothing.
 */
#include "robust/invariants.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "board/board.h"

namespace kalmiro::robust {

namespace {

// 25.1 has no exact float, so its fraction comes out near 0.1000004 and callers compare with a
// tolerance; a whole number gives exactly 0.
double FractionOf(float entry) { return entry - std::floor(static_cast<double>(entry)); }
int PointOf(float entry) { return static_cast<int>(std::floor(entry)); }
bool Near(double value, double target) { return std::fabs(value - target) < 0.01; }

// The cap is tested before adding, so the text can pass 300 characters by one note; further notes
// are then dropped.
void Note(RecordBoard& record, int index, const std::string& what) {
    if (record.problems.size() < 300) record.problems += " entry " + std::to_string(index) + " " + what + ";";
}

// A point off the board stops here, before it can index the array; an occupied point is noted but
// still overwritten, so the reading goes on.
void Place(RecordBoard& record, int index, int p, Side side, bool mustBeFree) {
    if (p < 1 || p > kPoints) return Note(record, index, "places off the board");
    if (mustBeFree && record.board[p] != code::kEmpty) Note(record, index, "places on a stone");
    record.board[p] = static_cast<std::int16_t>(code::StoneOf(side));
}

// The count goes up even when the point did not hold such a stone, but not for a point off the
// board.
void Remove(RecordBoard& record, int index, int p, Side side) {
    if (p < 1 || p > kPoints) return Note(record, index, "removes off the board");
    if (record.board[p] != code::StoneOf(side)) Note(record, index, "removes a stone that is not there");
    record.board[p] = code::kEmpty;
    ++record.removed[side];
}

std::string CodeList(const std::set<int>& codes) {
    std::string text;
    for (int c : codes) text += " " + std::to_string(c);
    return text;
}

}  // namespace

RecordBoard ReadPlayedRecord(const std::vector<float>& entries, int last, int blackClaimsEnd) {
    RecordBoard record;
    std::optional<Side> placed;
    for (int i = 1; i <= last; ++i) {
        if (i >= static_cast<int>(entries.size())) {
            Note(record, i, "is missing");
            break;
        }
        const float entry = entries[i];
        if (entry == kEndMarker) {
            if (record.endMarker != 0) Note(record, i, "is a second end marker");
            else record.endMarker = i;
            continue;
        }
        const double f = FractionOf(entry);
        const int p = PointOf(entry);
        // Tested before the capture branch because a whole number after the marker is a counting
        // claim: with the marker at 40 and `blackClaimsEnd` 43, entries 41 to 43 remove white
        // stones and 44 onward black ones.
        if (record.endMarker != 0) {
            if (f != 0) Note(record, i, "places a stone after the end");
            else Remove(record, i, p, i <= blackClaimsEnd ? kWhite : kBlack);
        } else if (f == 0) {
            // After 25.2 the entries 24 and 26 take black stones off, since `placed` is still
            // White.
            if (!placed) Note(record, i, "removes before any placement");
            else Remove(record, i, p, Opponent(*placed));
        } else if (Near(f, 0.1) || Near(f, 0.2)) {
            placed = Near(f, 0.1) ? kBlack : kWhite;
            Place(record, i, p, *placed, true);
        } else {
            Note(record, i, "is no entry the game writes");
        }
    }
    return record;
}

RecordBoard ReadReplayedRecord(const std::vector<float>& entries, int last, bool handicapGame) {
    RecordBoard record;
    int i = 1;
    const int end = std::min<int>(last, static_cast<int>(entries.size()) - 1);
    if (handicapGame)
        for (; i <= end && FractionOf(entries[i]) >= 0.09 && FractionOf(entries[i]) <= 0.11; ++i)
            Place(record, i, PointOf(entries[i]), kBlack, false);
    while (i <= end && entries[i] != kEndMarker) {
        const double f = FractionOf(entries[i]);
        const Side placed = f > 0.19 && f < 0.21 ? kWhite : kBlack;
        Place(record, i, PointOf(entries[i]), placed, false);
        // The run stops at the next fraction, the marker's .9 included, so `i` is left on a
        // placement, on the marker or past `end`.
        for (++i; i <= end && FractionOf(entries[i]) == 0; ++i) Remove(record, i, PointOf(entries[i]), Opponent(placed));
    }
    if (i <= end) record.endMarker = i;
    return record;
}

std::string UnexpectedCodes(const Game& game) {
    static const std::set<int> kPlay{code::kEmpty, code::kEmptied, code::kBlack, code::kWhite, code::kKo};
    static const std::set<int> kCounted{code::kEmpty, code::kBlack, code::kWhite, code::kCounted};
    static const std::set<int> kEmptyBoard{code::kEmpty};
    // The close button's question stands over a turn as over the end of a game.
    static const std::set<int> kAnyGame{code::kEmpty, code::kEmptied, code::kBlack, code::kWhite, code::kKo, code::kCounted};
    const std::string& scene = SceneName(game.Scene);
    const std::set<int>* allowed = &kCounted;  // the end of a game, and whatever follows it
    if (scene == "BlackTurn" || scene == "WhiteTurn") allowed = &kPlay;
    if (scene == "QuitQuestion") allowed = &kAnyGame;
    // During a replay the game's own board must stay empty; the stones shown are checked on the
    // screen instead.
    if (scene == "MainMenu" || scene == "NewGameSetup" || scene == "LoadAndReplay") allowed = &kEmptyBoard;
    std::set<int> found;
    for (int p = 1; p <= kPoints; ++p)
        if (!allowed->count(game.Board[p])) found.insert(game.Board[p]);
    if (found.empty()) return "";
    return "codes" + CodeList(found) + " on the board in " + scene + " (allowed:" + CodeList(*allowed) + ")";
}

std::string BoardDiffers(const Game& game, const RecordBoard& expected) {
    std::string text;
    for (int p = 1; p <= kPoints && text.size() < 300; ++p) {
        int shown = game.Board[p];
        if (shown == code::kEmptied || shown == code::kKo || shown == code::kCounted) shown = code::kEmpty;
        if (shown != expected.board[p])
            text += " point " + std::to_string(p) + " is " + std::to_string(game.Board[p]) + ", the record says " +
                    std::to_string(expected.board[p]) + ";";
    }
    return text;
}

std::string KoProblems(const Game& game) {
    int kos = 0;
    for (int p = 1; p <= kPoints; ++p) kos += game.Board[p] == code::kKo;
    if (game.KoPoint == 0) return kos == 0 ? "" : "a point of code 44 with no ban";
    if (game.KoPoint < 1 || game.KoPoint > kPoints) return "KoPoint " + std::to_string(game.KoPoint) + " is off the board";
    if (game.Board[game.KoPoint] != code::kKo || kos != 1)
        return "KoPoint " + std::to_string(game.KoPoint) + " holds " + std::to_string(game.Board[game.KoPoint]) +
               " with " + std::to_string(kos) + " points of code 44";
    if (!(game.KoCell == CellOrigin(game.KoPoint))) return "KoCell is not the cell of KoPoint";
    return "";
}

bool CursorOnBoard(const Game& game) {
    // Both spans are 180 with cells 10 apart, which gives 19 columns and 19 rows: x 76 is the
    // second column, x 70 is no cell.
    return game.CursorX >= 66 && game.CursorX <= 246 && (game.CursorX - 66) % 10 == 0 && game.CursorY >= 11 &&
           game.CursorY <= 191 && (game.CursorY - 11) % 10 == 0;
}

Game WithBoard(const Game& game, const RecordBoard& record) {
    Game copy = game;
    copy.Board = record.board;
    return copy;
}

}  // namespace kalmiro::robust
