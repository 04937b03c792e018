/*
 * Turns what the game tells its observers into English sentences and hands them to the `say_`
 * callback. Told visits each event with Sentence, which builds its text from the event and, for
 * scenes and cursor steps, from the game as it stands at that moment. Takes answers the function
 * keys through AskedWords, which reads the board, clocks and captures afresh when asked. The two
 * paths share `moves_`, the sentences of the moves heard so far, whose last element is the answer
 * to the last-move question. An empty string means silence throughout, because Speak drops it and
 * returns false.
 */
#include "speech/narration.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "board/board.h"
#include "game/numbers.h"

namespace kalmiro {

namespace {

// Indexed by side, and also by the test `code == code::kWhite`, so black has to stay at 0 and
// white at 1.
constexpr const char* kStones[2] = {"black", "white"};

// The plural is made by adding "s" to the end of `what`, so the noun must come last and be
// regular: 1 gives "1 black stone", 0 gives "0 black stones".
std::string Count(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// A figure as the game writes it, without the blank for its sign: "5.5", "8".
std::string Figure(float value) {
    std::string text = NumberText(value);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

// What each scene asks, said as it is entered; the questions are said as they are asked.
std::string SceneWords(const Game& game, Scene scene) {
    switch (scene) {
        case Scene::MainMenu: return "Menu: 1 a game, 2 a handicap game, 3 load a record, 4 exit";
        case Scene::BlackNameEntry: return "Black's name?";
        case Scene::WhiteNameEntry: return "White's name?";
        case Scene::TimeLimitEntry: return "Time limit, hours:minutes:seconds?";
        case Scene::HandicapCountEntry: return "How many handicap stones, 2 to 9?";
        case Scene::BlackTurn: return "Black to play";
        case Scene::WhiteTurn: return "White to play";
        case Scene::BlackCounting:
        case Scene::WhiteCounting: {
            const char* who = kSideName[scene == Scene::BlackCounting ? kBlack : kWhite];
            return std::string(who) + " counts: move the cursor into " + who + "'s houses and press Space; Escape when done";
        }
        case Scene::SaveRecord: return "File name to save the record under?";
        case Scene::LoadFileName: return "File name of the record to load?";
        case Scene::Replay: return "Replay of " + game.Name[kBlack] + " and " + game.Name[kWhite] +
                                   ": Space the next move, A plays on by itself, Escape the menu";
        case Scene::MenuReturn: return "Press any key for the menu";
        // Said by what happens there: the question, the loss on time, the failure.
        case Scene::Start:
        case Scene::BlackTakeBack:
        case Scene::WhiteTakeBack:
        case Scene::LoseOnTime:
        case Scene::EndOfGameDialogue:
        case Scene::SavePrompt:
        case Scene::FileFailure:
        case Scene::QuitQuestion:
        case Scene::ExitProgram: return "";
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a newly added scene. This return covers a value that matches no case.
    return "";
}

std::string QuestionWords(const told::QuestionAsked& asked) {
    switch (asked.question) {
        case told::Question::Abandon: return std::string("Does ") + kSideName[asked.asked] + " abandon the game? Y or N";
        case told::Question::Save: return "Save the record of this game? Y or N";
        case told::Question::Quit: return "Quit and lose this game? Y or N";
        case told::Question::QuitUnsaved: return "Quit without saving? Y or N";
    }
    return "";
}

// Each event's sentence, "" for what is not said.
struct Sentence {
    // std::visit needs an overload for every kind of event, so the silent ones are written out too
    // and return "". A Sentence holds only a reference to the game and is built afresh for each
    // visit.
    const Game& game;
    std::string operator()(const told::SceneEntered& e) const { return SceneWords(game, e.scene); }
    std::string operator()(const told::CursorMoved& e) const {
        return VertexName(e.point) + ", " + PointWords(game, e.point);
    }
    std::string operator()(const told::StonePlaced& e) const {
        std::string text = std::string(kSideName[e.colour]) + " " + VertexName(e.point);
        if (!e.taken.empty()) text += ", takes " + Count(e.taken.size(), "stone");
        // A `koSet` of 0 stands for no ko, so 0 must never be a real point.
        if (e.koSet != 0) text += ", ko at " + VertexName(e.koSet);
        return text;
    }
    std::string operator()(const told::MoveRefused& e) const {
        return VertexName(e.point) + (e.why == told::Refusal::Ko ? ": ko, not now" : ": a stone is there");
    }
    std::string operator()(const told::TakenBack& e) const {
        // The canceller takes back the other side's move, so the stone named is the opponent's,
        // while the stones put back are the canceller's own. With White as canceller this reads
        // "Black D4 taken back, 2 white stones back".
        std::string text = std::string(kSideName[Opponent(e.canceller)]) + " " + VertexName(e.point) + " taken back";
        if (!e.restored.empty())
            text += ", " + Count(e.restored.size(), std::string(kStones[e.canceller]) + " stone") + " back";
        return text;
    }
    std::string operator()(const told::PlayEnded& e) const { return std::string(kSideName[e.side]) + " ends play"; }
    std::string operator()(const told::QuestionAsked& e) const { return QuestionWords(e); }
    std::string operator()(const told::QuestionAnswered& e) const { return e.yes ? "Yes" : "No"; }
    std::string operator()(const told::Resigned& e) const { return std::string(kSideName[e.side]) + " resigns"; }
    std::string operator()(const told::ClockSecond&) const { return ""; }  // asked for, not pushed
    std::string operator()(const told::OvertimeBegun& e) const {
        return std::string(kSideName[e.side]) + ": overtime, one minute a move";
    }
    std::string operator()(const told::WarningTone& e) const { return std::to_string(e.secondsLeft); }
    std::string operator()(const told::LostOnTime& e) const { return std::string(kSideName[e.side]) + " has lost on time"; }
    std::string operator()(const told::HouseClaimed& e) const {
        // An unfilled claim is answered first, and its house count and dead stones are left
        // unsaid. In a filled one the dead stones are named in the colour of the claimant's
        // opponent.
        if (!e.filled) return VertexName(e.start) + ": no closed house there";
        std::string text = std::string(kSideName[e.claimant]) + " claims " + VertexName(e.start) + ": " +
                           Count(static_cast<std::size_t>(e.houses), "house");
        if (!e.dead.empty())
            text += ", " + Count(e.dead.size(), std::string(kStones[Opponent(e.claimant)]) + " stone") + " taken off";
        return text;
    }
    std::string operator()(const told::GameResult& e) const { return ResultWords(e); }
    std::string operator()(const told::FileTold& e) const {
        switch (e.act) {
            case told::FileAct::Saved: return "Saved as " + e.name;
            case told::FileAct::Loaded: return "Loaded " + e.name;
            case told::FileAct::SaveRefused:
            // A refusal is said in the words of its reason alone, without the file name; an empty
            // reason would leave it unsaid.
            case told::FileAct::LoadRefused: return e.reason;
        }
        return "";
    }
    std::string operator()(const told::ReplayStep& e) const {
        // A removal is said without a colour; only a placed stone names its side.
        return e.removal ? VertexName(e.point) + " taken off" : std::string(kSideName[e.colour]) + " " + VertexName(e.point);
    }
    std::string operator()(const told::CharacterTyped& e) const {
        // An empty character stands for an erasure. A blank is given a name, since a bare " "
        // would be nothing to hear.
        if (e.character.empty()) return "erased";
        return e.character == " " ? "space" : e.character;
    }
    std::string operator()(const told::LineEntered&) const { return ""; }
    std::string operator()(const told::KeyTaken&) const { return ""; }
    std::string operator()(const told::LinkTold& e) const {
        const std::string side = kSideName[e.side];
        switch (e.act) {
            case told::LinkAct::Waiting: return "Waiting for " + side + " to join";
            case told::LinkAct::Joined: return side + " joined";
            case told::LinkAct::Broken: return "The link to " + side + " is broken: the game waits";
            case told::LinkAct::Left: return side + " left the game";
        }
        return "";
    }
    std::string operator()(const told::HandicapPlaced& e) const {
        std::string text = Count(e.points.size(), "handicap stone") + ":";
        for (int p : e.points) text += " " + VertexName(p);
        return text;
    }
};

}  // namespace

// `point` indexes the board unchecked, so callers must pass a valid point. Any code without a case
// of its own reads as "empty".
std::string PointWords(const Game& game, int point) {
    switch (game.Board[point]) {
        case code::kBlack: return "black stone";
        case code::kWhite: return "white stone";
        case code::kKo: return "ko: no stone now";
        case code::kCounted: return "counted house";
        default: return "empty";
    }
}

std::string ResultWords(const told::GameResult& result) {
    if (result.code.empty()) return "";
    const std::string winner = kSideName[result.winner];
    if (result.counted) {
        // The margin is the winner's total less the loser's: 8 against 5.5 gives "2.5 points".
        // Only a margin of exactly 1 takes the singular.
        const float margin = result.total[result.winner] - result.total[Opponent(result.winner)];
        return winner + " wins by " + Figure(margin) + (std::fabs(margin) == 1.0f ? " point" : " points") +
               ": Black " + Figure(result.total[kBlack]) + ", White " + Figure(result.total[kWhite]);
    }
    // Counted results have already returned, so the second character of the code is consulted only
    // for games that ended without a count: 'B' is a resignation, anything else a loss on time.
    if (result.code[1] == 'B') return winner + " wins by resignation";
    return winner + " wins on time";
}

namespace {

std::string ClockWords(const Game& game, Side side) {
    return std::string(kSideName[side]) + (game.OvertimeFlag[side] ? " in overtime " : " ") + game.PlayerClock[side].Text();
}

// A row's stones from the left, "Row 16: D black, Q white"; "" for an empty row.
std::string RowStones(const Game& game, int row) {
    std::string text;
    for (int column = 1; column <= 19; ++column) {
        const int p = PointAt(row, column);
        const int code = game.Board[p];
        if (code != code::kBlack && code != code::kWhite) continue;
        const std::string name = VertexName(p);
        // Column names are single letters, so the first character of "D16" is the whole column.
        // The row is said once at the front instead of with every stone.
        text += (text.empty() ? "" : ", ") + name.substr(0, 1) + " " + kStones[code == code::kWhite];
    }
    // Rows are numbered from the top inside the game but spoken from the bottom: row 4 is said as
    // "Row 16".
    return text.empty() ? "" : "Row " + std::to_string(20 - row) + ": " + text;
}

}  // namespace

int CursorPoint(const Game& game) {
    // Cells are 10 pixels apart both ways. A cursor at (156, 101) gives column 100 / 10 = 10 and
    // row 90 / 10 + 1 = 10, the centre. The clamp pulls a position outside the grid to the nearest
    // edge line, so the result can always index the board.
    const int column = std::clamp((game.CursorX - 56) / 10, 1, 19);
    const int row = std::clamp((game.CursorY - 11) / 10 + 1, 1, 19);
    return PointAt(row, column);
}

std::string AskedWords(const Game& game, int function, const std::string& lastMove) {
    switch (function) {
        case 1: {
            std::string text = SceneWords(game, game.Scene);
            // Only the two turn scenes lead the answer. In any other scene the prompt is dropped
            // and the clocks are said alone.
            if (game.Scene != Scene::BlackTurn && game.Scene != Scene::WhiteTurn) text.clear();
            return (text.empty() ? "" : text + ". ") + ClockWords(game, kBlack) + ", " + ClockWords(game, kWhite);
        }
        case 2: {
            const int cursor = CursorPoint(game);
            const std::string row = RowStones(game, RowOf(cursor));
            // RowStones returns "" for an empty row so that the whole-position answer can skip it;
            // a player asking about this one row still needs to hear that it is empty.
            return row.empty() ? "Row " + std::to_string(20 - RowOf(cursor)) + ": empty" : row;
        }
        case 3: {
            std::array<int, 2> stones{};
            std::string rows;
            for (int row = 1; row <= 19; ++row)
                if (std::string text = RowStones(game, row); !text.empty()) rows += ". " + text;
            // The totals come from a separate pass because RowStones yields only text. The
            // comparison with white serves as the index, 0 or 1. The rows follow the totals from
            // the top down, each bringing its own ". ".
            for (int p = 1; p <= kPoints; ++p)
                if (game.Board[p] == code::kBlack || game.Board[p] == code::kWhite) ++stones[game.Board[p] == code::kWhite];
            std::string text = Count(static_cast<std::size_t>(stones[kBlack]), "black stone") + ", " +
                               Count(static_cast<std::size_t>(stones[kWhite]), "white stone") + rows;
            if (game.KoPoint != 0) text += ". Ko at " + VertexName(game.KoPoint);
            return text;
        }
        case 4: return lastMove.empty() ? "No move yet" : "Last move: " + lastMove;
        case 5:
            // `Captured` is read by the colour of the stones lost, so what Black has taken is in
            // the white entry and the other way round.
            return "Black has taken " + Count(static_cast<std::size_t>(game.Captured[kWhite]), "stone") +
                   ", White " + Count(static_cast<std::size_t>(game.Captured[kBlack]), "stone");
    }
    // An unknown function number gets "", which is not spoken.
    return "";
}

void Narration::Told(const Event& event) {
    // The moves heard, for the last move asked for: a take-back takes its stone off again.
    if (std::holds_alternative<told::StonePlaced>(event)) moves_.push_back(std::visit(Sentence{game_}, event));
    // The list can be empty here, and pop_back on an empty vector is undefined, hence the test.
    if (std::holds_alternative<told::TakenBack>(event) && !moves_.empty()) moves_.pop_back();
    // Removals in a replay are added as well, so the last move asked for there may be "D4 taken
    // off".
    if (std::holds_alternative<told::ReplayStep>(event)) moves_.push_back(std::visit(Sentence{game_}, event));
    // A new game's set-up and a replay both start a fresh list, so the last move of an earlier
    // game is not given as the answer.
    if (const auto* entered = std::get_if<told::SceneEntered>(&event))
        if (entered->scene == Scene::BlackNameEntry || entered->scene == Scene::Replay) moves_.clear();
    const auto* step = std::get_if<told::CursorMoved>(&event);
    // Without a clock function every step is said in full.
    if (step && now_) {
        const double now = now_();
        const bool fast = now - lastStepAt_ < kStepSeconds;
        // The time is kept for shortened steps too, so a held key stays short until it pauses.
        // Steps at 1.00, 1.04 and 1.08 s give one full sentence and two bare points; one at 1.50
        // is full again.
        lastStepAt_ = now;
        if (fast) {
            Speak(VertexName(step->point), true);
            return;
        }
    }
    Speak(std::visit(Sentence{game_}, event), step != nullptr);
}

// Returns what Speak returns, so the key counts as taken only when there was something to say and
// someone listening. Otherwise false leaves it to the caller.
bool Narration::Takes(const Key& key) {
    for (int f = 1; f <= 5; ++f)
        if (key == keys::Extended(keys::kF1 + f - 1))
            return Speak(AskedWords(game_, f, moves_.empty() ? "" : moves_.back()));
    return false;
}

}  // namespace kalmiro
