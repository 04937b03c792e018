// The players' clocks: only the mover's runs; past the time limit every move has one minute.

#include "end/end.h"
#include "end/results.h"
#include "game/screen.h"
#include "game/seat.h"
#include "play/play.h"
#include "rules/rules.h"

namespace kalmiro {

namespace {
// ClockStep ends overtime when the clock shows this text.
const std::string kOvertimeMinute = Clock(kOvertimeSeconds).Text();

void TellSecond(const Game& game, Side side, const Clock& reading) {
    Tell(game, told::ClockSecond{side, reading.WholeSeconds(), game.OvertimeFlag[side] == 1});
}

// The mover's clock: this machine's stopwatch, unless a seat reads it (a player who measures
// their own at another machine, a clock that stands while the link is broken); the stopwatch
// then goes on from that reading.
double ReadMoverClock(const Game& game, Platform& platform, Side side) {
    if (!game.Seats[kBlack] && !game.Seats[kWhite]) return platform.ReadClock();
    if (const auto reading = SeatsClockReading(game, side)) {
        platform.SetClock(*reading);
        return *reading;
    }
    return platform.ReadClock();
}

void ThreeBeeps(Platform& platform) {
    for (int i = 0; i < 3; ++i) platform.Beep();
}
}  // namespace

void ShowClock(const Game& game, Platform& platform, Side side) {
    WriteAt(platform, kClockRow, kPlaces[side].clockColumn, game.PlayerClock[side].Text());
}

// OvertimeFlag tells two phases apart: first the main time, then the minute. The pass that reaches
// the limit falls through from one to the other. An empty result lets the turn go on.
std::optional<Procedure> ClockStep(Game& game, Platform& platform, Side side) {
    const int column = kPlaces[side].clockColumn;
    Clock& clock = game.PlayerClock[side];
    if (game.OvertimeFlag[side] != 1) {
        const Clock reading(ReadMoverClock(game, platform, side));
        if (reading != clock) TellSecond(game, side, reading);
        clock = reading;
        ShowClock(game, platform, side);
        if (!clock.Shows(game.TimeLimit)) return std::nullopt;
        ThreeBeeps(platform);
        WriteAt(platform, 23, column, "<Put in");
        WriteAt(platform, 24, column, "60 sec>");
        clock = kZeroClock;
        // The stopwatch restarts only after the beeps and the notes, so the time they take is not
        // charged to the minute.
        platform.SetClock(clock.Seconds());
        WriteAt(platform, kClockRow, column, Clock(platform.ReadClock()).Text());
        game.OvertimeFlag[side] = 1;
        Tell(game, told::OvertimeBegun{side});
    }
    const Clock reading(ReadMoverClock(game, platform, side));
    // An unchanged reading ends the pass here, so the warning tone below sounds once for each new
    // reading, not on every poll.
    if (reading == clock) return std::nullopt;
    clock = reading;
    TellSecond(game, side, clock);
    ShowClock(game, platform, side);
    // The last ten seconds: a reading of 50 tells 10 left, 59 tells 1. At 60 the remainder is 0,
    // so no tone comes before the three beeps.
    if (const long second = clock.WholeSeconds() % 60; second > 49) {
        Tell(game, told::WarningTone{side, 60 - second});
        platform.PlayTone(900, 2);
    }
    if (clock.Shows(kOvertimeMinute)) {
        ThreeBeeps(platform);
        return LoseOnTimeOf(side);
    }
    return std::nullopt;
}

void ClockAtPlacement(Game& game, Platform& platform, Side side) {
    // Kept before the reset below, because TakeBack gives this reading back to the mover: after 35
    // seconds of overtime it returns 35, where the opposite order would return 0.
    game.ClockAtLastMove[side] = game.PlayerClock[side];
    if (game.OvertimeFlag[side] == 1) {
        game.PlayerClock[side] = kZeroClock;
        ShowClock(game, platform, side);
    }
}

Procedure LoseOnTime(Game& game, Platform& platform, Side loser) {
    EnterScene(game, Scene::LoseOnTime);
    Tell(game, told::LostOnTime{loser});
    const PlayerPlaces& places = kPlaces[loser];
    // Seven characters, as wide as "<Put in", so nothing of the overtime note stays on the row.
    WriteAt(platform, 23, places.clockColumn, "Time   ");
    WriteAt(platform, 24, places.clockColumn, places.timeOverSecondLine);
    game.ResultMessage = kOnTime[Opponent(loser)].message;
    game.ResultCode = kOnTime[Opponent(loser)].code;
    AppendEntry(game, kEndMarker);
    if (game.KoPoint != 0) ClearKo(game, platform);
    ClearEmptiedMarks(game.Board);
    // The column is derived from ResultCode, so the code must be set first.
    game.BannerColumn = BannerColumnFor(game.ResultCode);
    TellResult(game);
    WinnerBanner(game, platform);
    return Procedure::SavePrompt;
}

}  // namespace kalmiro
