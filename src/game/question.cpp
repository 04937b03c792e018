#include "game/question.h"

namespace kalmiro {

// Only the capitals count; everything else, lower case included, leaves the question standing.
bool AnswersYes(Platform& platform) {
    for (;;) {
        platform.SetKeyLocks(true, false);
        const Key key = platform.PollKey();
        if (key == "Y") return true;
        if (key == "N") return false;
    }
}

}  // namespace kalmiro
