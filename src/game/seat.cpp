#include "game/seat.h"

#include "board/board.h"
#include "game/click.h"

namespace kalmiro {

Answering WhoAnswers(const Game& game) {
    using enum Answerer;
    // Every scene has its case, so a new one cannot be added without saying who answers it.
    switch (game.Scene) {
        case Scene::BlackNameEntry: return {Player, kBlack, Answer::Line};
        case Scene::WhiteNameEntry: return {Player, kWhite, Answer::Line};
        case Scene::BlackTurn:
        case Scene::BlackCounting: return {Player, kBlack, Answer::Keys};
        case Scene::WhiteTurn:
        case Scene::WhiteCounting: return {Player, kWhite, Answer::Keys};
        case Scene::EndOfGameDialogue: return {Player, game.AskedPlayer, Answer::Keys};
        case Scene::MainMenu:
        case Scene::SavePrompt: return {Players, kBlack, Answer::Keys};
        case Scene::TimeLimitEntry:
        case Scene::SaveRecord: return {Players, kBlack, Answer::Line};
        case Scene::FileFailure:
        case Scene::MenuReturn: return {Players, kBlack, Answer::AnyKey};
        case Scene::HandicapCountEntry:
        case Scene::LoadFileName: return {Here, kBlack, Answer::Line};
        case Scene::Replay:
        case Scene::QuitQuestion: return {Here, kBlack, Answer::Keys};
        case Scene::Start:
        case Scene::BlackTakeBack:
        case Scene::WhiteTakeBack:
        case Scene::LoseOnTime:
        case Scene::ExitProgram: return {Nobody, kBlack, Answer::Keys};
    }
    return {};
}

namespace {

// The seats, each once (one seat may sit in both chairs).
template <class F>
void EachSeat(const Game& game, F f) {
    for (Side side : {kBlack, kWhite}) {
        Seat* seat = game.Seats[side];
        if (seat && !(side == kWhite && seat == game.Seats[kBlack])) f(*seat);
    }
}

Seat* AnsweringAll(const Game& game) {
    Seat* all = nullptr;
    EachSeat(game, [&](Seat& seat) {
        if (!all && seat.AnswersAll()) all = &seat;
    });
    return all;
}

}  // namespace

bool SetUpScene(Scene scene) {
    return scene == Scene::MainMenu || scene == Scene::BlackNameEntry || scene == Scene::WhiteNameEntry ||
           scene == Scene::TimeLimitEntry || scene == Scene::HandicapCountEntry;
}

Seat* AnsweringSeat(const Game& game) {
    const Answering answering = WhoAnswers(game);
    if (answering.who == Answerer::Nobody) return nullptr;
    if (Seat* all = AnsweringAll(game)) return all;
    if (game.Linked && game.Linked->linked) {
        if (SetUpScene(game.Scene)) return game.Linked->host;
        // Each machine's own questions are its person's.
        if (answering.who != Answerer::Player) return nullptr;
    }
    switch (answering.who) {
        case Answerer::Player: return game.Seats[answering.side];
        // A person here answers the players' questions; with no one here, Black's seat does.
        case Answerer::Players: return game.Seats[kBlack] && game.Seats[kWhite] ? game.Seats[kBlack] : nullptr;
        case Answerer::Here:
        case Answerer::Nobody: return nullptr;
    }
    return nullptr;
}

std::optional<double> SeatsClockReading(const Game& game, Side mover) {
    std::optional<double> reading;
    EachSeat(game, [&](Seat& seat) {
        if (!reading) reading = seat.ClockReading(mover);
    });
    return reading;
}

namespace {

Seat* Holding(const Game& game) {
    Seat* holder = nullptr;
    EachSeat(game, [&](Seat& seat) {
        if (!holder && seat.Holds()) holder = &seat;
    });
    return holder;
}

// A key of the other side's set, read as the same step of `side`'s own.
Key InOwnKeys(Side side, const Key& key) {
    const int step = CursorKeyIndex(Opponent(side), key);
    return step < 0 ? key : CursorKeyOrder(side)[static_cast<std::size_t>(step)];
}

}  // namespace

namespace {

// The seats' part of a poll: each seat told, and the key of the seat that answers, or holds the
// game; none answering, whether the keyboard's steps are lent to its player. A page has no
// seats: this never runs there, and never waits.
struct Seated {
    bool answered = false;
    Key key;
    bool lendsKeys = false;
};
Seated AskSeats(Game& game, Platform& platform) {
    Seat* seat = AnsweringSeat(game);
    EachSeat(game, [&](Seat& each) { each.Polled(&each == seat); });
    // A seat may have changed its mind while told (a link broken, a game played through).
    seat = AnsweringSeat(game);
    // While the game stands still, the seat that holds it is asked: it waits for what it waits
    // for and presses nothing, and the keys here stay typed ahead.
    if (Seat* holder = Holding(game)) seat = holder;
    const Answering answering = WhoAnswers(game);
    Seated seated;
    if (seat) {
        seated.answered = true;
        seated.key = platform.PollFrom([&](double now, double wait) { return seat->NextKey(answering.side, now, wait); });
    } else if (answering.who == Answerer::Player) {
        const Seat* other = game.Seats[Opponent(answering.side)];
        seated.lendsKeys = other && other->LendsKeys();
    }
    return seated;
}

}  // namespace

Key PollKey(Game& game, Platform& platform) {
    Seated seated;
    if (game.Seats[kBlack] || game.Seats[kWhite]) seated = AskSeats(game, platform);
    Key key;
    if (seated.answered) {
        key = std::move(seated.key);
    } else {
        // A click's keys go one a poll into the buffer, as the player would press them.
        if (!platform.KeysTypedAhead())
            if (Key step = SteeringKey(game); !step.empty()) platform.PressKey(std::move(step));
        key = platform.PollKey();
        while (const auto click = platform.TakeClick())
            if (Key clicked = ClickKey(game, click->x, click->y); !clicked.empty()) platform.PressKey(std::move(clicked));
        if (seated.lendsKeys) key = InOwnKeys(WhoAnswers(game).side, key);
    }
    if (!key.empty() && game.TakesKeys && game.TakesKeys->Takes(key)) return "";
    if (!key.empty()) Tell(game, told::KeyTaken{key, seated.answered});
    return key;
}

}  // namespace kalmiro
