/*
 * Runs a whole game in-process against a scripted platform and turns the final or current state
 * into JSON. A session owns the game and the platform that drives it; both run methods play on
 * that pair and turn a StopRun exception into an exit code. The same dump code serves the caller
 * after a run and the platform's callback during one.
 */
#include "headless/session.h"

#include <cmath>
#include <stdexcept>

#include "platform/files.h"
#include "record/progress.h"
#include "platform/utf8.h"

namespace kalmiro {

namespace {
// Record entries and totals hold tenths; show them as written, not as the float's binary digits.
double OneDecimal(float value) { return std::round(static_cast<double>(value) * 10.0) / 10.0; }
}  // namespace

nlohmann::json StateDump(const Game& game, double virtualTime) {
    nlohmann::json record = nlohmann::json::array();
    // Entries start at index 1, so slot 0 is never dumped. The second bound guards a count beyond
    // the vector: with MoveCount 5 and size 4, entries 1 to 3 are written while "MoveCount" still
    // says 5.
    for (int i = 1; i <= game.MoveCount && i < static_cast<int>(game.MoveRecord.size()); ++i)
        record.push_back(OneDecimal(game.MoveRecord[i]));
    return {
        {"Scene", SceneName(game.Scene)},
        {"Board", game.Board},
        {"MoveCount", game.MoveCount},
        {"MoveRecord", record},
        {"BlackCaptured", game.Captured[kBlack]},
        {"WhiteCaptured", game.Captured[kWhite]},
        {"KoPoint", game.KoPoint},
        {"CursorX", game.CursorX},
        {"CursorY", game.CursorY},
        {"BlackClock", game.PlayerClock[kBlack].Text()},
        {"WhiteClock", game.PlayerClock[kWhite].Text()},
        {"BlackOvertime", game.OvertimeFlag[kBlack]},
        {"WhiteOvertime", game.OvertimeFlag[kWhite]},
        {"CancelBlocked", game.CancelBlocked},
        {"TimeLimit", game.TimeLimit},
        {"BlackName", game.Name[kBlack]},
        {"WhiteName", game.Name[kWhite]},
        {"GameMode", game.GameMode},
        {"HandicapCount", game.HandicapCount},
        {"ResultCode", game.ResultCode},
        {"ResultMessage", game.ResultMessage},
        {"BlackHouses", game.Houses[kBlack]},
        {"WhiteHouses", game.Houses[kWhite]},
        {"BlackTotal", OneDecimal(game.Total[kBlack])},
        {"WhiteTotal", OneDecimal(game.Total[kWhite])},
        {"VirtualTime", virtualTime},
    };
}

std::string WriteStateDump(const Game& game, double virtualTime, const std::string& file) {
    const std::string failure = WriteOutput(file, StateDump(game, virtualTime).dump(2) + "\n");
    return failure.empty() ? "" : "cannot write " + utf8::Printable(file) + ": " + failure;
}

HeadlessSession::HeadlessSession(const Script& script)
    : platform(script, [this](const std::string& file) {
          if (std::string error = WriteStateDump(game, platform.Now(), file); !error.empty())
              throw std::runtime_error(error);
      }) {}

int HeadlessSession::Run() {
    try {
        RunGame(game, platform);
        // Reached only when RunGame returns; a StopRun skips it, so exit code 0 alone does not
        // mean the program ended by itself.
        exited = true;
        return 0;
    } catch (const StopRun& stop) {
        return stop.exitCode;
    }
}

int HeadlessSession::RunResumed(std::string_view snapshot, std::string* why) {
    try {
        const auto turn = ResumeGame(game, platform, snapshot, why);
        // Leaves before RunFrom, with exited still false.
        if (!turn) return 2;
        RunFrom(*turn, game, platform);
        exited = true;
        return 0;
    } catch (const StopRun& stop) {
        return stop.exitCode;
    }
}

}  // namespace kalmiro
