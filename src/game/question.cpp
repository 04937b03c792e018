#include "game/question.h"
#include "game/seat.h"

namespace kalmiro {

// Only the capitals count; everything else, lower case included, leaves the question standing.
bool AnswersYes(Game& game, Platform& platform, told::Question question, Side asked) {
    Tell(game, told::QuestionAsked{question, asked});
    for (;;) {
        platform.SetKeyLocks(true, false);
        const Key key = PollKey(game, platform);
        if (key == "Y" || key == "N") {
            Tell(game, told::QuestionAnswered{question, key == "Y", asked});
            return key == "Y";
        }
    }
}

}  // namespace kalmiro
