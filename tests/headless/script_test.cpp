// The headless driver's script: what each command means, and how a bad line is refused.

#include <gtest/gtest.h>
#include <malloc.h>

#include "headless/script.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {
namespace {

// A script's commands, each with its keys, as a run reads them.
struct Read : ScriptCommand {
    std::vector<ScriptKey> keys;
};

// Runs the reader to its end. The keys belong to the command read last, so the inner loop draws
// them all before the next NextCommand.
std::vector<Read> ReadAll(std::string_view text) {
    ScriptReader reader(ParseScript(text));
    std::vector<Read> all;
    while (const auto command = reader.NextCommand()) {
        // Read is an aggregate: the first initializer fills its ScriptCommand base, the second its
        // still empty keys.
        all.push_back({*command, {}});
        while (const auto key = reader.NextKey()) all.back().keys.push_back(*key);
    }
    return all;
}

TEST(Script, EveryCommandParses) {
    const auto commands = ReadAll(
        "# a comment\n"
        "keys W w , F1 KP8 ESC SPACE   # keys\n"
        "\n"
        "type \"A \\\"b\\\" #\"\n"
        "line \"\"\n"
        "ahead 8 8\r\n"
        "wait 1.5\n"
        "shot out.png\n"
        "state out.json");
    // Nine lines give seven commands: the comment and the blank line give none. The last line has
    // no newline and still counts.
    ASSERT_EQ(commands.size(), 7u);
    // Letters keep their case and the comma is a key, not a separator. KP8 has no text, only its
    // number, and the comment after SPACE adds no key.
    EXPECT_EQ(commands[0].keys, (std::vector<ScriptKey>{{"W"}, {"w"}, {","}, {keys::Extended(59)}, {"", 8},
                                                         {"\x1b"}, {" "}}));
    EXPECT_EQ(commands[0].line, 2);
    // Inside the quotes a # is a character to type, and a backslash lets a quote through.
    EXPECT_EQ(commands[1].keys, (std::vector<ScriptKey>{{"A"}, {" "}, {"\""}, {"b"}, {"\""}, {" "}, {"#"}}));
    // An empty line still presses Enter, the one key left when there is nothing to type.
    EXPECT_EQ(commands[2].keys, (std::vector<ScriptKey>{{"\r"}}));
    EXPECT_EQ(commands[3].kind, ScriptCommand::Kind::Ahead);
    EXPECT_EQ(commands[4].seconds, 1.5);
    EXPECT_EQ(commands[5].file, "out.png");
    EXPECT_EQ(commands[6].kind, ScriptCommand::Kind::State);
    // Lines are counted as they stand in the text, with those that give no command.
    EXPECT_EQ(commands[6].line, 9);
}

TEST(Script, AClickIsAKeyOfItsOwnAtAScreenPixel) {
    const auto commands = ReadAll("click 0 199\nclick 319 0\n");
    ASSERT_EQ(commands.size(), 2u);
    ASSERT_EQ(commands[0].keys.size(), 1u);
    // The two clicks take the extremes of both axes, 0 and 319 across, 0 and 199 down, so a bound
    // one pixel too tight fails here.
    EXPECT_EQ(commands[0].keys[0].click, (std::pair{0, 199}));
    EXPECT_EQ(commands[1].keys[0].click, (std::pair{319, 0}));
    // A click has no kind of its own: whatever runs a keys command meets clicks among its keys.
    EXPECT_EQ(commands[1].kind, ScriptCommand::Kind::Keys);
}

TEST(Script, BadLinesAreRefusedNamingTheLine) {
    // Words missing, left over or in the wrong case, and quotes absent or not closed. The ü is
    // refused here with no layout named, while the layout de below can write it.
    for (const char* bad : {"keys NOSUCHKEY", "keys", "wait soon", "wait -1", "wait 1e9", "wait 1 2",
                            "type \"unclosed", "type noquotes", "line \"a\" extra", "shot", "state a b",
                            "frobnicate 3", "KEYS 1", "layout xx", "layout", "press", "press KeyQQ",
                            "press Shift+", "write \"ü\"", "hold Space", "hold Space soon", "close now",
                            "click", "click 1", "click 1 2 3"}) {
        try {
            ParseScript(std::string("keys 1\n# fine\n") + bad + "\n");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, 3) << bad;
            EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
        }
    }
}

// Numbers out of every range, and names that look like numbered keys: each refusal names the
// line and says what is wrong in the script's own words, never a library's.
TEST(Script, BadNumbersAreRefusedNamingTheLineAndTheWord) {
    struct Case {
        const char* line;
        // A part of the message, enough to tell which rule refused the line.
        const char* says;
    };
    // F99999999999 does not fit a 32-bit int and 1e400 does not fit a double, so a plain
    // conversion would fail or overflow. Others lie just past an end, as 86400.001 and 320 do, or
    // are forms a number parser may take, such as nan, 0x10 and +1.
    const Case cases[] = {
        {"press F99999999999", "unknown key place \"F99999999999\""},
        {"press F999999999999999999999999999999", "unknown key place"},
        {"press Shift+F99999999999", "unknown key place \"F99999999999\""},
        {"press F0", "unknown key place \"F0\""},
        {"press F13", "unknown key place \"F13\""},
        {"press KeyA F99999999999 KeyB", "unknown key place \"F99999999999\""},
        {"hold F99999999999 1", "unknown key place \"F99999999999\""},
        {"keys F99999999999", "unknown key \"F99999999999\""},
        {"keys F0", "unknown key \"F0\""},
        {"keys F11", "unknown key \"F11\""},
        {"keys KP", "unknown key \"KP\""},
        {"keys KP10", "unknown key \"KP10\""},
        {"ahead F99999999999", "unknown key \"F99999999999\""},
        {"wait 1e400", "wait needs seconds from 0 to 86400, not \"1e400\""},
        {"wait 99999999999999999999999999", "wait needs seconds"},
        {"wait 86400.001", "wait needs seconds"},
        {"wait nan", "wait needs seconds"},
        {"wait inf", "wait needs seconds"},
        {"wait -0.5", "wait needs seconds"},
        {"wait +1", "wait needs seconds"},
        {"wait 0x10", "wait needs seconds"},
        {"wait 1.5s", "wait needs seconds"},
        {"wait .", "wait needs seconds"},
        {"hold KeyA 1e400", "hold needs seconds from 0 to 86400, not \"1e400\""},
        {"hold KeyA -1", "hold needs seconds"},
        {"click 320 5", "click needs a pixel X 0..319 and Y 0..199, not \"320\""},
        {"click 5 200", "not \"200\""},
        {"click -1 5", "not \"-1\""},
        {"click 1.5 2", "not \"1.5\""},
        {"click 99999999999 2", "not \"99999999999\""},
    };
    for (const Case& c : cases) {
        try {
            ParseScript(std::string("keys 1\n# fine\n") + c.line + "\nkeys 2\n");
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, 3) << c.line;
            // Position 0: the message must open with the line, not merely hold it somewhere.
            EXPECT_EQ(std::string(e.what()).find("script line 3: "), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.line << ": " << e.what();
        } catch (const std::exception& e) {
            // Handlers are tried in order, so this one gets what is not a ScriptError, such as the
            // std::out_of_range that std::stoi throws.
            ADD_FAILURE() << c.line << ": refused without its line: " << e.what();
        }
    }
}

TEST(Script, KeysPressedByPlaceCarryTheLayoutsLabelAndText) {
    const auto commands = ReadAll(
        "layout de\n"
        "press KeyZ Shift+Digit7 Numpad8 Enter\n"
        "write \"ü:\"\n"
        "hold KeyA 1.5\n"
        "close\n");
    // Five lines, four commands: layout only changes how the later lines are read.
    ASSERT_EQ(commands.size(), 4u);
    const auto& keys = commands[0].keys;
    ASSERT_EQ(keys.size(), 4u);
    // The place and the label part here: the key is where a US keyboard has Z, and the German
    // layout writes y on it.
    EXPECT_EQ(keys[0].press->usage, keymap::usage::Letter('z'));
    EXPECT_EQ(keys[0].press->label, U'y');
    EXPECT_EQ(keys[0].typed, "y");
    EXPECT_TRUE(keys[1].press->shift);
    EXPECT_EQ(keys[1].typed, "/");
    EXPECT_EQ(keys[2].typed, "8");
    EXPECT_EQ(keys[3].press->label, U'\r');
    // Enter is known by its label and brings no text, so nothing is typed for it.
    EXPECT_EQ(keys[3].typed, "");
    // The ü is two bytes in UTF-8 but one press: keys are counted by character. The colon needs
    // Shift on this layout.
    ASSERT_EQ(commands[1].keys.size(), 2u);
    EXPECT_EQ(commands[1].keys[0].typed, "ü");
    EXPECT_EQ(commands[1].keys[1].typed, ":");
    EXPECT_TRUE(commands[1].keys[1].press->shift);
    EXPECT_EQ(commands[2].kind, ScriptCommand::Kind::Hold);
    EXPECT_EQ(commands[2].seconds, 1.5);
    // Closing the window travels as a key as well; at() throws if the command has none.
    EXPECT_TRUE(commands[3].keys.at(0).close);
}

TEST(Script, TheKeyboardsOwnCapsLockTurnsWhatItTypes) {
    const auto commands = ReadAll("press CapsLock KeyK Shift+KeyK\nwrite \"Ab\"\n");
    // Key 0 is Caps Lock itself. After it a plain K types a capital and Shift turns it small; the
    // state lasts into the next line, where b needs Shift and A does not.
    EXPECT_EQ(commands[0].keys[1].typed, "K");
    EXPECT_EQ(commands[0].keys[2].typed, "k");
    EXPECT_TRUE(commands[1].keys[1].press->shift);  // a small b under Caps Lock
    EXPECT_FALSE(commands[1].keys[0].press->shift);
}

// The bytes the program holds on its heap now.
std::size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks; without them a
    // big string would go unseen.
    return heap.uordblks + heap.hblkhd;
}

// A script of a million keys holds its text and little more, however many keys it types: it
// is read as it runs, and so are the keys of each of its lines.
TEST(Script, HoldsLittleMoreThanItsText) {
    const std::string line = "type \"" + std::string(992, 'W') + "\"\n";  // a thousand bytes
    std::string text;
    for (int i = 0; i < 1000; ++i) text += line;
    text += "keys";  // and one long line
    for (int i = 0; i < 50000; ++i) text += " W";
    text += "\n";
    for (int i = 0; i < 50000; ++i) text += "press KeyW Shift+KeyW\n";
    // Taken once the text is built, so the test's own copy is not charged to the script.
    const std::size_t before = HeapInUse();
    const Script script = ParseScript(text);
    HeadlessPlatform platform(script);
    const std::size_t after = HeapInUse();
    // The sizes are unsigned: a heap that shrank would otherwise wrap to a huge figure.
    const std::size_t held = after > before ? after - before : 0;
    // The text is 2,200,005 bytes and types 1,142,000 keys. Even four bytes kept for each key
    // would make 4,568,000, over the bound of 4,400,010.
    EXPECT_LT(held, 2 * text.size()) << "a script of " << text.size() << " bytes holds " << held;
}

// Reading a script file: bounded, and every reason a file cannot be a script said.
class ScriptFile : public InTempFolder {};

TEST_F(ScriptFile, IsReadWithinItsLimitOrRefusedSayingWhy) {
    // The first line is 7 bytes, so this file is exactly kScriptLimit long and the next one a byte
    // longer: the limit itself is allowed.
    WriteFile("fits.txt", "keys 1\n" + std::string(kScriptLimit - 7, '#'));
    WriteFile("large.txt", "keys 1\n" + std::string(kScriptLimit - 6, '#'));
    std::filesystem::create_directory("folder");
    struct Case {
        const char* name;
        const char* says;  // "" for a script read whole
    };
    // /dev/zero has no end and shows no useful size beforehand, so the limit must hold while
    // reading. The other reasons are the system's own words for the error.
    for (const Case& c : {Case{"fits.txt", ""}, Case{"large.txt", "the script is larger than 4 MiB"},
                          Case{"/dev/zero", "the script is larger than 4 MiB"},
                          Case{"folder", "cannot read the script: Is a directory"},
                          Case{"missing.txt", "cannot read the script: No such file or directory"},
                          Case{"", "cannot read the script: No such file or directory"}}) {
        std::string error;
        const auto text = ReadScriptFile(c.name, &error);
        if (*c.says == 0) {
            // Stops the test here on a refusal, since the next line reads through text.
            ASSERT_TRUE(text) << c.name << ": " << error;
            EXPECT_EQ(text->size(), kScriptLimit);
        } else {
            EXPECT_FALSE(text) << c.name;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        }
    }
}

TEST(Driver, WaitLetsVirtualTimePassWithoutKeys) {
    auto run = Play("wait 2.5\n");
    EXPECT_NEAR(run->platform.Now(), 2.5, 0.01);
    EXPECT_EQ(SceneName(run->game.Scene), "MainMenu");
}

TEST(Driver, StateDumpHoldsTheGameUnderItsOwnNames) {
    auto run = Play(EvenGame() + "keys SPACE\n");
    const auto dump = StateDump(run->game, run->platform.Now());
    EXPECT_EQ(dump["Scene"], "WhiteTurn");
    // 19 x 19 is 361 points, numbered from 1, so index 0 is there but is no point. The first stone
    // falls on the centre, 9 x 19 + 10 = 181.
    EXPECT_EQ(dump["Board"].size(), 362u);
    EXPECT_EQ(dump["Board"][181], 10);
    EXPECT_EQ(dump["MoveCount"], 1);
    // The entry is the point with the colour in its tenths. As a float widened to double it would
    // be about 181.100006 and differ from 181.1, so the dump has to give the short decimal.
    EXPECT_EQ(dump["MoveRecord"], nlohmann::json::array({181.1}));
    EXPECT_EQ(dump["BlackName"], "BLACK");
    EXPECT_EQ(dump["TimeLimit"], "01:00:00");
}

}  // namespace
}  // namespace kalmiro::test
