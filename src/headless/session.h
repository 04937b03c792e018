#pragma once
// One headless run of the whole game from a script, in-process: what the driver runs, and what
// tests use to play real games.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dispatch/dispatch.h"
#include "headless/headless.h"

namespace kalmiro {

// The state dump: the game's shared values under their own names.
nlohmann::json StateDump(const Game& game, double virtualTime);
// The state dump written to `file` as a run's output is (platform/files.h): "" once in place, else
// "cannot write FILE: why", and an earlier file of that name is left whole.
std::string WriteStateDump(const Game& game, double virtualTime, const std::string& file);

class HeadlessSession {
public:
    // Throws ScriptError when the script does not parse.
    explicit HeadlessSession(std::string_view script) : HeadlessSession(ParseScript(script)) {}
    explicit HeadlessSession(const Script& script);

    // Plays until the script is used up and the game next waits for a key, or the program
    // ends. Returns the exit code.
    int Run();
    // Plays on from a kept game (record/progress.h) instead of starting at the menu; a snapshot
    // refused is not played: 2, with `why` saying what is wrong with it.
    int RunResumed(std::string_view snapshot, std::string* why);

    Game game;
    HeadlessPlatform platform;
    bool exited = false;  // the program ended by itself (menu "4")
};

}  // namespace kalmiro
