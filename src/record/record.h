#pragma once
// What saving and the replay share: the record as a file, and the message row's failures.

#include <string>
#include <string_view>

#include "game/flow.h"
#include "platform/platform.h"
#include "record/gibo.h"

namespace kalmiro {

// The save question and its file name, the way back to the menu, the load and its replay.
Procedure SavePrompt(Game& game, Platform& platform);
Procedure SaveRecord(Game& game, Platform& platform);
Procedure MenuReturn(Game& game, Platform& platform);
Procedure LoadAndReplay(Game& game, Platform& platform);

// The header values and the record's entries: 500, or all of them when the game used more.
// Entries past MoveCount are written as they stand.
Gibo GiboOf(const Game& game);

// Takes a loaded file's header values and every one of its entries into the game.
void TakeGibo(Game& game, const Gibo& gibo);

// A text cut or padded with blanks to the 40 columns of the message row.
std::string MessageLine(std::string_view text);

// Says on the message row what went wrong, with a beep, and leaves it there until the next key,
// which it takes. The row is the message row's alone, so nothing else needs putting back.
void ShowFailure(Game& game, Platform& platform, std::string_view text);

}  // namespace kalmiro
