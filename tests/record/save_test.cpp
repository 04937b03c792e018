// Saving a finished game: the save question, the file as written, and what happens when the
// file cannot be written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "record/gibo.h"
#include "record/record_support.h"

namespace kalmiro {
namespace {

using test::DataFile;
using test::ReadFile;
using test::Row;
using test::WatchedRun;

const std::string kQuestion = "Do you Want to Save this GIBO ? (Y/N)   ";
const std::string kMenuReturn = "Press any key to Goto Menu              ";

// A finished game as play leaves it: the header values and the record up to MoveCount.
struct Finished {
    const char* file;  // the hand-written fixture it must save as
    int mode;
    std::array<std::string, 2> names;
    std::array<float, 2> totals;
    std::array<int, 2> houses;
    const char* code;
    const char* message;
    std::vector<float> record;
};
const Finished kGames[] = {
    {"even_capture.gib", 1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "BB", "BLACK's Bool-Gye Seung !!!....          ",
     {20.1f, 1.2f, 21.1f, 2.2f, 22.1f, 3.2f, 4.1f, 1, 2, 3, 181.2f, 99.9f}},
    {"handicap_count.gib", 2, {"PARK", "CHOI"}, {2, 11.5f}, {2, 4}, "WC", "WHITE's  9.5 JIB SEUNG !!!....",
     {61.1f, 301.1f, 2.2f, 1.1f, 20.2f, 1, 100.1f, 99.9f, 100}},
    {"no_moves.gib", 1, {"", ""}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {99.9f}},
};

void Finish(Game& game, const Finished& finished) {
    game.GameMode = finished.mode;
    game.Name = finished.names;
    game.Total = finished.totals;
    game.Houses = finished.houses;
    game.ResultCode = finished.code;
    game.ResultMessage = finished.message;
    for (float entry : finished.record) AppendEntry(game, entry);
}

class Saving : public test::RecordFolder {};

TEST_F(Saving, WritesTheFileByteForByteAndGoesBackToTheMenu) {
    for (const Finished& finished : kGames) {
        SCOPED_TRACE(finished.file);
        // A lower-case answer and other keys are ignored; only "Y" saves.
        WatchedRun run("keys y n ENTER Y\nline \"game.gib\"\nkeys x\n");
        Finish(run.game, finished);
        run.From(Procedure::SavePrompt);
        EXPECT_EQ(ReadFile("game.gib"), DataFile(finished.file));
        EXPECT_EQ(SceneName(run.game.Scene), "MainMenu");
    }
}

TEST_F(Saving, ReplacesAnExistingFile) {
    test::WriteFile("game.gib", std::string(5000, 'x'));
    WatchedRun run("keys Y\nline \"game.gib\"\n");
    Finish(run.game, kGames[2]);
    run.From(Procedure::SavePrompt);
    EXPECT_EQ(ReadFile("game.gib"), DataFile("no_moves.gib"));
    EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
    EXPECT_EQ(test::TextRow(run.platform.screen(), 1), kMenuReturn);
}

// What a player set up around the file saved over stays as it was.
TEST_F(Saving, KeepsTheFilesModeAndWritesThroughALink) {
    namespace fs = std::filesystem;
    using fs::perms;
    fs::create_directory("games");
    const perms userOnly = perms::owner_read | perms::owner_write;
    const perms groupReads = userOnly | perms::group_read;
    struct Case {
        const char* what;
        const char* name;    // typed at the prompt
        const char* target;  // the file that must hold the game
        bool exists;
        perms before;    // of an existing target
        mode_t umask;    // for a new one
        perms after;
    };
    const Case cases[] = {
        {"a private file", "game.gib", "game.gib", true, userOnly, 022, userOnly},
        {"a file the group may read", "game.gib", "game.gib", true, groupReads, 077, groupReads},
        {"a new file under the umask", "game.gib", "game.gib", false, {}, 027, groupReads},
        {"a link to a file in a folder", "link.gib", "games/real.gib", true, userOnly, 022, userOnly},
        {"a link to a file not yet there", "link.gib", "games/real.gib", false, {}, 022,
         groupReads | perms::others_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool link = std::string(c.name) != c.target;
        if (link) fs::create_symlink("games/real.gib", c.name);
        if (c.exists) {
            test::WriteFile(c.target, "an older game");
            fs::permissions(c.target, c.before);
        }
        const mode_t previous = ::umask(c.umask);
        WatchedRun run("keys Y\nline \"" + std::string(c.name) + "\"\n");
        Finish(run.game, kGames[2]);
        run.From(Procedure::SavePrompt);
        ::umask(previous);

        EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
        EXPECT_EQ(ReadFile(c.target), DataFile("no_moves.gib"));
        EXPECT_EQ(fs::status(c.target).permissions(), c.after);
        if (link) {
            EXPECT_EQ(fs::read_symlink(c.name), "games/real.gib");
        }
        // The temporary file was made beside the target and renamed: nothing else is left.
        EXPECT_EQ(std::distance(fs::directory_iterator("games"), fs::directory_iterator()), link ? 1 : 0);
        for (const char* file : {c.name, c.target}) fs::remove(file);
    }
}

TEST_F(Saving, NoAnswerGoesToTheMenuWithoutAFile) {
    WatchedRun run("keys N\n");
    Finish(run.game, kGames[0]);
    run.From(Procedure::SavePrompt);
    EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(Saving, WritesEveryEntryAsItStandsAndAllOfALongGame) {
    struct Case {
        int moveCount;
        std::size_t lines;
    };
    for (const Case c : {Case{3, 501}, Case{500, 501}, Case{503, 504}}) {
        SCOPED_TRACE(c.moveCount);
        WatchedRun run("keys Y\nline \"game.gib\"\n");
        Finish(run.game, kGames[0]);
        // Entries past MoveCount: what a take-back left behind, or an older game's.
        for (int i = 1; i <= 510; ++i) AppendEntry(run.game, static_cast<float>(i % kPoints + 1) + 0.2f);
        run.game.MoveRecord[c.moveCount] = kEndMarker;
        run.game.MoveCount = c.moveCount;
        run.From(Procedure::SavePrompt);

        const std::string text = ReadFile("game.gib");
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines);
        std::string error;
        const auto read = ReadGibo(text, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->ResultMessage, kGames[0].message);
        const std::vector<float> expected(run.game.MoveRecord.begin() + 1,
                                          run.game.MoveRecord.begin() + 1 + static_cast<long>(c.lines - 1));
        EXPECT_EQ(read->Entries, expected);
    }
}

TEST_F(Saving, AFileThatCannotBeWrittenIsSaidAndTheQuestionAskedAgain) {
    std::filesystem::create_directory("adir");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    struct Case {
        const char* name;
        const char* message;  // "" when nothing is said: the name is only asked again
    };
    const Case cases[] = {
        {"adir", "Can't Save: it is a folder"},
        {"nodir/game.gib", "Can't Save: No such file or directory"},
        {"pipe", "Can't Save: it is a pipe"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool empty = std::string(c.name).empty();
        // After a failure and a key the question comes again; an empty name is asked again at once.
        WatchedRun run(std::string("keys Y\nline \"") + c.name + "\"\n" + (empty ? "" : "keys x Y\n") +
                       "line \"good.gib\"\nkeys x\n");
        Finish(run.game, kGames[0]);
        run.From(Procedure::SavePrompt);

        // The game is not lost: it is saved under the next name.
        EXPECT_EQ(ReadFile("good.gib"), DataFile("even_capture.gib"));
        EXPECT_TRUE(std::filesystem::is_directory("adir"));
        EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
        EXPECT_FALSE(std::filesystem::exists("nodir"));
        EXPECT_EQ(SceneName(run.game.Scene), "MainMenu");
        const auto& said = run.platform.rowOneAtBeeps;
        if (empty) {
            EXPECT_EQ(said, std::vector<std::string>(2, Row("")));  // each prompt's beep, nothing else
        } else {
            EXPECT_EQ(said, (std::vector<std::string>{Row(""), Row(c.message), Row("")}));
        }
        std::filesystem::remove("good.gib");
    }
    // No temporary file is left behind by a failed save.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++files;
    EXPECT_EQ(files, 2u);
}

// Every name in a folder as it stands: a link by where it points, a file by its bits and
// contents. A file cut short, a link replaced or a file left over all show.
std::map<std::string, std::string> FolderAsItStands(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink())
            names[name] = "-> " + fs::read_symlink(entry.path()).string();
        else
            names[name] = std::to_string(static_cast<int>(fs::status(entry.path()).permissions())) + " " +
                          ReadFile(entry.path());
    }
    return names;
}

// Where an editor would not save, neither does the game: the file and every link to it stay as
// they were, the reason is said, and the game can still be saved under another name.
TEST_F(Saving, RefusesAReadOnlyFileAndLinksWithoutEnd) {
    namespace fs = std::filesystem;
    using fs::perms;
    test::WriteFile("kept.gib", "an older game");
    // Read-only by its bits, whoever saves: so this holds for the superuser too.
    fs::permissions("kept.gib", perms::owner_read | perms::group_read | perms::others_read);
    fs::create_symlink("kept.gib", "to-kept.gib");
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    // link-0 -> link-1 -> ... -> link-40 -> plain.gib: 41 links from link-0, 40 from link-1.
    test::WriteFile("plain.gib", "an older game");
    for (int i = 0; i <= 40; ++i)
        fs::create_symlink(i == 40 ? "plain.gib" : "link-" + std::to_string(i + 1), "link-" + std::to_string(i));
    const auto before = FolderAsItStands(".");

    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"kept.gib", "Can't Save: it is read-only"},
        {"to-kept.gib", "Can't Save: it is read-only"},
        {"loop-a", "Can't Save: too many levels of links"},
        {"link-0", "Can't Save: too many levels of links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedRun run(std::string("keys Y\nline \"") + c.name + "\"\nkeys x Y\nline \"good.gib\"\nkeys x\n");
        Finish(run.game, kGames[0]);
        run.From(Procedure::SavePrompt);
        EXPECT_EQ(run.platform.rowOneAtBeeps, (std::vector<std::string>{Row(""), Row(c.message), Row("")}));
        EXPECT_EQ(SceneName(run.game.Scene), "MainMenu");
        EXPECT_EQ(ReadFile("good.gib"), DataFile("even_capture.gib"));
        fs::remove("good.gib");
        // Nothing changed, and nothing was left beside the files.
        EXPECT_EQ(FolderAsItStands("."), before);
    }

    // As many links as the system itself follows are followed to the file at their end.
    WatchedRun run("keys Y\nline \"link-1\"\n");
    Finish(run.game, kGames[0]);
    run.From(Procedure::SavePrompt);
    EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
    EXPECT_EQ(ReadFile("plain.gib"), DataFile("even_capture.gib"));
    EXPECT_EQ(fs::read_symlink("link-40"), "plain.gib");
}

// A link in a shared sticky folder (as /tmp) is followed only when it is the saver's own or the
// folder owner's, as the kernel follows one: another user's link there may point anywhere the
// saver may write, and is refused. In a folder of the usual kind every link is followed.
TEST_F(Saving, RefusesAnotherUsersLinkInASharedStickyFolder) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs the superuser";
    constexpr uid_t kFolderOwner = 23456, kOtherUser = 12345;
    struct Case {
        mode_t folder;
        uid_t linkOwner;
        bool refused;
    };
    const Case cases[] = {
        {01777, 0, false}, {01777, kFolderOwner, false}, {01777, kOtherUser, true},
        {0777, 0, false},  {0777, kFolderOwner, false},  {0777, kOtherUser, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.folder) + " folder, link of " + std::to_string(c.linkOwner));
        fs::create_directory("victim");
        test::WriteFile("victim/notes.txt", "notes");
        fs::create_directory("shared");
        ASSERT_EQ(::chown("shared", kFolderOwner, kFolderOwner), 0);
        ASSERT_EQ(::chmod("shared", c.folder), 0);
        fs::create_symlink("../victim/notes.txt", "shared/game.gib");
        ASSERT_EQ(::lchown("shared/game.gib", c.linkOwner, c.linkOwner), 0);

        WatchedRun run(c.refused ? "keys Y\nline \"shared/game.gib\"\nkeys x N\nkeys x\n"
                                 : "keys Y\nline \"shared/game.gib\"\nkeys x\n");
        Finish(run.game, kGames[0]);
        run.From(Procedure::SavePrompt);
        EXPECT_EQ(SceneName(run.game.Scene), "MainMenu");
        if (c.refused) {
            EXPECT_EQ(run.platform.rowOneAtBeeps,
                      (std::vector<std::string>{Row(""), Row("Can't Save: a link of another user")}));
            EXPECT_EQ(ReadFile("victim/notes.txt"), "notes");
        } else {
            EXPECT_EQ(run.platform.rowOneAtBeeps, std::vector<std::string>{Row("")});
            EXPECT_EQ(ReadFile("victim/notes.txt"), DataFile("even_capture.gib"));
        }
        EXPECT_EQ(fs::read_symlink("shared/game.gib"), "../victim/notes.txt");
        EXPECT_EQ(std::distance(fs::directory_iterator("shared"), fs::directory_iterator()), 1);
        fs::remove_all("shared");
        fs::remove_all("victim");
    }
}

// A disk that fills while the game is written: the player is told why, the old file is whole and
// no part of the game is left beside it.
TEST_F(Saving, AFullDiskIsSaidAndTheOldFileStaysWhole) {
    test::WriteFile("game.gib", "an older game");
    std::filesystem::permissions("game.gib", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto before = FolderAsItStands(".");
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A limit on the size of a file stands in for the full disk: past it a write fails, as
        // on a full one, and this process alone is held to it.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        WatchedRun run("keys Y\nline \"game.gib\"\nkeys x N\nkeys x\n");
        Finish(run.game, kGames[0]);
        run.From(Procedure::SavePrompt);
        std::string report = SceneName(run.game.Scene);
        for (const std::string& row : run.platform.rowOneAtBeeps) report += "|" + row;
        const bool sent = ::write(said[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(said[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(report, "MainMenu|" + Row("") + "|" + Row("Can't Save: File too large"));
    EXPECT_EQ(FolderAsItStands("."), before);
}

// A save killed before its rename leaves its temporary file: the next save in that folder clears
// it, but not the file a running save is writing, nor a name only like it, nor another folder's.
TEST_F(Saving, ClearsWhatAKilledSaveLeftInItsFolder) {
    namespace fs = std::filesystem;
    pid_t gone = 0;
    ASSERT_NO_FATAL_FAILURE(test::EndedChild(&gone));
    const std::string left = ".kalmiro-save-" + std::to_string(gone) + "-0";
    const std::string writing = ".kalmiro-save-" + std::to_string(::getpid()) + "-7";
    const std::string alike = ".kalmiro-save-" + std::to_string(gone) + "-0.gib";
    fs::create_directory("games");
    for (const std::string& name : {"games/" + left, "games/" + writing, "games/" + alike, left})
        test::WriteFile(name, "half a game");
    const int running = test::HeldAsARunningSave("games/" + writing);
    ASSERT_GE(running, 0);

    WatchedRun run("keys Y\nline \"games/game.gib\"\n");
    Finish(run.game, kGames[0]);
    run.From(Procedure::SavePrompt);
    EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
    EXPECT_EQ(ReadFile("games/game.gib"), DataFile("even_capture.gib"));
    std::set<std::string> names;
    for (const auto& entry : FolderAsItStands("games")) names.insert(entry.first);
    EXPECT_EQ(names, (std::set<std::string>{writing, alike, "game.gib"}));
    EXPECT_TRUE(fs::exists(left));  // the folder of the file saved only
    ::close(running);
}

TEST_F(Saving, TheReasonStaysUntilTheNextKeyAndLeavesTheBoardAsItWas) {
    std::filesystem::create_directory("adir");
    // A game played and resigned: the board, the panels and "WINNER!!" stand under the question.
    const std::string finished = test::EvenGame() + test::MovesScript({181, 182, 200}) + "keys ESC Y\n";
    const auto asked = test::Play(finished);
    ASSERT_EQ(SceneName(asked->game.Scene), "SavePrompt");

    // However long the players wait, the reason is still on the message row.
    const auto failed = test::Play(finished + "keys Y\nline \"adir\"\nwait 60\n");
    EXPECT_EQ(SceneName(failed->game.Scene), "FileFailure");
    EXPECT_EQ(test::TextRow(failed->platform.screen(), 1), Row("Can't Save: it is a folder"));

    // The next key brings the question back over exactly the screen it was asked on.
    const auto again = test::Play(finished + "keys Y\nline \"adir\"\nwait 60\nkeys SPACE\n");
    EXPECT_EQ(SceneName(again->game.Scene), "SavePrompt");
    EXPECT_TRUE(test::SamePicture(again->platform.screen(), asked->platform.screen()));
}

}  // namespace
}  // namespace kalmiro
