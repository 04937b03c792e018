#pragma once
// Shared by the record tests: a folder of their own, files, and a headless platform that lets a
// test look at the screen at moments a script cannot reach (a message shown during a pause).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch/dispatch.h"
#include "headless/headless.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {

inline std::string DataFile(const std::string& name) {
    return ReadFile(std::filesystem::path(KALMIRO_TEST_DATA) / name);
}

// Entries the replay can show however long they run, no stone on a stone and every removal of
// a stone that stands: a black stone on point 2, then `cycles` times a white stone on 1 taking
// it and a black stone on 2 taking the white one.
inline std::vector<float> Recaptures(int cycles) {
    std::vector<float> entries{2.1f};
    for (int i = 0; i < cycles; ++i)
        for (float entry : {1.2f, 2.0f, 2.1f, 1.0f}) entries.push_back(entry);
    return entries;
}

// `length` entries without an end marker: a stone on every point in turn, black on the odd ones,
// white on the even, then Black's last stone taking white ones from point 2 on.
inline std::vector<float> FullBoardThenCaptures(int length) {
    std::vector<float> entries;
    for (int p = 1; p <= kPoints && static_cast<int>(entries.size()) < length; ++p)
        entries.push_back(static_cast<float>(p) + (p % 2 ? 0.1f : 0.2f));
    for (int p = 2; static_cast<int>(entries.size()) < length; p += 2) entries.push_back(static_cast<float>(p));
    return entries;
}

// Each test runs in a fresh folder of its own.
class RecordFolder : public InTempFolder {
protected:
    // A fixture of tests/data copied in under its own name.
    void Copy(const std::string& name) { WriteFile(name, DataFile(name)); }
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

// Every pixel the same.
inline bool SamePicture(const Screen& a, const Screen& b) {
    return std::equal(a.Pixels(), a.Pixels() + Screen::kWidth * Screen::kHeight, b.Pixels());
}

// The 40 columns of the message row holding `text`.
inline std::string Row(std::string_view text) {
    std::string row(text);
    row.resize(40, ' ');
    return row;
}

}  // namespace kalmiro::test
