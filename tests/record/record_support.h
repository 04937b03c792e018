#pragma once
// Shared by the record tests: a folder of their own, files, and a headless platform that lets a
// test look at the screen at moments a script cannot reach (a message shown during a pause).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/flow.h"
#include "headless/headless.h"
#include "support/support.h"

namespace kalmiro::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string DataFile(const std::string& name) {
    return ReadFile(std::filesystem::path(KALMIRO_TEST_DATA) / name);
}

// Each test runs in a fresh folder, so its files have short names, as a player types them.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string name = (std::filesystem::temp_directory_path() / "kalmiro-record-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // A fixture of tests/data copied in under its own name.
    void Copy(const std::string& name) { WriteFile(name, DataFile(name)); }

private:
    std::filesystem::path previous_, folder_;
};

class WatchedPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    void Beep() override {
        rowOneAtBeeps.push_back(test::TextRow(screen(), 1));
        HeadlessPlatform::Beep();
    }
    void Wait(double seconds) override {
        if (onPause) onPause(screen());
        HeadlessPlatform::Wait(seconds);
    }
    std::vector<std::string> rowOneAtBeeps;
    std::function<void(const Screen&)> onPause;
};

// A game run in-process from any procedure until its script is used up.
struct WatchedRun {
    explicit WatchedRun(std::string_view script) : platform(ParseScript(script)) {}
    void From(Procedure first) {
        try {
            RunFrom(first, game, platform);
        } catch (const StopRun&) {
        }
    }
    Game game;
    WatchedPlatform platform;
};

// The 40 columns of the message row holding `text`.
inline std::string Row(std::string_view text) {
    std::string row(text);
    row.resize(40, ' ');
    return row;
}

}  // namespace kalmiro::test
