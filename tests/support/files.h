#pragma once
// Shared by the tests that read and write files: whole files, and a fresh folder per test, so
// files have short names, as a player types them.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace kalmiro::test {

// A tool a test needs (GNU Go, say) is missing. In a developer's own loop the test is skipped,
// saying so; where scripts/test.sh has installed every tool (KALMIRO_NO_SKIP=1) it fails.
inline bool MissingToolsFail() {
    const char* set = std::getenv("KALMIRO_NO_SKIP");
    return set && std::string_view(set) == "1";
}
#define KALMIRO_MISSING_TOOL(why)                                                           \
    do {                                                                                   \
        if (::kalmiro::test::MissingToolsFail()) FAIL() << (why) << " (KALMIRO_NO_SKIP=1)"; \
        GTEST_SKIP() << (why);                                                             \
    } while (0)

// A process that is not the test's child has ended: gone, or a zombie left for its new parent
// to reap. A killed process takes a moment to go, so its end is looked for a while.
inline bool ProcessEnded(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const auto state = line.find(") ");
        if (state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The id of a child of the test that has ended and been reaped: no process runs under it, as
// under a save that was killed. Use under ASSERT_NO_FATAL_FAILURE.
inline void EndedChild(pid_t* pid) {
    *pid = ::fork();
    ASSERT_GE(*pid, 0);
    if (*pid == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(*pid, nullptr, 0), *pid);
}

// A temporary file of a save still running, in this process or in another PID namespace: its
// writer holds a lock on it until the descriptor returned is closed.
inline int HeldAsARunningSave(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string name = (std::filesystem::temp_directory_path() / "kalmiro-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path previous_, folder_;
};

}  // namespace kalmiro::test
