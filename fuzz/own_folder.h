#pragma once
// A fuzz target's own folder for the files the game saves and loads under the names it is
// given: made once, in memory where the machine has it, and taken away when the run ends.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kalmiro::fuzz {

inline const std::filesystem::path& OwnFolder(const char* prefix) {
    static const std::filesystem::path folder = [prefix] {
        const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string name = std::string(base) + "/" + prefix + "-XXXXXX";
        if (!::mkdtemp(name.data())) {
            std::fprintf(stderr, "%s: cannot make a folder of its own\n", prefix);
            std::abort();
        }
        return std::filesystem::path(name);
    }();
    // Registered once the folder stands, so it runs before the name goes.
    static const int removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    (void)removedAtExit;
    return folder;
}

}  // namespace kalmiro::fuzz
