// The conversions as a player runs them: the built program's --to-sgf and --from-sgf, their
// messages and exit codes, the files they leave, and a converted game in the replay.

#include <gtest/gtest.h>

#include "board/board.h"
#include "sgf/convert.h"
#include "sgf_support.h"
#include "strict_sgf.h"

namespace kalmiro::sgf {
namespace {

using test::ReadFile;
using test::RunCommand;
using test::WriteFile;

// The names in the current folder, so a test sees any file left behind.
std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Program : public test::SgfFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        program_ = test::Program();
        if (program_.empty()) GTEST_SKIP() << "KALMIRO names no program (the test registration sets it)";
    }
    test::Ran Run(const std::string& arguments) { return RunCommand(program_ + " " + arguments); }
    std::string program_;
};

TEST_F(Program, MalformedOrUncarriableSgfIsNamedWithItsPlaceAndExits2) {
    struct Case {
        const char* text;
        const char* message;  // after "kalmiro: bad.sgf:"
    };
    const Case kCases[] = {
        {"", "1:1: no game tree in the file: it must start with '(;'"},
        {"(;GM[1]\n;B[aa]\n;W[bb]", "1:1: this game tree is not closed: ')' missing at the end of the file"},
        {"(;GM[1]\n;B[aa]\n;W bb])", "3:4: property W has no value: '[' expected, found 'b'"},
        {"(;GM[1]\n;B[aa]\n;W[bb]C[an open comment)\n",
         "3:8: the value of C is not closed: ']' missing before the end of the file"},
        {"(;GM[1]\n\n  ;B[aa] ] )", "3:10: unexpected ']': a node (';'), a variation '(' or the end ')' expected"},
        {"(;GM[1]SZ[9];B[aa])", "1:8: board size SZ[9]: a record holds a game on 19x19 only"},
        {"(;AW[dd];B[pp])",
         "1:3: white setup stones (AW) cannot be carried: a record holds Black's handicap stones only"},
        {"(;B[dd]\n;W[pp]\n;B[pp])", "3:2: move 3 B[pp] is played on a stone"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        WriteFile("bad.sgf", c.text);
        const test::Ran ran = Run("--from-sgf bad.sgf game.gib");
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_EQ(ran.err, std::string("kalmiro: bad.sgf:") + c.message + "\n");
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(Files(), std::vector<std::string>{"bad.sgf"});  // nothing written, nothing left over
    }
    const test::Ran missing = Run("--from-sgf none.sgf");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "kalmiro: none.sgf: no such file\n");
}

TEST_F(Program, WarnsOfWhatItDropsAndWritesTheRecord) {
    WriteFile("passes.sgf", ReadFile(test::SgfData("passes.sgf")));
    const test::Ran ran = Run("--from-sgf passes.sgf game.gib");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err,
              "kalmiro: passes.sgf:2:8: warning: move 2 W[]: the pass is dropped, the game has no pass\n"
              "kalmiro: passes.sgf:2:18: warning: ... and 1 more pass dropped, the last move 4 W[tt]\n"
              "kalmiro: passes.sgf:1:19: warning: the result \"Void\" has no form in a record: it is kept as the "
              "message only\n");
    const std::string gibo = ReadFile("game.gib");
    EXPECT_EQ(gibo.substr(0, gibo.find("\r\n")), " 1 ,,, 0 , 0 , 0 , 0 ,,Imported from SGF: Void                 ");
    EXPECT_EQ(std::count(gibo.begin(), gibo.end(), '\n'), 501);
    // Standard output when no file is named: the same bytes.
    EXPECT_EQ(Run("--from-sgf passes.sgf").out, gibo);
}

// A file from an editor on Windows, with a comment whose writer left out the backslashes: each
// mended place is named with its line and column, and the game is written.
TEST_F(Program, WarnsOfAByteOrderMarkAndOfEachMendedBracket) {
    WriteFile("mended.sgf",
              "\xEF\xBB\xBF(;GM[1]FF[4]SZ[19]RE[B+R]\r\n"
              ";B[pd]C[Kim [2d]: hi]\r\n"
              ";W[dp]C[Lee [3d]: hello [again]]\r\n"
              ";B[pp])\r\n");
    const test::Ran ran = Run("--from-sgf mended.sgf game.gib");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err,
              "kalmiro: mended.sgf:1:1: warning: the file opens with a byte-order mark (EF BB BF): it is read past\n"
              "kalmiro: mended.sgf:2:16: warning: a ']' in the value of C has no backslash before it: it is taken "
              "as text, as only that reads the rest of the file\n"
              "kalmiro: mended.sgf:3:31: warning: ... and 2 more ']' taken as text, the last a ']' in the value of "
              "C\n");
    std::string why;
    const auto gibo = ReadGibo(ReadFile("game.gib"), &why);
    ASSERT_TRUE(gibo) << why;
    EXPECT_EQ(test::PlayedEntries(*gibo), (std::vector<float>{73.1f, 289.2f, 301.1f, 99.9f}));
    EXPECT_EQ(gibo->ResultCode, "BB");
}

// A file as large as the game reads, all passes: one warning for the first, one for the rest.
TEST_F(Program, WarnsOnceOfPassesWithoutEnd) {
    std::string passes = "(;RE[B+R]\n";
    while (passes.size() < (4 << 20) - 16) passes += ";B[];W[]";
    WriteFile("passes.sgf", passes + ")");
    const test::Ran ran = Run("--from-sgf passes.sgf game.gib");
    EXPECT_EQ(ran.exitCode, 0);
    const int moves = static_cast<int>((passes.size() - 10) / 4);
    EXPECT_EQ(ran.err, "kalmiro: passes.sgf:2:2: warning: move 1 B[]: the pass is dropped, the game has no pass\n"
                       "kalmiro: passes.sgf:2:" + std::to_string(passes.size() - 12) + ": warning: ... and " +
                           std::to_string(moves - 1) + " more passes dropped, the last move " +
                           std::to_string(moves) + " W[]\n");
    EXPECT_EQ(ReadFile("game.gib").substr(0, 19), " 1 ,,, 0 , 0 , 0 , ");
}

// Three kos along the top edge taken in turn, every move taking a stone: each move is six
// bytes of SGF and sixteen of the record, whose every stone taken has an entry of its own. A
// game half the largest file long would make a record larger than the game reads back.
TEST_F(Program, RefusesAGameWhoseRecordWouldBeTooLargeToLoad) {
    auto point = [](int row, int column) {
        return std::string{static_cast<char>('a' + column - 1), static_cast<char>('a' + row - 1)};
    };
    std::string sgf = "(;RE[B+R]\n";
    const int black[][2] = {{1, 1}, {2, 2}, {1, 6}, {2, 7}, {1, 11}, {2, 12}, {1, 3}, {1, 13}};
    const int white[][2] = {{1, 4}, {2, 3}, {1, 9}, {2, 8}, {1, 14}, {2, 13}, {1, 7}};
    for (int i = 0; i < 8; ++i) {
        sgf += ";B[" + point(black[i][0], black[i][1]) + "]";
        if (i < 7) sgf += ";W[" + point(white[i][0], white[i][1]) + "]";
    }
    const std::string round = ";W[" + point(1, 2) + "];B[" + point(1, 8) + "];W[" + point(1, 12) + "];B[" +
                              point(1, 3) + "];W[" + point(1, 7) + "];B[" + point(1, 13) + "]";
    while (sgf.size() < (2 << 20) + 65536) sgf += round;
    WriteFile("kos.sgf", sgf + ")");
    const test::Ran ran = Run("--from-sgf kos.sgf game.gib");
    EXPECT_EQ(ran.exitCode, 2);
    EXPECT_TRUE(ran.err.starts_with("kalmiro: kos.sgf: the record would be ")) << ran.err;
    EXPECT_TRUE(ran.err.ends_with(" bytes, more than the 4194304 a record may have: the game is too long\n"))
        << ran.err;
    EXPECT_EQ(Files(), std::vector<std::string>{"kos.sgf"});
}

TEST_F(Program, WritesSgfToStandardOutputOrReplacesTheFileNamed) {
    Gibo gibo = SgfToGibo(ReadFile(test::SgfData("handicap.sgf")), nullptr);
    WriteFile("game.gib", WriteGibo(gibo));
    const std::string sgf = GiboToSgf(gibo, nullptr);

    const test::Ran toOutput = Run("--to-sgf game.gib");
    EXPECT_EQ(toOutput.exitCode, 0);
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, sgf);
    EXPECT_EQ(test::StrictSgfComplaint(toOutput.out), "");

    WriteFile("game.sgf", "an older file, longer than the game that replaces it" + std::string(5000, '.'));
    const test::Ran toFile = Run("--to-sgf game.gib game.sgf");
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadFile("game.sgf"), sgf);
    EXPECT_EQ(Files(), (std::vector<std::string>{"game.gib", "game.sgf"}));

    // Back from the file: the same record, byte for byte.
    EXPECT_EQ(Run("--from-sgf game.sgf again.gib").exitCode, 0);
    EXPECT_EQ(ReadFile("again.gib"), ReadFile("game.gib"));
}

TEST_F(Program, RefusesWhatIsNoRecordAndAnOutputItCannotWrite) {
    WriteFile("short.gib", " 1 ,A,B, 0 , 0 , 0 , 0 ,BB,x\r\n 1.1 \r\n 99.9 \r\n");
    std::filesystem::create_directory("folder");
    WriteFile("game.gib", WriteGibo(SgfToGibo("(;RE[B+R];B[aa])", nullptr)));
    struct Case {
        const char* arguments;
        const char* err;  // "" when only the exit code is known (the command-line library's own words)
    };
    const Case kCases[] = {
        {"--to-sgf short.gib", "kalmiro: short.gib: not a GIBO record: the file is too short\n"},
        {"--to-sgf none.gib", "kalmiro: none.gib: no such file\n"},
        {"--to-sgf folder", "kalmiro: folder: it is a folder\n"},
        {"--to-sgf game.gib folder", "kalmiro: cannot write folder: it is a folder\n"},
        {"--to-sgf game.gib nowhere/game.sgf", "kalmiro: cannot write nowhere/game.sgf: No such file or directory\n"},
        {"--to-sgf", ""},
        {"--to-sgf game.gib a.sgf b.sgf", ""},
        {"--to-sgf game.gib --from-sgf a.sgf", ""},
        {"--headless --to-sgf game.gib", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const test::Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_EQ(ran.out.empty(), true);
        if (*c.err) {
            EXPECT_EQ(ran.err, c.err);
        }
        EXPECT_FALSE(ran.err.empty());
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder", "game.gib", "short.gib"}));
}

TEST_F(Program, AConvertedGameIsReplayedMoveByMoveToItsResult) {
    WriteFile("handicap.sgf", ReadFile(test::SgfData("handicap.sgf")));
    ASSERT_EQ(Run("--from-sgf handicap.sgf game.gib").exitCode, 0);
    const Gibo gibo = *ReadGibo(ReadFile("game.gib"), nullptr);
    const int moves = 14;  // the handicap stones come at once, then one move a key

    std::string script = "keys 3\nline \"game.gib\"\nkeys";
    for (int i = 0; i < moves; ++i) script += " SPACE";
    auto session = test::Play(script + "\n");
    const Game& game = session->game;
    const Screen& screen = session->platform.screen();
    EXPECT_EQ(SceneName(game.Scene), "MenuReturn");
    EXPECT_EQ(test::TextRow(screen, 1), "Press any key to Goto Menu              ");
    EXPECT_EQ(test::TextRow(screen, 5).substr(0, 8), "WINNER!!");

    const int last = PointAt(19, 17);  // B[qs], the last move, took two white stones
    EXPECT_EQ(test::ReplayMismatches(game, screen, test::RecordBoard(gibo), last), "");
    EXPECT_EQ(game.Captured, (std::array<int, 2>{0, 18}));  // the count's figures, as the replay shows them

    // The driver as a player runs it, with a screenshot to look at.
    WriteFile("replay.txt", script + "\n");
    const test::Ran ran = Run("--headless --script replay.txt --screenshot replay.png");
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ReadFile("replay.png").substr(1, 3), "PNG");
}

TEST(StrictSgfJudge, RefusesWhatIsNotOfOurShape) {
    const std::string root = "(;GM[1]FF[4]CA[UTF-8]SZ[19]KM[5.5]AP[KALMIRO:1]";
    EXPECT_EQ(test::StrictSgfComplaint(root + "PB[a\\]b]HA[2]AB[aa][bb]RE[W+0.5]C[x\\\\y]\n;W[cc];B[ss])\n"), "");
    const std::string kBad[] = {
        "",
        "(;GM[1])",
        root + ")x",
        root + ";B[aa](;W[bb]))",
        root + ";B[aa]))",
        root + ";B[aa]",
        root + ";B[tt])",
        root + ";B[])",
        root + ";B[aa][bb])",
        root + ";B[aa]W[bb])",
        root + ";B[aa]C[x])",
        root + "PB[a]PB[b])",
        root + "PB[a]b])",
        root + "PB[a\\])",
        root + "Pb[a])",
        root + "XX[a])",
        root + "HA[2]AB[aa])",
        root + "HA[1]AB[aa][aa])",
        root + "AB[aa])",
        root + "RE[B+X])",
        root + "RE[B+2.])",
        root + "RE[Black])",
        "(;GM[1]FF[4]CA[UTF-8]SZ[13]KM[5.5]AP[KALMIRO:1])",
    };
    for (const std::string& bad : kBad) EXPECT_NE(test::StrictSgfComplaint(bad), "") << bad;
}

}  // namespace
}  // namespace kalmiro::sgf
