#include "game/seat.h"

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

Seat* AnsweringSeat(const Game& game) {
    const Answering answering = WhoAnswers(game);
    switch (answering.who) {
        case Answerer::Player: return game.Seats[answering.side];
        // A person here answers the players' questions; with no one here, Black's seat does.
        case Answerer::Players: return game.Seats[kBlack] && game.Seats[kWhite] ? game.Seats[kBlack] : nullptr;
        case Answerer::Here:
        case Answerer::Nobody: return nullptr;
    }
    return nullptr;
}

Key PollKey(Game& game, Platform& platform) {
    // Each seat once, the one in both chairs too.
    for (Side side : {kBlack, kWhite}) {
        Seat* seat = game.Seats[side];
        if (!seat || (side == kWhite && seat == game.Seats[kBlack])) continue;
        seat->Polled(seat == AnsweringSeat(game));
    }
    Seat* seat = AnsweringSeat(game);
    const Answering answering = WhoAnswers(game);
    Key key;
    if (seat) {
        key = platform.PollFrom([&](double now, double wait) { return seat->NextKey(answering.side, now, wait); });
    } else {
        // A click's keys go one a poll into the buffer, as the player would press them.
        if (!platform.KeysTypedAhead())
            if (Key step = SteeringKey(game); !step.empty()) platform.PressKey(std::move(step));
        key = platform.PollKey();
        while (const auto click = platform.TakeClick())
            if (Key clicked = ClickKey(game, click->x, click->y); !clicked.empty()) platform.PressKey(std::move(clicked));
    }
    if (!key.empty() && game.TakesKeys && game.TakesKeys->Takes(key)) return "";
    if (!key.empty()) Tell(game, told::KeyTaken{key, seat != nullptr});
    return key;
}

}  // namespace kalmiro
