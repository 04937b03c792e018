// The sound log of a run of the program: kept only when --sound-log asks for it, and then
// written whole, as the run played it. A long game sounds at every move: a log that nothing
// writes would be memory held for nothing.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "headless/session.h"
#include "support/files.h"

namespace kalmiro {
namespace {

using SoundLog = test::InTempFolder;

// An even game in which Black places a stone and White takes it back, `times` over: two sounds
// each time, and nothing else that grows.
std::string PlacedAndTakenBack(int times) {
    std::string script = "keys 1\nline \"A\"\nline \"B\"\nline \"\"\ntype \"";
    for (int i = 0; i < times; ++i) script += " C";
    return script + "\"\n";
}

// The most memory the program held in a headless run of `script` (KiB), -1 when the run did
// not end with status 0. `more` goes on its command line.
long PeakOfRun(const std::string& script, const std::string& more) {
    test::WriteFile("run.txt", script);
    const char* program = std::getenv("KALMIRO");
    std::vector<std::string> words = {program, "--headless", "--script", "run.txt"};
    if (!more.empty()) words.insert(words.end(), {"--sound-log", more});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A sanitized build holds what is freed for a while: only what is still held counts.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=0").c_str(), 1);
        ::execv(program, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

TEST_F(SoundLog, IsKeptOnlyWhenARunWritesIt) {
    if (!std::getenv("KALMIRO")) GTEST_SKIP() << "KALMIRO names no program (the test registration sets it)";
    // 400,000 sounds, some 30 MiB of log lines; the short run has a tenth of them.
    constexpr int kLong = 200000;
    const long shortRun = PeakOfRun(PlacedAndTakenBack(kLong / 10), "");
    const long longRun = PeakOfRun(PlacedAndTakenBack(kLong), "");
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    // The long script itself is 0.4 MB more; nothing else of the run grows with its sounds.
    EXPECT_LT(longRun, shortRun + 8 * 1024) << "KiB held: " << shortRun << " for the short run, " << longRun
                                            << " for the long one";

    // Asked for, the log holds every sound, as the run played it.
    ASSERT_GT(PeakOfRun(PlacedAndTakenBack(kLong), "long.log"), 0);
    const std::string written = test::ReadFile("long.log");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2 * kLong + 1);
    ASSERT_GT(PeakOfRun(PlacedAndTakenBack(100), "short.log"), 0);
    HeadlessSession played(PlacedAndTakenBack(100));
    played.Run();
    EXPECT_EQ(test::ReadFile("short.log"), played.platform.SoundLogText());
}

}  // namespace
}  // namespace kalmiro
