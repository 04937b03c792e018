// The game in progress kept as play goes, and resumed: the screen as it stood, and the game
// playing on to the same record and end as the game never cut off.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "board/board.h"
#include "record/progress.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

constexpr int P(int row, int column) { return PointAt(row, column); }

// Black takes a stone at the centre in ko shape with its ninth move: White may not retake.
const std::vector<int> kKoFight = {P(10, 9), P(10, 12), P(9, 10), P(9, 11), P(11, 10),
                                   P(11, 11), P(1, 1),   P(10, 10), P(10, 11)};

std::vector<int> First(std::size_t n) { return {kKoFight.begin(), kKoFight.begin() + n}; }

// Where two screens differ: the first pixel and the text rows, "" when they are the same.
std::string Difference(const Screen& a, const Screen& b) {
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                const int row = y / 8 + 1;
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") row " + std::to_string(row) +
                       ":\n  [" + TextRow(a, row) + "]\n  [" + TextRow(b, row) + "]";
            }
    return "";
}

struct CutCase {
    const char* name;
    std::string beforeCut;  // the game up to the cut
    // The game after it: given the game at the cut, the keys of the rest.
    std::function<std::string(const Game&)> afterCut;
};

Side Mover(const Game& game) { return game.Scene == Scene::BlackTurn ? kBlack : kWhite; }

// The mover plays one stone, the other one, the mover takes it back and plays elsewhere; then
// Black abandons the game and it is not saved.
std::string PlayOnAndResign(const Game& game, int a, int b, int c) {
    const Side mover = Mover(game);
    return MoveKeys(Cursor(game), a, mover) + MoveKeys(CellOrigin(a), b, Opponent(mover)) + "keys C\n" +
           MoveKeys(CellOrigin(b), c, mover) + "keys ESC\nkeys Y\nwait 10\nkeys N\n";
}

std::string Rest(const Game& game) { return PlayOnAndResign(game, P(19, 19), P(1, 19), P(19, 1)); }

const CutCase kCuts[] = {
    {"MidGame", EvenGame("Kim", "Lee") + MovesScript(First(4)), Rest},
    {"WhiteToPlay", EvenGame("Kim", "Lee") + MovesScript(First(5)) + "wait 3.5\n", Rest},
    // White's turn with the ban on the stone just taken standing.
    {"KoBanStanding", EvenGame() + MovesScript(kKoFight), Rest},
    // The ban comes back with the stone White takes back: Black's turn again.
    {"JustAfterTakeBack", EvenGame() + MovesScript(kKoFight) + "keys C\n", Rest},
    // Black's overtime began in this turn: a take-back in it gives the clock back as the turn
    // found it.
    {"InOvertime", EvenGame("Kim", "Lee", "00:00:05") + MovesScript(First(4)) + "wait 17.2\n",
     [](const Game&) {
         return "keys C\n" + MoveKeys(CellOrigin(kKoFight[3]), P(19, 19), kBlack) + "keys ESC\nkeys Y\nwait 10\nkeys N\n";
     }},
    {"BothInOvertime",
     EvenGame("Kim", "Lee", "00:00:02") + MoveKeys(kCentreCell, P(4, 4), kBlack) + "wait 3\n" +
         MoveKeys(CellOrigin(P(4, 4)), P(16, 16), kWhite) + "wait 3\n" + MoveKeys(CellOrigin(P(16, 16)), P(4, 16), kBlack) +
         "wait 20\n",
     Rest},
    // Six stones leave the centre open.
    {"Handicap", HandicapGame(6) + MovesScript({P(3, 3), P(17, 17)}, kWhite), Rest},
    {"HandicapFirstTurn", HandicapGame(4), Rest},
};

class ResumedGame : public InTempFolder, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ResumedGame, ShowsTheScreenAsItStoodAndPlaysOnToTheSameEnd) {
    const CutCase& c = GetParam();
    // The game up to the cut, kept as it goes.
    HeadlessSession cut(c.beforeCut);
    GameKeeper keeper(cut.game, cut.platform, "kept.json");
    cut.Run();
    ASSERT_EQ(keeper.Failure(), "");
    const std::string snapshot = ReadFile("kept.json");
    const std::string rest = c.afterCut(cut.game);

    // Resumed with no key: the screen of the game at the cut.
    HeadlessSession resumed("");
    std::string why;
    ASSERT_EQ(resumed.RunResumed(snapshot, &why), 0) << why;
    EXPECT_EQ(SceneName(resumed.game.Scene), SceneName(cut.game.Scene));
    EXPECT_EQ(Difference(resumed.platform.screen(), cut.platform.screen()), "");
    EXPECT_EQ(resumed.game.Board, cut.game.Board);
    EXPECT_EQ(resumed.game.KoPoint, cut.game.KoPoint);
    EXPECT_EQ(resumed.game.PlayerClock, cut.game.PlayerClock);

    // Played on, the uncut game and the resumed one come to the same end.
    const auto uncut = Play(c.beforeCut + rest);
    HeadlessSession after(rest);
    ASSERT_EQ(after.RunResumed(snapshot, &why), 0) << why;
    ASSERT_EQ(SceneName(uncut->game.Scene), "MenuReturn");
    EXPECT_EQ(SceneName(after.game.Scene), "MenuReturn");
    EXPECT_EQ(Record(after.game), Record(uncut->game));
    EXPECT_EQ(after.game.ResultCode, uncut->game.ResultCode);
    EXPECT_EQ(after.game.Captured, uncut->game.Captured);
    EXPECT_EQ(Difference(after.platform.screen(), uncut->platform.screen()), "");
}

INSTANTIATE_TEST_SUITE_P(CutPoints, ResumedGame, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What the keeper leaves -------------------------------------------------------------------

class KeptFile : public InTempFolder {
protected:
    // Plays `script` with the keeper on; the file it leaves.
    std::string Kept(const std::string& script) {
        HeadlessSession session(script);
        GameKeeper keeper(session.game, session.platform, "kept.json");
        session.Run();
        return ReadFile("kept.json");
    }
};

TEST_F(KeptFile, StaysForAGameCutOffAndIsFinishedByItsEnd) {
    std::string why;
    const auto kept = ReadKeptGame(Kept(EvenGame("Kim", "Lee") + MovesScript(First(3))), &why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(Describe(*kept), "Kim - Lee, 3 moves");
    // Handicap stones are no moves; removals are none either.
    const auto handicap = ReadKeptGame(Kept(HandicapGame(3) + MovesScript({P(3, 3)}, kWhite)), &why);
    ASSERT_TRUE(handicap) << why;
    EXPECT_EQ(Describe(*handicap), "BLACK - WHITE, 1 move");
    const auto taken = ReadKeptGame(Kept(EvenGame() + MovesScript(kKoFight)), &why);
    ASSERT_TRUE(taken) << why;
    EXPECT_EQ(taken->moves, 9);

    // A name holds what the set-up takes: quotes, backslashes, letters of any script.
    auto named = Play(EvenGame() + MovesScript(First(2)));
    named->game.Name = {"a\"\\b", "L\xc3\xa9"};
    const auto quoted = ReadKeptGame(SnapshotText(named->game, kBlack), &why);
    ASSERT_TRUE(quoted) << why;
    EXPECT_EQ(Describe(*quoted), "a\"\\b - L\xc3\xa9, 2 moves");

    struct Ending {
        const char* name;
        std::string keys;
    };
    const Ending endings[] = {
        {"resigned", "keys ESC\nkeys Y\n"},
        {"lost on time", "wait 70\n"},
        {"quit at the close button", "close\nkeys Y\n"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::string left = Kept(EvenGame("Kim", "Lee", "00:00:05") + MovesScript(First(2)) + ending.keys);
        EXPECT_FALSE(ReadKeptGame(left, &why));
        EXPECT_EQ(why, "no game in progress");
    }
}

// ---- Refused snapshots -----------------------------------------------------------------------

struct Damage {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    const char* why;
};

const Damage kDamages[] = {
    {"AnotherVersion", [](nlohmann::json& j) { j["version"] = 2; }, "of another version (2)"},
    {"NoBoard", [](nlohmann::json& j) { j.erase("Board"); }, "damaged: no Board"},
    {"ShortBoard", [](nlohmann::json& j) { j["Board"].erase(j["Board"].begin()); }, "damaged: Board"},
    {"StoneAdded", [](nlohmann::json& j) { j["Board"][P(19, 19)] = code::kWhite; }, "the record does not give the board"},
    {"StoneMissing", [](nlohmann::json& j) { j["Board"][P(1, 1)] = code::kEmpty; }, "the record does not give the board"},
    {"BanElsewhere",
     [](nlohmann::json& j) {
         j["Board"][P(10, 10)] = code::kEmptied;
         j["Board"][P(19, 19)] = code::kKo;
         j["KoPoint"] = P(19, 19);
     },
     "the record does not give the board"},
    {"CapturesWrong", [](nlohmann::json& j) { j["WhiteCaptured"] = 2; }, "the record does not give the captures"},
    {"RecordCut", [](nlohmann::json& j) { j["MoveRecord"].erase(j["MoveRecord"].end() - 1); j["MoveCount"] = 9; },
     "the record's removals are not the stones its moves took"},
    {"CountWrong", [](nlohmann::json& j) { j["MoveCount"] = 11; }, "damaged: MoveCount"},
    {"OtherTurn", [](nlohmann::json& j) { j["Scene"] = "BlackTurn"; }, "the record gives the other player the turn"},
    {"OffTheBoard", [](nlohmann::json& j) { j["CursorX"] = 250; }, "damaged: the cursor"},
    {"ClockPastOvertime",
     [](nlohmann::json& j) {
         j["WhiteOvertime"] = 1;
         j["WhiteClock"] = 60;
     },
     "damaged: WhiteClock"},
    {"NotALimit", [](nlohmann::json& j) { j["TimeLimit"] = "1:00:00"; }, "damaged: TimeLimit"},
};

class RefusedSnapshot : public InTempFolder, public ::testing::WithParamInterface<Damage> {};

TEST_P(RefusedSnapshot, LeavesTheGameAndTheScreenAlone) {
    HeadlessSession cut(EvenGame() + MovesScript(kKoFight));
    GameKeeper keeper(cut.game, cut.platform, "kept.json");
    cut.Run();
    nlohmann::json j = nlohmann::json::parse(ReadFile("kept.json"));
    GetParam().change(j);

    Table table;
    const Screen before = table.platform.screen();
    const BoardCodes board = table.game.Board;
    std::string why;
    EXPECT_FALSE(ResumeGame(table.game, table.platform, j.dump(), &why));
    EXPECT_EQ(why, GetParam().why);
    EXPECT_EQ(Difference(table.platform.screen(), before), "");
    EXPECT_EQ(table.game.Board, board);
    EXPECT_EQ(table.game.MoveCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, RefusedSnapshot, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedSnapshot, ThatIsNoSnapshot) {
    const std::string texts[] = {"", "{", "[1,2]", "{\"version\":1}", "null"};
    for (const std::string& text : texts) {
        std::string why;
        EXPECT_FALSE(ReadKeptGame(text, &why)) << text;
        EXPECT_EQ(why, "damaged: not a snapshot") << text;
    }
}

}  // namespace
}  // namespace kalmiro::test
