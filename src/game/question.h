#pragma once
// The game's yes/no question: what the end of a game, the save question and the close button ask.

#include "game/game.h"
#include "platform/platform.h"

namespace kalmiro {

// Waits for the answer to a (Y/N) question under the questions' locks (Caps Lock on, Num Lock
// off): true for "Y", false for "N"; every other key, lower case too, leaves it standing.
// The observers are told the question asked (of `asked`, for the abandon question) and its answer.
bool AnswersYes(Game& game, Platform& platform, told::Question question, Side asked = kBlack);

}  // namespace kalmiro
