// Any bytes as a headless script. The reader must refuse them naming a line of the text, or
// take them; what it takes is played on the whole game, with a bound on polls and on virtual
// time, and must neither crash nor hang: a refused command names its line, the board holds
// only the codes a scene may show, the cursor of a turn stands on the board, and the state
// dump is written whole at every "state" and at the end.
//
// Pictures and dumps go nowhere, and the game's own files stay in a folder of the run's, which
// goes at the end: a typed "/" is taken as another character, so no name reaches out of it.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dispatch/dispatch.h"
#include "headless/session.h"
#include "own_folder.h"
#include "robust/invariants.h"

namespace kalmiro {
namespace {

void LeaveOwnFolder();

// Out of the run's folder first, so the fuzzer keeps the input where it keeps its findings.
[[noreturn]] void Fault(const std::string& what) {
    LeaveOwnFolder();
    std::fprintf(stderr, "script_fuzz: %s\n", what.c_str());
    std::abort();
}

const std::filesystem::path& OwnFolder() { return fuzz::OwnFolder("kalmiro-script-fuzz"); }

// The run goes in the folder of its own, and comes back out for the fuzzer's own files.
std::filesystem::path startedIn;

void EnterOwnFolder() {
    startedIn = std::filesystem::current_path();
    std::filesystem::current_path(OwnFolder());
}

void LeaveOwnFolder() { std::filesystem::current_path(startedIn); }

class FuzzedPlatform : public HeadlessPlatform {
public:
    FuzzedPlatform(const Script& script, Game& game)
        : HeadlessPlatform(script, [this](const std::string&) { Dump(); }), game_(game) {}

    // Two days of virtual time and twenty thousand polls: more than any seed needs, and
    // little enough real time that a hang stands out.
    static constexpr double kLongestRun = 86400 * 2;
    static constexpr long kMostPolls = 20000;

    Key PollKey() override {
        if (++polls_ > kMostPolls || Now() > kLongestRun) throw StopRun{0};
        Key key = HeadlessPlatform::PollKey();
        if (key.find('/') != std::string::npos) key = "X";  // names stay in the run's folder
        if (!key.empty()) Check();
        return key;
    }

    void Dump() { (void)StateDump(game_, Now()).dump(); }

protected:
    std::string WritePicture(const std::string& file) override { return file.empty() ? "no file name" : ""; }

private:
    void Check() {
        if (const std::string codes = robust::UnexpectedCodes(game_); !codes.empty())
            Fault("in " + SceneName(game_.Scene) + ": board codes" + codes);
        const bool turn = SceneName(game_.Scene) == "BlackTurn" || SceneName(game_.Scene) == "WhiteTurn";
        if (turn && !robust::CursorOnBoard(game_))
            Fault("in " + SceneName(game_.Scene) + ": the cursor stands at " + std::to_string(game_.CursorX) + "," +
                  std::to_string(game_.CursorY));
    }

    Game& game_;
    long polls_ = 0;
};

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    std::optional<Script> script;
    try {
        script.emplace(text);
    } catch (const ScriptError& e) {
        if (e.line < 1 || e.line > lines) Fault("a refusal names line " + std::to_string(e.line) + " of " + std::to_string(lines));
        if (std::string(e.what()).rfind("script line " + std::to_string(e.line) + ": ", 0) != 0)
            Fault(std::string("a refusal does not begin with its line: ") + e.what());
        return 0;
    }
    EnterOwnFolder();
    {
        Game game;
        FuzzedPlatform platform(*script, game);
        try {
            RunGame(game, platform);
        } catch (const StopRun&) {
        } catch (const ScriptError& e) {
            // Only a picture that cannot be written stops a script that parses.
            if (e.line < 1 || e.line > lines) Fault("a picture refused names line " + std::to_string(e.line));
        }
        platform.Dump();
    }
    LeaveOwnFolder();
    return 0;
}
