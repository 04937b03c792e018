// Any bytes as a GIBO file. The reader must refuse them with a reason or take them; what it
// takes must write back into a file it takes again (a loaded record stays in the game and goes
// into the next game's file), and must replay through the menu's "3" without drawing off the
// board: the cursor stays on a cell at every step, every removal takes a stone the replay has
// shown, and the screen shows exactly the record's position at every key.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dispatch/dispatch.h"
#include "headless/headless.h"
#include "record/gibo.h"
#include "robust/invariants.h"
#include "support/support.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "gibo_fuzz: %s\n", what.c_str());
    std::abort();
}

// A short name, since the load prompt leaves 23 columns for it.
const std::string& FileName() {
    static const std::string name = [] {
        const char* folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/kgf" + std::to_string(::getpid());
    }();
    // Registered once the name stands, so it runs before the name goes.
    static const int removedAtExit = std::atexit([] { std::remove(FileName().c_str()); });
    (void)removedAtExit;
    return name;
}

// Menu "3", the file name, then Space through the record (or "A" and no key at all), checking
// the replay at every key it asks for; the run ends at the "Press any key" that follows it.
class ReplayPlatform : public HeadlessPlatform {
public:
    ReplayPlatform(Game& game, bool automatic, long entries)
        : HeadlessPlatform({}), game_(game), automatic_(automatic), pollsAtMost_(2 * entries + 1000) {}

    Key PollKey() override {
        // A key per placement at most, and the keys of the name and the menu.
        if (++polls_ > pollsAtMost_) Fault("the replay never ended");
        const std::string& scene = SceneName(game_.Scene);
        if (scene == "MainMenu") {
            if (menuSeen_) Fault("back at the menu without the Press any key");
            menuSeen_ = true;
            return "3";
        }
        if (scene == "LoadAndReplay" && typed_ <= FileName().size()) {
            return typed_ < FileName().size() ? Key(1, FileName()[typed_++]) : (++typed_, Key("\r"));
        }
        if (scene == "LoadAndReplay") {
            Check(false);
            if (!automatic_) return " ";
            if (game_.AutoReplay == 1) return "";
            return "A";
        }
        if (scene == "MenuReturn") {
            Check(true);
            throw StopRun{0};
        }
        Fault("the replay led to " + scene);
    }

private:
    void Check(bool atResult) {
        if (!robust::CursorOnBoard(game_))
            Fault("the cursor stands at " + std::to_string(game_.CursorX) + "," + std::to_string(game_.CursorY));
        if (game_.ReplayIndex < 1 || game_.ReplayIndex > static_cast<int>(game_.MoveRecord.size()))
            Fault("ReplayIndex " + std::to_string(game_.ReplayIndex) + " is outside the record");
        const bool handicap = game_.GameMode != 1;
        const robust::RecordBoard shown = robust::ReadReplayedRecord(game_.MoveRecord, game_.ReplayIndex - 1, handicap);
        if (shown.problems.find("off the board") != std::string::npos) Fault("the replay drew" + shown.problems);
        if (!shown.problems.empty()) Fault("the reader took a record whose replay shows" + shown.problems);
        const bool counted = game_.ResultCode == "BC" || game_.ResultCode == "WC";
        if (!(atResult && counted) && (shown.removed[kBlack] != game_.Captured[kBlack] ||
                                      shown.removed[kWhite] != game_.Captured[kWhite]))
            Fault("the panels count other captures than the replay showed");
        const bool cursorShown = handicap || game_.ReplayIndex > 1;
        const std::string mismatches =
            test::ScreenMismatches(robust::WithBoard(game_, shown), screen(), cursorShown);
        if (!mismatches.empty()) Fault("the screen does not show the record:" + mismatches);
    }

    Game& game_;
    bool automatic_;
    long pollsAtMost_;
    long polls_ = 0;
    bool menuSeen_ = false;
    std::size_t typed_ = 0;
};

void Replay(std::string_view text, bool automatic, long entries) {
    {
        std::ofstream out(FileName(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) Fault("cannot write " + FileName());
    }
    Game game;
    ReplayPlatform platform(game, automatic, entries);
    try {
        RunGame(game, platform);
    } catch (const StopRun&) {
    }
    if (SceneName(game.Scene) != "MenuReturn") Fault("a file the reader takes did not replay to its end");
}

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto gibo = ReadGibo(text, &error);
    if (!gibo) {
        if (error.empty()) Fault("a file refused with no reason");
        return 0;
    }
    const std::string written = WriteGibo(*gibo);
    const auto again = ReadGibo(written, &error);
    if (!again) Fault("a record read from a file does not read back once written: " + error);
    if (WriteGibo(*again) != written) Fault("a record written, read and written again comes out different");
    Replay(text, size % 2 == 1, static_cast<long>(gibo->Entries.size()));
    return 0;
}
