// Which X errors end the game as a window closed from outside.

#include <gtest/gtest.h>

#include <ostream>

#if __has_include(<X11/Xlib.h>)
#include "platform/sdl/x11_errors.h"

namespace kalmiro {
// Found by the checks' messages through the meaning's own namespace.
void PrintTo(XErrorMeaning meaning, std::ostream* out) {
    *out << (meaning == XErrorMeaning::WindowLost ? "the window lost"
             : meaning == XErrorMeaning::OtherWindow ? "another window" : "another error");
}
}  // namespace kalmiro

namespace kalmiro::test {
namespace {

// One error as the X server would report it, beside the window the game owns at that moment; the
// label only names the case when a check fails.
struct Refusal {
    const char* what;
    unsigned char code;
    // For BadValue the protocol puts the offending value here instead of a resource id, hence the
    // 7 in the last case.
    XID about;
    // 0 stands for no window yet. An error about resource 0 then matches it, but that case still
    // expects OtherWindow, so comparing the two ids is not enough.
    Window own;
    XErrorMeaning meaning;
};

TEST(XErrors, OnlyARefusalAboutTheGamesOwnWindowEndsIt) {
    constexpr Window kGame = 0x1200005, kOther = 0x0800003;
    for (const Refusal& c : {
             Refusal{"BadWindow, the game's window", BadWindow, kGame, kGame, XErrorMeaning::WindowLost},
             Refusal{"BadDrawable, the game's window", BadDrawable, kGame, kGame, XErrorMeaning::WindowLost},
             Refusal{"BadMatch, the game's window", BadMatch, kGame, kGame, XErrorMeaning::WindowLost},
             Refusal{"BadWindow, another window", BadWindow, kOther, kGame, XErrorMeaning::OtherWindow},
             Refusal{"BadDrawable, another drawable", BadDrawable, kOther, kGame, XErrorMeaning::OtherWindow},
             Refusal{"BadWindow before the game has a window", BadWindow, kOther, 0, XErrorMeaning::OtherWindow},
             Refusal{"BadWindow about no window before the game has one", BadWindow, 0, 0,
                     XErrorMeaning::OtherWindow},
             Refusal{"BadAtom", BadAtom, kOther, kGame, XErrorMeaning::Other},
             Refusal{"BadValue", BadValue, 7, kGame, XErrorMeaning::Other},
         }) {
        // Zeroed first, so the fields no case sets, such as the request codes, hold no stray
        // values.
        XErrorEvent error{};
        error.type = 0;
        error.error_code = c.code;
        error.resourceid = c.about;
        EXPECT_EQ(MeaningOf(error, c.own), c.meaning) << c.what;
    }
}

}  // namespace
}  // namespace kalmiro::test
#endif
