// The keyboard of today: the key buffer, typed lines, held keys and the window's close button,
// played through the headless driver as the window plays them.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "game/flow.h"
#include "game/line_entry.h"
#include "headless/headless.h"
#include "platform/keymap.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

using keymap::KeyPress;

KeyPress LetterA(bool repeat = false) {
    KeyPress press;
    press.usage = keymap::usage::Letter('a');
    press.label = 'a';
    press.repeat = repeat;
    return press;
}

// The keys a platform gives until it has none.
int KeysTaken(HeadlessPlatform& platform) {
    int taken = 0;
    try {
        while (!platform.PollKey().empty()) ++taken;
    } catch (const StopRun&) {
    }
    return taken;
}

TEST(KeyBuffer, HoldsFifteenKeysAsThePcDid) {
    HeadlessPlatform platform({});
    for (int i = 0; i < 20; ++i) platform.KeyDown(LetterA());
    EXPECT_EQ(KeysTaken(platform), 15);
}

// Keys a script types ahead fill the same buffer as the window's keys, and are lost past it
// as the window loses them.
TEST(KeyBuffer, KeysTypedAheadByAScriptHoldFifteenToo) {
    for (const auto& [typed, kept] : {std::pair{1, 1}, {15, 15}, {16, 15}, {20, 15}, {40, 15}}) {
        std::string script = "ahead";
        for (int i = 0; i < typed; ++i) script += " a";
        HeadlessPlatform platform(ParseScript(script + "\n"));
        EXPECT_EQ(KeysTaken(platform), kept) << typed << " typed ahead";
    }
}

TEST(KeyBuffer, ARepeatIsKeptOnlyInAnEmptyBuffer) {
    HeadlessPlatform platform({});
    platform.KeyDown(LetterA());
    platform.KeyDown(LetterA(true));
    platform.KeyDown(LetterA(true));
    EXPECT_EQ(KeysTaken(platform), 1);
    platform.KeyDown(LetterA(true));
    EXPECT_EQ(KeysTaken(platform), 1);
}

TEST(KeyBuffer, TextCountsOnlyWhileALineIsTyped) {
    HeadlessPlatform platform({});
    platform.TextTyped("abc");
    EXPECT_EQ(KeysTaken(platform), 0);
}

TEST(HeldKey, RepeatsOnlyAsFastAsTheGameTakesIt) {
    // Space held two seconds on Black's stone: each refusal beeps a quarter of a second, so
    // the keyboard's 25 repeats a second must not pile up behind it.
    auto run = Play(EvenGame() + "keys SPACE\nhold Space 2\n");
    EXPECT_LE(Beeps(run->platform), 10);
    EXPECT_GE(Beeps(run->platform), 7);
    // Let go, the game is done at once with what it had.
    EXPECT_LT(run->platform.Now(), 2.0 + 1.0 + 1.0);
}

TEST(HeldKey, AMenuKeyStillHeldTypesNothingIntoTheNameThatFollows) {
    auto run = Play("hold Digit1 2\nwrite \"Kim\"\npress Enter\n");
    EXPECT_EQ(run->game.Name[kBlack], "Kim");
}

TEST(HeldKey, AKeyHeldInALineRepeatsThere) {
    auto run = Play("keys 1\nhold KeyK 1\npress Enter\n");
    EXPECT_EQ(run->game.Name[kBlack], "kkkkk");
}

TEST(TypedLine, TakesTheLayoutsCharactersAndRefusesWhatTheFontLacks) {
    auto run = Play(
        "layout de\npress Digit1\nwrite \"Mü§r\"\npress Enter\nwrite \"Lee\"\npress Enter\n"
        "write \"00:30:00\"\npress Enter\n");
    // The letter with an accent is written as its base letter; the sign, which has none, beeps.
    EXPECT_EQ(run->game.Name[kBlack], "Mur");
    EXPECT_EQ(run->game.TimeLimit, "00:30:00");
    EXPECT_EQ(Beeps(run->platform), 1);
}

TEST(TypedLine, ShiftAndTheLayoutNotTheGamesLocks) {
    // Play has forced Caps Lock on; a name is typed as the keyboard types it.
    auto run = Play(EvenGame() + "keys SPACE ESC Y N SPACE\nlayout fr\npress Shift+Digit1\nwrite \"Kim\"\npress Enter\n");
    EXPECT_EQ(run->game.Name[kBlack], "Kim");
}

class TypedFileName : public InTempFolder {};

std::string SaveAs(std::string_view name, std::string_view layout = "us") {
    return EvenGame() + "keys SPACE ESC Y\nkeys Y\nlayout " + std::string(layout) + "\nwrite \"" +
           std::string(name) + "\"\npress Enter\n";
}

TEST_F(TypedFileName, IsSavedAsTypedInAFolder) {
    std::filesystem::create_directory("games");
    auto run = Play(SaveAs("games/kim-lee.gib", "de"));
    EXPECT_TRUE(std::filesystem::is_regular_file("games/kim-lee.gib"));
    EXPECT_EQ(SceneName(run->game.Scene), "MenuReturn");
}

TEST_F(TypedFileName, TakesCharactersTheFontLacksShowingABox) {
    auto run = Play(SaveAs("spiel-ü.gib", "de"));
    EXPECT_TRUE(std::filesystem::is_regular_file("spiel-ü.gib"));
    EXPECT_EQ(Beeps(run->platform), 2);  // the question's and the prompt's own
}

TEST_F(TypedFileName, OfTwoHundredFiftyFiveBytesScrollsAndIsLoadedBack) {
    const std::string name = std::string(251, 'k') + ".gib";
    auto save = Play(EvenGame() + "keys SPACE ESC Y\nkeys Y\ntype \"" + name + "\"\nshot field.png\nkeys ENTER\n");
    ASSERT_TRUE(std::filesystem::is_regular_file(name));
    // The field shows the line's end and the cursor, and stays on its row.
    auto typing = Play(EvenGame() + "keys SPACE ESC Y\nkeys Y\ntype \"" + name + "\"\n");
    EXPECT_EQ(TextRow(typing->platform.screen(), 1), "Enter File-Spec. kkkkkkkkkkkkkkkkkk.gib_");
    EXPECT_EQ(TextRow(typing->platform.screen(), 2), TextRow(save->platform.screen(), 2));
    // Replayed to its result: the names and the result come from the file.
    auto load = Play("keys 3\nline \"" + name + "\"\n");
    EXPECT_EQ(load->game.Name[kWhite], "WHITE");
    EXPECT_EQ(load->game.ResultCode, "WB");
    EXPECT_EQ(TextRow(load->platform.screen(), 1), "Press any key to Goto Menu              ");
}

TEST_F(TypedFileName, PastItsLimitACharacterIsRefusedWithABeep) {
    const std::string name(kEntryLimit + 3, 'k');
    auto run = Play("keys 3\ntype \"" + name + "\"\n");
    EXPECT_EQ(Beeps(run->platform), 3);
}

TEST_F(TypedFileName, BackspaceTakesAWholeCharacterBack) {
    auto back = Play(EvenGame() + "keys SPACE ESC Y\nkeys Y\nlayout de\nwrite \"aüx\"\npress Backspace Backspace\nwrite \"b\"\npress Enter\n");
    EXPECT_TRUE(std::filesystem::is_regular_file("ab"));
}

// Where the close button is pressed, and whether the game asks first.
struct Moment {
    const char* what;
    std::string script;
    bool asks;
    // What is at stake: the game, or, once its result stands, only its record.
    const char* question = "Quit and lose this game? (Y/N)          ";
};

std::vector<Moment> Moments() {
    const std::string game = EvenGame() + "keys SPACE\n";
    return {
        {"the menu", "", false},
        {"a name being typed", "keys 1\ntype \"Ki\"\n", false},
        {"Black's turn", EvenGame(), true},
        {"White's turn", game, true},
        {"the end-of-game dialogue", game + "keys ESC\n", true},
        {"the counting", game + "keys ESC N N\n", true},
        {"the save question", game + "keys ESC Y\n", true, "Quit without saving? (Y/N)              "},
        {"a file name being typed", game + "keys ESC Y Y\ntype \"kim\"\n", true,
         "Quit without saving? (Y/N)              "},
        {"press any key to go to the menu", game + "keys ESC Y N\n", false},
        {"a file name to load", "keys 3\ntype \"ki\"\n", false},
    };
}

TEST(CloseButton, AsksOnlyWhileAGameIsOn) {
    for (const Moment& moment : Moments()) {
        auto run = Play(moment.script + "close\nkeys 4\n");
        if (moment.asks) {
            EXPECT_EQ(SceneName(run->game.Scene), "QuitQuestion") << moment.what;
            EXPECT_EQ(TextRow(run->platform.screen(), 1), moment.question) << moment.what;
            // The question's row holds its text and nothing else: no line of a stone or the
            // cursor drawn there before, on the row or on the pixel line under it.
            Screen alone;
            for (int c = 0; c < Screen::kColumns; ++c)
                alone.DrawCharacter(1, c + 1, static_cast<unsigned char>(moment.question[c]));
            EXPECT_EQ(std::memcmp(run->platform.screen().Pixels(), alone.Pixels(), Screen::kWidth * 9), 0) << moment.what;
        } else {
            EXPECT_FALSE(run->platform.ScriptUsedUp()) << moment.what << ": ends at once";
            EXPECT_NE(SceneName(run->game.Scene), "QuitQuestion") << moment.what;
        }
    }
}

// A page asks the browser to ask before it goes exactly where the close button asks first:
// from the set-up done to the save question answered, and nowhere once the game is left.
TEST(CloseButton, SaysWhereAQuitLosesAGameOrItsRecord) {
    Table table;
    Procedure running = Procedure::MainMenu;
    EXPECT_FALSE(table.platform.QuitLosesSomething());
    {
        const QuitQuestionDuring quit(table.game, table.platform, running);
        const std::pair<Procedure, bool> cases[] = {
            {Procedure::MainMenu, false},          {Procedure::EvenGameSetup, false},
            {Procedure::HandicapGameSetup, false}, {Procedure::BlackTurn, true},
            {Procedure::WhiteTurn, true},          {Procedure::BlackTakeBack, true},
            {Procedure::WhiteTakeBack, true},      {Procedure::BlackLosesOnTime, true},
            {Procedure::WhiteLosesOnTime, true},   {Procedure::EndOfGameDialogue, true},
            {Procedure::Counting, true},           {Procedure::SavePrompt, true},
            {Procedure::SaveRecord, true},         {Procedure::MenuReturn, false},
            {Procedure::LoadAndReplay, false},     {Procedure::ExitProgram, false},
        };
        for (const auto& [procedure, loses] : cases) {
            running = procedure;
            EXPECT_EQ(table.platform.QuitLosesSomething(), loses) << static_cast<int>(procedure);
        }
        running = Procedure::BlackTurn;
    }
    EXPECT_FALSE(table.platform.QuitLosesSomething());
}

TEST(CloseButton, NoPutsTheScreenBackAndPlayGoesOnYesEnds) {
    for (const Moment& moment : Moments()) {
        if (!moment.asks) continue;
        auto before = Play(moment.script);
        auto no = Play(moment.script + "close\nkeys N\n");
        EXPECT_EQ(SceneName(no->game.Scene), SceneName(before->game.Scene)) << moment.what;
        EXPECT_EQ(std::memcmp(no->platform.screen().Pixels(), before->platform.screen().Pixels(),
                              Screen::kWidth * Screen::kHeight),
                  0)
            << moment.what;
        auto yes = Play(moment.script + "close\nkeys Y\nkeys 4\n");
        EXPECT_FALSE(yes->platform.ScriptUsedUp()) << moment.what << ": ends";
        EXPECT_EQ(yes->Run(), 0) << moment.what;
    }
}

// The keys Y and N as the window's keyboard sends them answer wherever the question is asked: at
// a file name being typed they came as text, past the question's Caps Lock, and only Shift+N
// answered.
TEST(CloseButton, ThePlainKeysYAndNAnswer) {
    for (const Moment& moment : Moments()) {
        if (!moment.asks) continue;
        auto before = Play(moment.script);
        auto no = Play(moment.script + "close\npress KeyN\n");
        EXPECT_EQ(SceneName(no->game.Scene), SceneName(before->game.Scene)) << moment.what;
        EXPECT_EQ(std::memcmp(no->platform.screen().Pixels(), before->platform.screen().Pixels(),
                              Screen::kWidth * Screen::kHeight),
                  0)
            << moment.what;
        auto yes = Play(moment.script + "close\npress KeyY\nkeys 4\n");
        EXPECT_FALSE(yes->platform.ScriptUsedUp()) << moment.what << ": ends";
    }
}

TEST_F(TypedFileName, GoesOnAsTypedAfterTheCloseButtonsQuestionIsAnsweredN) {
    auto run = Play(EvenGame() + "keys SPACE ESC Y\nkeys Y\nwrite \"ki\"\nclose\npress KeyN\nwrite \"m\"\npress Enter\n");
    EXPECT_TRUE(std::filesystem::is_regular_file("kim"));
    EXPECT_EQ(SceneName(run->game.Scene), "MenuReturn");
}

TEST(CloseButton, ASecondClickWhileTheQuestionStandsAsksNothingNew) {
    // The question's own poll takes the click and goes on waiting for Y or N; it used to turn
    // for ever, the click counted as a key that never came.
    for (const Moment& moment : Moments()) {
        if (!moment.asks) continue;
        auto before = Play(moment.script);
        auto no = Play(moment.script + "close\nclose\nkeys N\n");
        EXPECT_TRUE(no->platform.ScriptUsedUp()) << moment.what;
        EXPECT_EQ(SceneName(no->game.Scene), SceneName(before->game.Scene)) << moment.what;
        auto yes = Play(moment.script + "close\nclose\nkeys Y\nkeys 4\n");
        EXPECT_FALSE(yes->platform.ScriptUsedUp()) << moment.what << ": ends";
    }
}

TEST(CloseButton, OnlyCapitalsAnswer) {
    auto run = Play(EvenGame() + "close\nkeys y n\n");
    EXPECT_EQ(SceneName(run->game.Scene), "QuitQuestion");
}

}  // namespace
}  // namespace kalmiro::test
