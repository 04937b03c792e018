#pragma once
// The game in progress, kept as play goes so that a game cut off (a closed window or tab, a
// reload, a crash, a signal) can be resumed where it stood.
//
// The keeper is an observer: at the start of every turn (after each stone, the handicap stones
// and each take-back), at each second of the mover's clock and at the start of overtime it
// replaces its file with a snapshot of the game's values (JSON, with a version). When the game
// reaches its result, is quit at the close button, or goes back to the menu, the file is marked
// finished: only a game that was cut off stays to be resumed.
//
// To resume, whoever holds a snapshot (the window's file, the page's store, or the text a
// player at the other machine sends when joining a game again) calls ResumeGame with its text:
// it is checked whole (a damaged text, another version, or a board the record does not give is
// refused with the reason, and nothing of the game or the screen is touched), then taken into
// the game and its screen drawn as it stood; the procedure it returns is the turn to run next
// (dispatch/dispatch.h RunFrom).

#include <optional>
#include <string>
#include <string_view>

#include "game/flow.h"

namespace kalmiro {

// What a kept game is, in a line: its players and its moves, for the offer to resume it.
struct KeptGame {
    std::string black, white;
    int moves = 0;  // the stones the players placed, the handicap stones not counted
};

// The snapshot of `game` with `mover` to play, as the keeper writes it.
std::string SnapshotText(const Game& game, Side mover);
// The text a finished game leaves in the keeper's file.
std::string FinishedText();

// A snapshot that can be resumed: who plays and how far, or nothing with `why` saying what is
// wrong with it ("no game in progress" for a finished one).
std::optional<KeptGame> ReadKeptGame(std::string_view snapshot, std::string* why);
// "Kim - Lee, 23 moves" (one move: "1 move").
std::string Describe(const KeptGame& kept);

// Takes the snapshot into `game` and draws the game screen as it stood: the board's stones and
// ko cross, the panels, captures, both clocks, the overtime notes, "Cancel:[C]" where a stone
// may be taken back, and the cursor. Returns the turn to run, or nothing (with `why`) when the
// snapshot is refused; then the game and the screen are as they were.
std::optional<Procedure> ResumeGame(Game& game, Platform& platform, std::string_view snapshot, std::string* why);

// Keeps the game in progress in `file`, through the platform's files (a page keeps it in its
// store), for as long as it lives: one of the game's observers. What it keeps is the snapshot
// to resume from, or (a game between two machines, which each machine keeps for its own) the
// GIBO record of the game so far, at every turn and with its result, which menu 3 replays.
class GameKeeper : public Observer {
public:
    enum class Keeps { Snapshot, Record };
    GameKeeper(Game& game, Platform& platform, std::string file, Keeps keeps = Keeps::Snapshot);
    ~GameKeeper() override;
    GameKeeper(const GameKeeper&) = delete;
    GameKeeper& operator=(const GameKeeper&) = delete;
    void Told(const Event& event) override;
    // Why the last write failed, "" when it did not: the game goes on either way.
    const std::string& Failure() const { return failure_; }

private:
    void Write(const std::string& text);

    Game& game_;
    Platform& platform_;
    std::string file_;
    Keeps keeps_;
    std::string failure_;
    Scene last_{};
    bool kept_ = false;  // a snapshot of the game now played stands in the file
};

}  // namespace kalmiro
