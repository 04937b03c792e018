// The game in words: what a listening player hears of a whole game, from the menu to the save.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/numbers.h"
#include "game/screen.h"
#include "headless/session.h"
#include "speech/narration.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

constexpr int P(int row, int column) { return PointAt(row, column); }

// The first place in `said` from `from` on where `text` is said, or said.size().
std::size_t Find(const std::vector<std::string>& said, const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < said.size(); ++i)
        if (said[i] == text) return i;
    return said.size();
}

struct Heard : InTempFolder {
    std::vector<std::string> Play(const std::string& script) {
        session = std::make_unique<HeadlessSession>(ParseScript(script));
        std::vector<std::string> said;
        Narration narration(session->game, [&said](const std::string& text, bool) {
            said.push_back(text);
            return true;
        });
        session->game.Observers.Add(narration);
        session->Run();
        session->game.Observers.Remove(narration);
        return said;
    }
    std::unique_ptr<HeadlessSession> session;
};

TEST_F(Heard, AWholeGameIsSaidInOrderOnceEach) {
    // A ko in the corner, its retaking refused, a take-back, overtime's last seconds, the
    // counting of one house and the save.
    std::string script = EvenGame("Kim", "Lee", "00:00:05") + "wait 7\n" +
                         MovesScript({P(1, 2), P(1, 3), P(3, 2), P(3, 3), P(2, 1), P(2, 4), P(10, 10), P(2, 2)});
    script += MoveKeys(CellOrigin(P(2, 2)), P(2, 3), kBlack) + MoveKeys(CellOrigin(P(2, 3)), P(2, 2), kWhite) +
              MoveKeys(CellOrigin(P(2, 2)), P(15, 15), kWhite) + "keys C\n" +
              MoveKeys(CellOrigin(P(15, 15)), P(16, 16), kWhite) + "wait 53\nkeys ESC N N\n" +
              MoveKeys(kCentreCell, P(1, 1), kBlack) + "keys ESC ESC Y\nline \"g.gib\"\n";
    const std::vector<std::string> said = Play(script);
    const Game& game = session->game;
    ASSERT_EQ(SceneName(game.Scene), "MenuReturn");
    const float margin = game.Total[kWhite] - game.Total[kBlack];
    ASSERT_GT(margin, 0);

    const std::vector<std::string> story = {
        "Menu: 1 a game, 2 a handicap game, 3 load a record, 4 exit",
        "Black's name?", "K", "i", "m",
        "White's name?", "L",
        "Time limit, hours:minutes:seconds?", "0",
        "Black to play",
        "Black: overtime, one minute a move",
        "K11, empty",           // the first step up from the centre
        "Black B19",
        "White to play",
        "White C19",
        "Black C18, takes 1 stone, ko at B18",
        "B18, ko: no stone now",
        "B18: ko, not now",
        "White P5",
        "White P5 taken back",
        "White to play",
        "White Q4",
        "10", "9", "8",
        "Black ends play",
        "Does Black abandon the game? Y or N", "No",
        "Does White abandon the game? Y or N", "No",
        "Black counts: move the cursor into Black's houses and press Space; Escape when done",
        "Black claims A19: 1 house",
        "White counts: move the cursor into White's houses and press Space; Escape when done",
        "White wins by " + NumberText(margin).substr(1) + " points: Black " +
            NumberText(game.Total[kBlack]).substr(1) + ", White " +
            NumberText(game.Total[kWhite]).substr(1),
        "Save the record of this game? Y or N", "Yes",
        "File name to save the record under?", "g", ".", "g", "i", "b",
        "Saved as g.gib",
        "Press any key for the menu",
    };
    std::size_t at = 0;
    for (const std::string& text : story) {
        const std::size_t found = Find(said, text, at);
        ASSERT_LT(found, said.size()) << "not said after \"" << (at ? said[at - 1] : "") << "\": \"" << text << "\"";
        at = found + 1;
    }
    // Said once: a clock second, the keys themselves, a line's end are not sentences; nothing is
    // said empty.
    for (const std::string& text : said) EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::count(said.begin(), said.end(), "Black: overtime, one minute a move"), 1);
}

TEST(ResultWords, EachWayAGameEndsIsSaidWithItsWinner) {
    struct Case {
        told::GameResult result;
        const char* words;
    };
    const Case cases[] = {
        {{"WC", "", kWhite, true, {5.0f, 7.5f}}, "White wins by 2.5 points: Black 5, White 7.5"},
        {{"BC", "", kBlack, true, {12.0f, 10.5f}}, "Black wins by 1.5 points: Black 12, White 10.5"},
        {{"WC", "", kWhite, true, {0.0f, 5.5f}}, "White wins by 5.5 points: Black 0, White 5.5"},
        {{"BB", "", kBlack, false, {}}, "Black wins by resignation"},
        {{"WB", "", kWhite, false, {}}, "White wins by resignation"},
        {{"WT", "", kBlack, false, {}}, "Black wins on time"},
        {{"BT", "", kWhite, false, {}}, "White wins on time"},
        {{"", "", kBlack, false, {}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultWords(c.result), c.words) << c.result.code;
}

// The texts of a --speech-log run of `script`, the times left off.
std::vector<std::string> SpeechLogOfRun(const std::string& script) {
    test::WriteFile("run.txt", script);
    const std::string command = std::string(std::getenv("KALMIRO")) +
                                " --headless --script run.txt --speech-log said.log >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<std::string> texts;
    std::istringstream lines(test::ReadFile("said.log"));
    for (std::string line; std::getline(lines, line);) texts.push_back(line.substr(line.find(' ') + 1));
    return texts;
}

TEST_F(Heard, AHeldCursorKeySaysOnlyEachPoint) {
    if (!std::getenv("KALMIRO")) GTEST_SKIP() << "KALMIRO names no program (the test registration sets it)";
    // A step, a held key (its first repeat 0.66 s after the press, then 25 a second) and a step
    // a second later: only the repeats come faster than a step's whole text is said.
    const std::vector<std::string> said =
        SpeechLogOfRun(EvenGame("Kim", "Lee") + "keys W\nwait 1\nhold KeyW 1\nwait 1\nkeys A\n");
    const std::vector<std::string> steps = {"K11, empty", "K12, empty", "K13, empty", "K14", "K15", "K16",
                                            "K17", "K18", "K19", "K1", "K2", "J2, empty"};
    const std::size_t first = Find(said, steps.front(), 0);
    ASSERT_LT(first, said.size()) << "no step said";
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(first), said.end()), steps);
}

}  // namespace
}  // namespace kalmiro::test
