#pragma once
// Shared by the tests that read and write files: whole files, and a fresh folder per test, so
// files have short names, as a player types them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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
