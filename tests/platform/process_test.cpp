// Programs the game talks to: their command lines split as a shell would, and their answers
// awaited for a limited time only.

#include <gtest/gtest.h>

#include "platform/process.h"

namespace kalmiro {
namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, SplitAsAShellSplitsThemWithoutExpandingAnything) {
    struct Case {
        const char* line;
        Words words;
    };
    for (const Case& c : {
             Case{"gnugo --mode gtp --level 1", {"gnugo", "--mode", "gtp", "--level", "1"}},
             Case{"  spaced\t out  ", {"spaced", "out"}},
             Case{"", {}},
             Case{"'/opt/My Engines/go' -x", {"/opt/My Engines/go", "-x"}},
             Case{"\"a \\\"quoted\\\" word\" \"\\n stays\"", {"a \"quoted\" word", "\\n stays"}},
             Case{"back\\ slash \\'q", {"back slash", "'q"}},
             Case{"joined'single'\"double\"", {"joinedsingledouble"}},
             Case{"'' \"\"", {"", ""}},
             Case{"$HOME *.sgf ~", {"$HOME", "*.sgf", "~"}},
             Case{"one\\\ntwo", {"onetwo"}},
         }) {
        std::string error;
        const auto words = SplitCommandWords(c.line, &error);
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

TEST(CommandWords, AnUnclosedQuoteIsRefusedWithTheReason) {
    for (const char* line : {"gnugo 'open", "gnugo \"open", "gnugo \"ends in \\\""}) {
        std::string error;
        EXPECT_FALSE(SplitCommandWords(line, &error)) << line;
        EXPECT_NE(error.find("unclosed"), std::string::npos) << line;
    }
}

TEST(ChildProcess, AMissingProgramSaysSoAndAnEndedOneIsSeen) {
    ChildProcess missing;
    EXPECT_NE(missing.Start({"kalmiro-no-such-program"}), "");
    EXPECT_FALSE(missing.Running());

    ChildProcess echo;
    ASSERT_EQ(echo.Start({"sh", "-c", "read line; echo \"got $line\"; echo oops >&2"}), "");
    EXPECT_TRUE(echo.Write("hello\n"));
    std::string out;
    while (out.find('\n') == std::string::npos) ASSERT_EQ(echo.ReadSome(out, 5), ChildProcess::Read::Data);
    // Its standard error is not ours and not its output.
    EXPECT_EQ(out, "got hello\n");
    ChildProcess::Read read;
    while ((read = echo.ReadSome(out, 5)) == ChildProcess::Read::Data) {
    }
    EXPECT_EQ(read, ChildProcess::Read::Ended);
    // Writing to a program that has ended fails instead of ending the game.
    echo.Write("more\n");
    echo.Stop();
    EXPECT_FALSE(echo.Running());
}

TEST(ChildProcess, ASilentProgramIsWaitedForOnlyAsLongAsAsked) {
    ChildProcess silent;
    ASSERT_EQ(silent.Start({"sleep", "30"}), "");
    std::string out;
    EXPECT_EQ(silent.ReadSome(out, 0.05), ChildProcess::Read::Nothing);
    EXPECT_EQ(out, "");
    silent.Stop();  // killed, not waited for to the end
    EXPECT_FALSE(silent.Running());
}

TEST(TemporaryFile, HoldsItsContentsUntilItGoes) {
    std::string name;
    {
        TemporaryFile file("(;SZ[19])");
        name = file.Name();
        ASSERT_NE(name, "");
        ChildProcess cat;
        ASSERT_EQ(cat.Start({"cat", name}), "");
        std::string out;
        while (cat.ReadSome(out, 5) == ChildProcess::Read::Data) {
        }
        EXPECT_EQ(out, "(;SZ[19])");
    }
    ChildProcess test;
    ASSERT_EQ(test.Start({"sh", "-c", "test -e \"$0\" && echo there || echo gone", name}), "");
    std::string out;
    while (test.ReadSome(out, 5) == ChildProcess::Read::Data) {
    }
    EXPECT_EQ(out, "gone\n");
}

}  // namespace
}  // namespace kalmiro
