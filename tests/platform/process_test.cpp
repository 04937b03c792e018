// Programs the game talks to: their command lines split as a shell would, and their answers
// awaited for a limited time only.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>

#include "platform/process.h"
#include "support/files.h"

namespace kalmiro {
namespace {

using Words = std::vector<std::string>;

// The process is ours no more: reaped, so waitpid knows no such child.
bool Reaped(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD;
}

// The first line the program writes.
std::string FirstLine(ChildProcess& program) {
    std::string out;
    while (out.find('\n') == std::string::npos)
        if (program.ReadSome(out, 5) != ChildProcess::Read::Data) break;
    return out.substr(0, out.find('\n'));
}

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
    const pid_t pid = echo.Pid();
    echo.Stop();
    EXPECT_FALSE(echo.Running());
    EXPECT_TRUE(Reaped(pid));
}

TEST(ChildProcess, ASilentProgramIsWaitedForOnlyAsLongAsAsked) {
    ChildProcess silent;
    ASSERT_EQ(silent.Start({"sleep", "30"}), "");
    std::string out;
    EXPECT_EQ(silent.ReadSome(out, 0.05), ChildProcess::Read::Nothing);
    EXPECT_EQ(out, "");
    const pid_t pid = silent.Pid();
    silent.Stop();  // killed, not waited for to the end
    EXPECT_FALSE(silent.Running());
    EXPECT_TRUE(Reaped(pid));
}

// A program that starts programs of its own: they end with it, whether it is stopped while it
// runs, sits deaf to the end of its input, or has ended by itself and left them holding its
// output.
TEST(ChildProcess, WhatAProgramStartedEndsWithIt) {
    struct Case {
        const char* name;
        const char* script;
    };
    for (const Case& c : {Case{"running", "sleep 30 & echo $!; wait"},
                          Case{"deaf to its input", "trap '' TERM; sleep 30 & echo $!; while :; do sleep 1; done"},
                          Case{"ended", "sleep 30 & echo $!"}}) {
        SCOPED_TRACE(c.name);
        ChildProcess program;
        ASSERT_EQ(program.Start({"sh", "-c", c.script}), "");
        const pid_t pid = program.Pid();
        const std::string line = FirstLine(program);
        ASSERT_FALSE(line.empty());
        const pid_t grandchild = static_cast<pid_t>(std::stol(line));
        program.Stop();
        EXPECT_FALSE(program.Running());
        EXPECT_TRUE(Reaped(pid));
        EXPECT_TRUE(test::ProcessEnded(grandchild));
    }
}

// Its end is its own, not its output's: a program it started still holds the output, and
// still the end is seen at once and the program reaped, not left a zombie.
TEST(ChildProcess, AProgramThatEndsIsSeenWhileWhatItStartedHoldsItsOutput) {
    ChildProcess program;
    ASSERT_EQ(program.Start({"sh", "-c", "sleep 30 & echo started"}), "");
    const pid_t pid = program.Pid();
    std::string out;
    ChildProcess::Read read;
    while ((read = program.ReadSome(out, 10)) == ChildProcess::Read::Data) {
    }
    EXPECT_EQ(read, ChildProcess::Read::Ended);
    EXPECT_EQ(out, "started\n");
    EXPECT_FALSE(program.Running());
    EXPECT_TRUE(Reaped(pid));
    program.Stop();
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
