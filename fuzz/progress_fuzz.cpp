// Any bytes as a kept game in progress, as the window's file, the page's store or a player at
// the other machine may hand it over. The reader must refuse them with a reason or take them
// whole; a snapshot taken must resume into a turn whose screen shows exactly its position (the
// cursor on its cell), whose record gives its board, and whose game kept again is the same
// snapshot, taken again the same way; and the turn must take keys and go on.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "headless/session.h"
#include "record/progress.h"
#include "support/support.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "progress_fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto kept = ReadKeptGame(text, &why);
    if (!kept) {
        if (why.empty()) Fault("refused without a reason");
        return 0;
    }
    // A few steps of each player's cursor and a stone: the turn plays on from what it took.
    HeadlessSession session("keys W 8 A 4 SPACE S 6 SPACE\n");
    Game& game = session.game;
    HeadlessPlatform& platform = session.platform;
    const auto turn = ResumeGame(game, platform, text, &why);
    if (!turn) Fault("read, then refused to resume: " + why);
    if (game.TurnResumed != true) Fault("the turn does not know it was resumed");
    if (std::string wrong = test::ScreenMismatches(game, platform.screen()); !wrong.empty())
        Fault("the resumed screen differs from its position at " + wrong);
    const Side mover = *turn == Procedure::BlackTurn ? kBlack : kWhite;
    const std::string again = SnapshotText(game, mover);
    const auto keptAgain = ReadKeptGame(again, &why);
    if (!keptAgain) Fault("kept again, refused: " + why);
    if (Describe(*keptAgain) != Describe(*kept)) Fault("kept again as " + Describe(*keptAgain));
    if (SnapshotText(game, mover) != again) Fault("a second keeping differs from the first");
    try {
        RunFrom(*turn, game, platform);
    } catch (const StopRun&) {
    }
    if (game.MoveCount < static_cast<int>(kept->moves)) Fault("the record lost moves in play");
    return 0;
}
