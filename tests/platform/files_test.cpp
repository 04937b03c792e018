// Whole files read and replaced: only plain files, never half a file, the old file's bits
// kept, links followed, and what a killed save left cleared. The game's save and load show the
// same through their questions (tests/record/save_test.cpp); here the unit answers alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "platform/files.h"
#include "support/files.h"

namespace kalmiro::test {
namespace {

namespace fs = std::filesystem;

class Files : public InTempFolder {
protected:
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t Mode(const char* name) {
        struct stat status;
        EXPECT_EQ(::stat(name, &status), 0) << name;
        return status.st_mode & 0777;
    }
};

TEST_F(Files, ReadOnlyAPlainFileAndSayWhyNot) {
    fs::create_directory("folder");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);  // a reader that opened it would wait for ever
    WriteFile("GAME.GIB", std::string("a\0b\r\n", 5));
    WriteFile("big", std::string((4 << 20) + 1, 'x'));
    fs::create_symlink("GAME.GIB", "link");
    const struct {
        const char* name;
        const char* why;  // "" when it is read
    } cases[] = {
        {"GAME.GIB", ""},      {"link", ""},
        {"", "no file name"},  {"missing", "no such file"},
        {"GAME.GIB/x", "no such file"},
        {"folder", "it is a folder"}, {"pipe", "it is a pipe"},
        {"/dev/null", "it is a device"}, {"big", "file too large"},
    };
    for (const auto& c : cases) {
        std::string why = "untouched";
        const auto text = ReadWholeFile(c.name, &why);
        EXPECT_EQ(text.has_value(), *c.why == '\0') << c.name;
        if (text)
            EXPECT_EQ(*text, std::string("a\0b\r\n", 5)) << c.name;
        else
            EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST_F(Files, ReplaceWholeKeepingTheBitsAndLeaveNoTemporary) {
    const mode_t mask = ::umask(022);
    EXPECT_EQ(ReplaceFile("new.gib", "one"), "");
    EXPECT_EQ(Mode("new.gib"), 0644u);  // 0666 less the umask
    WriteFile("old.gib", "old");
    ASSERT_EQ(::chmod("old.gib", 0604), 0);
    EXPECT_EQ(ReplaceFile("old.gib", "two"), "");
    EXPECT_EQ(Mode("old.gib"), 0604u);
    EXPECT_EQ(ReadFile("old.gib"), "two");
    EXPECT_EQ(Names("."), (std::set<std::string>{"new.gib", "old.gib"}));
    ::umask(mask);
}

TEST_F(Files, RefuseWhatIsNoPlainFileOrMayNotBeWritten) {
    fs::create_directory("folder");
    WriteFile("kept.gib", "kept");
    ASSERT_EQ(::chmod("kept.gib", 0444), 0);
    fs::create_symlink("loop", "loop");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"", "no file name"},
        {"folder", "it is a folder"},
        {"kept.gib", "it is read-only"},
        {"loop", "too many levels of links"},
        {"missing/GAME.GIB", "No such file or directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceFile(c.name, "new"), c.why) << c.name;
    EXPECT_EQ(ReadFile("kept.gib"), "kept");
    EXPECT_EQ(Names("."), (std::set<std::string>{"folder", "kept.gib", "loop"}));
    EXPECT_TRUE(fs::is_empty("folder"));
}

// A link stays a link: its target, taken from the link's own folder, is what is replaced, even
// when it does not exist yet.
TEST_F(Files, ReplaceALinksTargetAndKeepTheLink) {
    fs::create_directories("games/kept");
    WriteFile("games/kept/real.gib", "old");
    fs::create_symlink("kept/real.gib", "games/link.gib");
    fs::create_symlink("games/link.gib", "outer.gib");
    fs::create_symlink("later.gib", "games/dangling.gib");
    EXPECT_EQ(ReplaceFile("outer.gib", "new"), "");
    EXPECT_EQ(ReplaceFile("games/dangling.gib", "made"), "");
    EXPECT_TRUE(fs::is_symlink("outer.gib"));
    EXPECT_TRUE(fs::is_symlink("games/link.gib"));
    EXPECT_TRUE(fs::is_symlink("games/dangling.gib"));
    EXPECT_EQ(ReadFile("games/kept/real.gib"), "new");
    EXPECT_EQ(ReadFile("games/later.gib"), "made");
}

// What a killed save left in the target's folder goes; a running save's file, a name only like
// one, and another folder's stay. A save is running while it holds the lock on its file,
// whatever its name says: one of another PID namespace is named for no process here.
TEST_F(Files, ClearWhatAKilledSaveLeftInTheFolderOnly) {
    pid_t gone = 0;
    ASSERT_NO_FATAL_FAILURE(EndedChild(&gone));
    const std::string left = ".kalmiro-save-" + std::to_string(gone) + "-0";
    const std::string writing = ".kalmiro-save-" + std::to_string(::getpid()) + "-7";
    const std::string elsewhere = ".kalmiro-save-" + std::to_string(gone) + "-3";
    const std::string alike = ".kalmiro-save-" + std::to_string(gone) + "-x";
    fs::create_directory("games");
    for (const std::string& name : {"games/" + left, "games/" + writing, "games/" + elsewhere, "games/" + alike, left})
        WriteFile(name, "half a game");
    const int running = HeldAsARunningSave("games/" + writing), namespaced = HeldAsARunningSave("games/" + elsewhere);
    ASSERT_GE(running, 0);
    ASSERT_GE(namespaced, 0);
    EXPECT_EQ(ReplaceFile("games/game.gib", "game"), "");
    EXPECT_EQ(Names("games"), (std::set<std::string>{writing, elsewhere, alike, "game.gib"}));
    EXPECT_TRUE(fs::exists(left));
    // Once its writer is gone, so is what it left.
    ::close(running);
    ::close(namespaced);
    EXPECT_EQ(ReplaceFile("games/game.gib", "again"), "");
    EXPECT_EQ(Names("games"), (std::set<std::string>{alike, "game.gib"}));
}

// A folder renamed while the file is written, and another made under its name (`mv sub sub2;
// mkdir sub`): the save ends in the folder it began in, whole or not at all, and leaves no
// temporary file in either.
TEST_F(Files, StayInTheFolderTheyBeganInThoughItIsRenamed) {
    const struct {
        int failure;  // of the writing, 0 for none
        const char* why;
        std::set<std::string> left;
    } cases[] = {
        {0, "", {"game.gib"}},
        {ENOSPC, "No space left on device", {"game.gib"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fs::create_directory("sub");
        WriteFile("sub/game.gib", "old");
        const std::string why = ReplaceFileWith("sub/game.gib", [&](int fd) {
            fs::rename("sub", "sub2");
            fs::create_directory("sub");
            if (c.failure) return c.failure;
            return ::write(fd, "new", 3) == 3 ? 0 : errno;
        });
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(Names("sub"), std::set<std::string>{});
        EXPECT_EQ(Names("sub2"), c.left);
        EXPECT_EQ(ReadFile("sub2/game.gib"), c.failure ? "old" : "new");
        fs::remove_all("sub");
        fs::remove_all("sub2");
    }
}

// A backend that keeps files elsewhere too (the web page's storage) hears of each file once it
// is in place, and of no file that failed; and of each file before it is read.
TEST_F(Files, AreToldToTheBackendOnlyOnceWritten) {
    struct Listening : HeadlessPlatform {
        Listening() : HeadlessPlatform({}) {}
        void FileReplaced(const std::string& name, std::string_view contents) const override {
            told.push_back(name + "=" + std::string(contents));
        }
        void FileWanted(const std::string& name) const override { told.push_back(name + "?"); }
        mutable std::vector<std::string> told;
    } platform;
    fs::create_directory("folder");
    EXPECT_EQ(platform.ReplaceFile("GAME.GIB", "one"), "");
    EXPECT_EQ(platform.ReplaceFile("GAME.GIB", "two"), "");
    EXPECT_NE(platform.ReplaceFile("folder", "three"), "");
    EXPECT_NE(platform.ReplaceFile("missing/GAME.GIB", "four"), "");
    std::string why;
    EXPECT_EQ(platform.ReadWholeFile("GAME.GIB", &why), "two");
    EXPECT_FALSE(platform.ReadWholeFile("", &why));
    EXPECT_EQ(platform.told, (std::vector<std::string>{"GAME.GIB=one", "GAME.GIB=two", "GAME.GIB?"}));
}

}  // namespace
}  // namespace kalmiro::test
