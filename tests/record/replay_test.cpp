// Loading a GIBO file and playing it back, as a player sees and hears it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "game/screen.h"
#include "record/gibo.h"
#include "record/record_support.h"

namespace kalmiro {
namespace {

using test::CellPicture;
using test::Row;
using test::Sounds;
using test::SoundTimes;
using test::Text;
using test::TextRow;
using test::WatchedRun;

const std::string kHelp = "Put:[Space]   Auto:[A]   Goto-Menu:[ESC]";
const std::string kAutoHelp = Row("Press any Key for Auto-Stop");
const std::string kMenuReturn = Row("Press any key to Goto Menu");

std::string Load(const std::string& file) { return "keys 3\nline \"" + file + "\"\n"; }
std::string Spaces(int count) {
    std::string keys = "keys";
    for (int i = 0; i < count; ++i) keys += " SPACE";
    return keys + "\n";
}


// A stone as the replay draws it, with the cursor on it or not.
Image Stone(const Game& game, Side side, bool cursor) {
    Image picture = StoneImage(game, side);
    if (cursor)
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] ^= game.CursorImage.pixels[i];
    return picture;
}
// A cell of the untouched board.
Image EmptyCell(int point) {
    HeadlessPlatform fresh({});
    Game game;
    game.ReplayMode = 1;
    DrawGameScreen(game, fresh);
    return CellPicture(fresh.screen(), CellOrigin(point));
}
Image CellOf(const HeadlessPlatform& platform, int point) { return CellPicture(platform.screen(), CellOrigin(point)); }

class Replay : public test::RecordFolder {
protected:
    void SetUp() override {
        RecordFolder::SetUp();
        for (const char* file : {"even_capture.gib", "handicap_count.gib"}) Copy(file);
    }
};

TEST_F(Replay, EvenGameShowsTheFirstMoveAtOnceAndOneMoreEachKey) {
    auto start = test::Play(Load("even_capture.gib"));
    const Game& game = start->game;
    EXPECT_EQ(SceneName(game.Scene), "LoadAndReplay");
    EXPECT_EQ(Sounds(start->platform), (std::vector<std::string>{"beep", "tone 800 1"}));
    EXPECT_EQ(TextRow(start->platform.screen(), 1), kHelp);
    EXPECT_EQ(Text(start->platform.screen(), 3, 3, 4), "=KIM");
    EXPECT_EQ(Text(start->platform.screen(), 3, 35, 4), "=LEE");
    EXPECT_EQ(CellOf(start->platform, 20), Stone(game, kBlack, true));

    // Space shows the next move at once, any other key after a pause.
    auto two = test::Play(Load("even_capture.gib") + "keys SPACE x\n");
    EXPECT_EQ(CellOf(two->platform, 20), Stone(two->game, kBlack, false));
    EXPECT_EQ(CellOf(two->platform, 1), Stone(two->game, kWhite, false));
    EXPECT_EQ(CellOf(two->platform, 21), Stone(two->game, kBlack, true));
    const auto tones = SoundTimes(two->platform, "tone 800 1");
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_LT(tones[1] - tones[0], 0.1);
    EXPECT_GE(tones[2] - tones[1], 0.15);
}

TEST_F(Replay, HandicapStonesAppearSilentlyWithTheCursorOnTheLast) {
    auto start = test::Play(Load("handicap_count.gib"));
    EXPECT_EQ(Sounds(start->platform), std::vector<std::string>{"beep"});
    EXPECT_EQ(CellOf(start->platform, 61), Stone(start->game, kBlack, false));
    EXPECT_EQ(CellOf(start->platform, 301), Stone(start->game, kBlack, true));

    auto first = test::Play(Load("handicap_count.gib") + "keys SPACE\n");
    EXPECT_EQ(CellOf(first->platform, 301), Stone(first->game, kBlack, false));
    EXPECT_EQ(CellOf(first->platform, 2), Stone(first->game, kWhite, true));
}

TEST_F(Replay, CapturedStonesComeOffOneByOneAndAreCounted) {
    struct Case {
        const char* file;
        int keys;
        std::vector<int> taken;
        int countColumn;  // of the capture count of the colour taken
        int mover;        // the capturing stone, which keeps the cursor
        Side moverSide;
    };
    const Case cases[] = {
        {"even_capture.gib", 6, {1, 2, 3}, 4, 4, kBlack},  // white stones taken by Black
        {"handicap_count.gib", 3, {1}, 36, 20, kWhite},    // a black stone taken by White
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WatchedRun run(Load(c.file) + Spaces(c.keys));
        std::vector<std::string> countsAtPauses;
        run.platform.onPause = [&](const Screen& screen) {
            countsAtPauses.push_back(Text(screen, 7, c.countColumn, 3));
        };
        run.From(Procedure::MainMenu);

        // Each stone after its own pause, with the low tone; the count rises one by one.
        std::vector<std::string> counts;
        for (std::size_t i = 0; i < c.taken.size(); ++i) counts.push_back("  " + std::to_string(i));
        EXPECT_EQ(countsAtPauses, counts);
        EXPECT_EQ(Text(run.platform.screen(), 7, c.countColumn, 3),
                  "  " + std::to_string(c.taken.size()));
        const auto removals = SoundTimes(run.platform, "tone 80 1");
        ASSERT_EQ(removals.size(), c.taken.size());
        for (std::size_t i = 1; i < removals.size(); ++i) EXPECT_GE(removals[i] - removals[i - 1], 0.15);
        for (int p : c.taken) EXPECT_EQ(CellOf(run.platform, p), EmptyCell(p)) << "point " << p;
        EXPECT_EQ(CellOf(run.platform, c.mover), Stone(run.game, c.moverSide, true));
    }
}

TEST_F(Replay, AutomaticModeRunsToTheEnd) {
    WatchedRun run(Load("even_capture.gib") + "keys A\nwait 30\n");
    std::vector<std::string> rowOne;
    run.platform.onPause = [&](const Screen& screen) { rowOne.push_back(TextRow(screen, 1)); };
    run.From(Procedure::MainMenu);

    EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
    ASSERT_FALSE(rowOne.empty());
    EXPECT_EQ(rowOne.front(), kAutoHelp);
    const auto tones = SoundTimes(run.platform, "tone 800 1");
    ASSERT_EQ(tones.size(), 8u);  // every placement of the record
    for (std::size_t i = 1; i < tones.size(); ++i) EXPECT_GE(tones[i] - tones[i - 1], 0.15);
    EXPECT_EQ(CellOf(run.platform, 181), Stone(run.game, kWhite, true));
}

TEST_F(Replay, AnyKeyStopsAutomaticModeAndOnlyASecondEscLeaves) {
    struct Case {
        const char* keys;
        const char* scene;
    };
    for (const Case c : {Case{"x", "LoadAndReplay"}, Case{"ESC", "LoadAndReplay"}, Case{"ESC ESC", "MainMenu"}}) {
        SCOPED_TRACE(c.keys);
        auto session = test::Play(Load("even_capture.gib") + "keys A\nwait 0.3\nkeys " + c.keys + "\n");
        EXPECT_EQ(SceneName(session->game.Scene), c.scene);
        if (std::string(c.scene) == "MainMenu") continue;
        EXPECT_EQ(session->game.AutoReplay, 0);
        EXPECT_EQ(TextRow(session->platform.screen(), 1), kHelp);
        EXPECT_GT(session->game.ReplayIndex, 3);  // automatic mode went on by itself
        EXPECT_LT(session->game.ReplayIndex, 11);  // but not to the end
        EXPECT_EQ(Sounds(session->platform).back(), "beep");
    }
}

TEST_F(Replay, EscLeavesForTheMenuAtOnce) {
    auto session = test::Play(Load("even_capture.gib") + "keys SPACE ESC\n");
    EXPECT_EQ(SceneName(session->game.Scene), "MainMenu");
    EXPECT_EQ(Text(session->platform.screen(), 2, 4, 33), "****** Wellcome to KALMIRO ******");
    EXPECT_EQ(SoundTimes(session->platform, "tone 800 1").size(), 2u);
}

TEST_F(Replay, TheResultIsShownAsTheGameEnded) {
    struct Case {
        const char* code;
        const char* message;
        std::array<float, 2> totals;
        std::array<int, 2> houses;
        int bannerColumn;
        const char* captured[2];  // row 7: white stones taken by Black, black stones taken by White
        const char* figures[4];   // the counting's: Black's and White's houses, their totals
    };
    const Case cases[] = {
        {"BB", "BLACK's Bool-Gye Seung !!!....          ", {7, 9.5f}, {3, 2}, 1, {"  0", "  0"}, {"  3", "  2", "  7", "  9.5"}},
        {"WB", "WHITE's Bool-Gye Seung !!!....          ", {0, 0}, {0, 0}, 33, {"  0", "  0"}, {"  0", "  0", "  0", "  0.0"}},
        {"BT", "BLACK's Time-Over Pae !!!....           ", {0, 0}, {0, 0}, 33, {"  0", "  0"}, {"  0", "  0", "  0", "  0.0"}},
        {"WT", "WHITE's Time-Over Pae !!!....           ", {0, 0}, {0, 0}, 1, {"  0", "  0"}, {"  0", "  0", "  0", "  0.0"}},
        {"BC", "BLACK's  4.5 Jib SEUNG !!!....", {20, 15.5f}, {12, 7}, 1, {"  8", "  3"}, {" 12", "  7", " 20", " 15.5"}},
        {"WC", "WHITE's  9.5 JIB SEUNG !!!....", {2, 11.5f}, {2, 4}, 33, {"  0", "  2"}, {"  2", "  4", "  2", " 11.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Gibo gibo{1, {"KIM", "LEE"}, c.totals, c.houses, c.code, c.message, {181.1f, 99.9f}};
        gibo.Entries.resize(500, 0.0f);
        test::WriteFile("result.gib", WriteGibo(gibo));
        WatchedRun run(Load("result.gib"));
        Screen banner;  // as it stands in the banner's last pause
        run.platform.onPause = [&](const Screen& screen) { banner = screen; };
        run.From(Procedure::MainMenu);

        EXPECT_EQ(TextRow(banner, 1), Row(c.message));
        const int other = c.bannerColumn == 1 ? 33 : 1;
        EXPECT_EQ(Text(banner, 5, c.bannerColumn, 8), "WINNER!!");
        EXPECT_EQ(Text(banner, 5, other, 8), "        ");

        // Then straight to the menu prompt: no save question.
        const Screen& screen = run.platform.screen();
        EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
        EXPECT_EQ(TextRow(screen, 1), kMenuReturn);
        EXPECT_EQ(Text(screen, 7, 4, 3), c.captured[0]);
        EXPECT_EQ(Text(screen, 7, 36, 3), c.captured[1]);
        const bool counted = c.code[1] == 'C';
        const auto figure = [&](int row, int first, int last, std::string text) {
            EXPECT_EQ(Text(screen, row, first, last - first + 1), counted ? text : std::string(text.size(), ' '))
                << "row " << row << " column " << first;
        };
        figure(8, 1, 6, std::string("BL:") + c.figures[0]);
        figure(8, 33, 38, std::string("WH:") + c.figures[1]);
        figure(9, 38, 40, "5.5");
        figure(10, 4, 6, c.figures[2]);
        figure(11, 36, 40, c.figures[3]);
        EXPECT_EQ(screen.Pixel(25, 68), counted ? 3 : 0);  // the sum lines
        EXPECT_EQ(screen.Pixel(300, 76), counted ? 3 : 0);
    }
}

TEST_F(Replay, AFileWrittenByHandIsReplayedAsWritten) {
    struct Case {
        std::string header;
        const char* names[2];  // in the panels
        const char* message;   // on row 1 in the banner
        int bannerColumn;
    };
    const Case cases[] = {
        {"1, KIM, LEE, 0, 0, 0, 0, WB, WHITE's Bool-Gye Seung !!!....", {"= KIM", "= LEE"},
         "WHITE's Bool-Gye Seung !!!....", 33},
        {" 1 x,KIMCHI,LEE, 0 , 0 , 0 , 0 ,  BB,   BLACK's Bool-Gye Seung !!!....          and more",
         {"=KIMCH", "=LEE  "}, "BLACK's Bool-Gye Seung !!!....          ", 1},
        // Saved by an editor that puts UTF-8's byte-order mark in front.
        {"\xEF\xBB\xBF 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,WB,WHITE's Bool-Gye Seung !!!....", {"=KIM", "=LEE"},
         "WHITE's Bool-Gye Seung !!!....", 33},
    };
    const std::string moves = test::DataFile("even_capture.gib").substr(test::DataFile("even_capture.gib").find('\n'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        test::WriteFile("hand.gib", c.header + "\r" + moves);
        WatchedRun run(Load("hand.gib") + Spaces(7));
        Screen banner;  // as it stands in the banner's last pause
        run.platform.onPause = [&](const Screen& screen) { banner = screen; };
        run.From(Procedure::MainMenu);

        // Every move and capture of the record, then its result.
        EXPECT_EQ(SceneName(run.game.Scene), "MenuReturn");
        EXPECT_EQ(test::Count(run.platform, "tone 800 1"), 8);
        EXPECT_EQ(test::Count(run.platform, "tone 80 1"), 3);
        EXPECT_EQ(Text(run.platform.screen(), 3, 3, 6), std::string(c.names[0]).append(6 - strlen(c.names[0]), ' '));
        EXPECT_EQ(Text(run.platform.screen(), 3, 35, 6), std::string(c.names[1]).append(6 - strlen(c.names[1]), ' '));
        EXPECT_EQ(TextRow(banner, 1), Row(c.message));
        EXPECT_EQ(Text(banner, 5, c.bannerColumn, 8), "WINNER!!");
    }
}

TEST_F(Replay, ARecordWithoutAResultNamesNoWinner) {
    // As a game imported from elsewhere may come: no result code, a message of its own.
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "", "Imported: no result", {181.1f, 99.9f}};
    gibo.Entries.resize(500, 0.0f);
    test::WriteFile("open.gib", WriteGibo(gibo));
    auto session = test::Play(Load("open.gib"));
    const Screen& screen = session->platform.screen();
    EXPECT_EQ(SceneName(session->game.Scene), "MenuReturn");
    EXPECT_EQ(TextRow(screen, 1), kMenuReturn);
    EXPECT_EQ(Text(screen, 5, 1, 8), "        ");
    EXPECT_EQ(Text(screen, 5, 33, 8), "        ");
    EXPECT_TRUE(SoundTimes(session->platform, "tone 800 1").size() == 1u);
    int bannerTones = 0;
    for (const auto& sound : Sounds(session->platform)) bannerTones += sound != "tone 800 1" && sound != "beep";
    EXPECT_EQ(bannerTones, 0);
}

TEST_F(Replay, ARecordWithoutEndMarkerIsReplayedToItsLastEntry) {
    // 520 entries, longer than the file's usual 500 lines, none of them the end marker: a stone
    // on every point, then Black's last one taking 159 white stones.
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {}};
    gibo.Entries = test::FullBoardThenCaptures(520);
    test::WriteFile("long.gib", WriteGibo(gibo));
    auto session = test::Play(Load("long.gib") + Spaces(360));
    EXPECT_EQ(SceneName(session->game.Scene), "MenuReturn");
    EXPECT_EQ(SoundTimes(session->platform, "tone 800 1").size(), 361u);
    EXPECT_EQ(test::Count(session->platform, "tone 80"), 159);
    EXPECT_EQ(session->game.Captured[kWhite], 159);
    EXPECT_EQ(CellOf(session->platform, kPoints), Stone(session->game, kBlack, true));  // the last stone
}

TEST_F(Replay, AFileThatCannotBeReplayedIsSaidAndLeadsBackToTheMenu) {
    std::filesystem::create_directory("adir");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    // Should a load ever wait for a writer again, one comes now and then and goes: the test
    // then fails on the message instead of hanging the suite.
    const std::jthread writer([](std::stop_token stop) {
        for (int tick = 1; !stop.stop_requested(); ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (tick % 500 == 0)
                if (const int fd = ::open("pipe", O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
        }
    });
    std::string offBoard = test::DataFile("even_capture.gib");
    offBoard.replace(offBoard.find(" 1.2 "), 5, " 0.2 ");
    test::WriteFile("offboard.gib", offBoard);
    std::string badRemoval = test::DataFile("even_capture.gib");
    badRemoval.replace(badRemoval.find(" 1 \r\n"), 3, " 5 ");  // Black's move takes an empty point
    test::WriteFile("badremoval.gib", badRemoval);
    test::WriteFile("tygem.gib", "\\HS\r\n\\[GAMEBLACKNAME=Kim\\]\r\n\\HE\r\n\\GS\r\nSTO 0 1 1 15 3\r\n\\GE\r\n");
    test::WriteFile("game.sgf", "(;GM[1]FF[4]SZ[19];B[pd])\n");
    struct Case {
        const char* file;
        const char* message;
    };
    // A pipe or a device would keep a reader waiting for a writer, or for ever.
    const Case cases[] = {
        {"nofile.gib", "Can't Load: no such file"},
        {"adir", "Can't Load: it is a folder"},
        {"pipe", "Can't Load: it is a pipe"},
        {"/dev/zero", "Can't Load: it is a device"},
        {"offboard.gib", "Can't Load: bad point on line 3"},
        {"badremoval.gib", "Can't Load: bad removal on line 9"},
        {"tygem.gib", "Can't Load: a Tygem record; import first"},
        {"game.sgf", "Can't Load: an SGF record; import first"},
    };
    const auto menu = test::Play("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // However long the player waits, the reason stays on the message row.
        WatchedRun run(Load(c.file) + "wait 60\n");
        run.From(Procedure::MainMenu);
        EXPECT_EQ(run.platform.rowOneAtBeeps, std::vector<std::string>{Row(c.message)});
        EXPECT_EQ(SceneName(run.game.Scene), "FileFailure");
        EXPECT_EQ(TextRow(run.platform.screen(), 1), Row(c.message));
        EXPECT_EQ(run.platform.screen().Pixel(160, 105), 0) << "no board is drawn";

        // The next key goes back to the menu, drawn as it was.
        WatchedRun back(Load(c.file) + "wait 60\nkeys x\n");
        back.From(Procedure::MainMenu);
        EXPECT_EQ(SceneName(back.game.Scene), "MainMenu");
        EXPECT_TRUE(test::SamePicture(back.platform.screen(), menu->platform.screen()));
    }
}

TEST_F(Replay, TheLargestFileALoadTakesIsReadWholeAndReplayed) {
    // Short lines up to 4 MiB, the most a load reads: one move, the end marker, then old values.
    // The move is shown at once and the result follows it.
    std::string text = WriteGibo({1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ",
                                  {181.1f, 99.9f}});
    while (text.size() + 3 <= (4u << 20)) text += "7\r\n";
    test::WriteFile("large.gib", text);
    auto session = test::Play(Load("large.gib"));
    EXPECT_EQ(SceneName(session->game.Scene), "MenuReturn");
    EXPECT_EQ(session->game.MoveRecord.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(session->game.MoveRecord.back(), 7.0f);
    EXPECT_EQ(CellOf(session->platform, 181), Stone(session->game, kBlack, true));
}

// A record of `cycles` captures of each colour, every one of them a stone the replay has shown:
// a black stone taken by White, then a white one taken by Black.
std::string ManyCaptures(int cycles) {
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {}};
    gibo.Entries = test::Recaptures(cycles);
    gibo.Entries.push_back(kEndMarker);
    gibo.Entries.resize(std::max<std::size_t>(gibo.Entries.size(), kRecordLines), 0.0f);
    return WriteGibo(gibo);
}

TEST_F(Replay, ThePanelsShowEveryCountWithinTheirThreeColumns) {
    struct Case {
        int cycles;
        const char* shown;  // each panel's count after its ":"
    };
    for (const Case c : {Case{999, ":999"}, Case{1000, ":999"}, Case{1500, ":999"}}) {
        SCOPED_TRACE(c.cycles);
        test::WriteFile("many.gib", ManyCaptures(c.cycles));
        auto session = test::Play(Load("many.gib") + "keys A\nwait 20000\n");
        const Screen& screen = session->platform.screen();
        ASSERT_EQ(SceneName(session->game.Scene), "MenuReturn");
        EXPECT_EQ(session->game.Captured, (ByStoneColour<int>{c.cycles, c.cycles}));  // counted whole
        EXPECT_EQ(Text(screen, 7, 3, 6), std::string(c.shown) + "  ");
        EXPECT_EQ(Text(screen, 7, 35, 6), std::string(c.shown) + "  ");
    }
}

// As an editor can write it: one stone, then the same point taken off two hundred thousand
// times. Played back it would take hours, the close button waiting all the while.
TEST_F(Replay, ARecordTakingStonesThatAreNotThereIsRefusedAndTheCloseButtonAnsweredAtOnce) {
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {181.1f}};
    gibo.Entries.resize(200001, 5.0f);
    gibo.Entries.push_back(kEndMarker);
    test::WriteFile("endless.gib", WriteGibo(gibo));
    auto session = test::Play(Load("endless.gib") + "close\nkeys x\n");
    EXPECT_EQ(SceneName(session->game.Scene), "FileFailure");
    EXPECT_EQ(TextRow(session->platform.screen(), 1), Row("Can't Load: bad removal on line 3"));
    EXPECT_EQ(test::Count(session->platform, "tone 80"), 0);
    EXPECT_FALSE(session->platform.ScriptUsedUp()) << "the close ended the program before the key after it";
    EXPECT_LT(session->platform.Now(), 60.0) << "virtual seconds";
}

// The window takes in its close button while the game pauses; the pause answers it, as a poll
// does. White on every point but the last, and Black's stone there takes all 360: the close
// comes at the pause before the first of them goes.
TEST_F(Replay, TheCloseButtonIsAnsweredAtThePauseOfARemoval) {
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {}};
    for (int p = 1; p < kPoints; ++p) gibo.Entries.push_back(p + 0.2f);
    gibo.Entries.push_back(kPoints + 0.1f);
    for (int p = 1; p < kPoints; ++p) gibo.Entries.push_back(static_cast<float>(p));
    gibo.Entries.push_back(kEndMarker);
    test::WriteFile("board.gib", WriteGibo(gibo));

    struct Case {
        const char* what;
        std::string script;
        // Where the run stops, the stones taken off by then, and row 1 ("" as at the close).
        const char* scene;
        int removed;
        std::string rowOne;
    };
    // Black's stone at 2 and then at 20 take White's stone in the corner.
    const std::string capture = test::EvenGame() + test::MovesScript({2, 1, 20});
    const Case cases[] = {
        {"a replay ends at once", Load("board.gib") + Spaces(kPoints) + "keys x\n", "LoadAndReplay", 0, kHelp},
        {"a game asks first, and Y ends it", capture + "keys Y\nkeys x\n", "QuitQuestion", 0,
         Row("Quit and lose this game? (Y/N)")},
        {"a game asks first, and N lets the stone go", capture + "keys N\nkeys x\n", "WhiteTurn", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedRun run(c.script);
        bool closed = false;
        std::string rowOneAtClose;
        run.platform.onPause = [&](const Screen& screen) {
            const bool removing = SceneName(run.game.Scene) == "LoadAndReplay" || run.game.Captured[kWhite] == 1;
            if (!removing || closed) return;
            closed = true;
            rowOneAtClose = TextRow(screen, 1);
            run.platform.AskQuit();
        };
        run.From(Procedure::MainMenu);
        ASSERT_TRUE(closed);
        EXPECT_EQ(SceneName(run.game.Scene), c.scene);
        EXPECT_EQ(test::Count(run.platform, "tone 80 1"), c.removed);
        EXPECT_EQ(TextRow(run.platform.screen(), 1), c.rowOne.empty() ? rowOneAtClose : c.rowOne);
        EXPECT_EQ(run.platform.ScriptUsedUp(), c.removed == 1) << "the run ended at the close";
    }
}

}  // namespace
}  // namespace kalmiro
