// Records between the GIBO file and SGF: games played in the real game go to SGF and back
// unchanged; hand-written SGF files become the records the replay needs; what a record cannot
// carry is refused or noted.

#include "sgf/convert.h"

#include <gtest/gtest.h>

#include <functional>

#include "board/board.h"
#include "platform/utf8.h"
#include "record/entry.h"
#include "other_scripts.h"
#include "sgf_support.h"
#include "strict_sgf.h"

namespace kalmiro::sgf {
namespace {

using test::PlayedEntries;
using test::PlayedRecord;
using test::RecordBoard;
using test::Rows;

// Takes the row first and the column second, both counted from 1. SGF letters run the other way
// round, column before row, so B[ab] is column 1, row 2.
int P(int row, int column) { return PointAt(row, column); }

// Drops the places and keeps the wording, so that a whole list of notes can be compared with plain
// strings or printed when an expectation fails.
std::vector<std::string> Texts(const std::vector<Note>& notes) {
    std::vector<std::string> texts;
    for (const Note& note : notes) texts.push_back(note.text);
    return texts;
}

// Some note says `part`.
bool Said(const std::vector<Note>& notes, const std::string& part) {
    // A substring is enough, so an expected text may leave out the tail of a long note. A test
    // that must also rule out extra notes has to compare the number of notes as well.
    for (const Note& note : notes)
        if (note.text.find(part) != std::string::npos) return true;
    return false;
}

// Both colours capture; Black takes a ko and White, after a move elsewhere, takes it back;
// Black takes two single stones in one move, then a row of three at the edge.
const std::vector<int> kCapturesAndKo = {
    P(1, 2),  P(1, 3),   P(2, 1),  P(3, 3),  P(3, 2),  P(2, 4),  P(10, 10), P(2, 2),   // the ko shape
    P(2, 3),  P(16, 16), P(4, 16), P(2, 2),                                            // take, retake
    P(1, 17), P(1, 18),  P(2, 18), P(2, 19), P(3, 19), P(10, 4), P(1, 19),             // two groups
    P(19, 1), P(18, 1),  P(19, 2), P(18, 2), P(19, 3), P(18, 3), P(10, 6),  P(19, 4),  // three stones
    P(10, 7)};
// White moves first; Black takes a white stone in two corners.
const std::vector<int> kHandicapMoves = {P(1, 1), P(1, 2), P(19, 19), P(2, 1), P(10, 1), P(19, 18), P(5, 5), P(18, 19)};

// A game as the recorder would have left it, before any result is put on it. The result is added
// later by Ended, so one set of moves serves for all the endings.
struct Played {
    const char* what;
    Gibo record;
    int removals;  // in the record, so the game is known to hold what it is meant to
};

// Built once, on the first call, and then shared by reference between tests, so callers must not
// depend on changing it; Ended works on a copy. The 7 removals of the first game are 1 for the ko,
// 1 for its retake, 2 single stones and 3 at the edge. The second game has no moves but a name
// with a bracket and backslashes, which SGF has to escape.
const std::vector<Played>& PlayedGames() {
    static const std::vector<Played> games = [] {
        std::vector<Played> played;
        played.push_back({"captures and a ko", PlayedRecord(test::EvenGame("KIM", "LEE"), kCapturesAndKo, kBlack), 7});
        played.push_back({"no move at all", PlayedRecord(test::EvenGame("", "a]b\\\\"), {}, kBlack), 0});
        // The labels are picked from literals because Played::what is a bare pointer; text built
        // here would be gone when the loop moves on. White's corner stones at 1,1 and 19,19 are
        // captured whatever the number of handicap stones, hence 2 removals in all three games.
        for (int stones : {2, 6, 9})
            played.push_back({stones == 2   ? "handicap 2"
                              : stones == 6 ? "handicap 6"
                                            : "handicap 9",
                              PlayedRecord(test::HandicapGame(stones), kHandicapMoves, kWhite), 2});
        return played;
    }();
    return games;
}

// Counts stones taken off the board, not capturing moves: a move that takes three stones adds
// three.
int Removals(const Gibo& gibo) {
    int count = 0;
    // The fraction carries the colour of a placed stone (.1 black, .2 white), so a whole number is
    // a removal. For example 1.2 puts White on point 1 and a later 1 takes it off. The end marker
    // 99.9 has a fraction and is not counted.
    for (float entry : PlayedEntries(gibo)) count += entry == std::floor(entry);
    return count;
}

// The header of each way a game ends, as the game writes it.
struct Ending {
    // The first letter does not always name the winner. In BB, WB, BC and WC it does, but in BT
    // and WT it names the side that ran out of time, so BT pairs with W+T.
    const char* code;
    std::array<float, 2> totals;
    std::array<int, 2> houses;
    const char* message;
    const char* re;
};
// The messages are compared character for character, so double spaces, trailing blanks and the
// differing "Jib" and "JIB" all count. The four endings without a count are padded to 40
// characters. The totals of a count are houses, prisoners and, for White, 5.5 komi: 40 + 2 + 5.5 =
// 47.5 against 45 + 3 = 48 gives B+0.5.
const Ending kEndings[] = {
    {"BB", {0, 0}, {0, 0}, "BLACK's Bool-Gye Seung !!!....          ", "B+R"},
    {"WB", {0, 0}, {0, 0}, "WHITE's Bool-Gye Seung !!!....          ", "W+R"},
    {"BT", {0, 0}, {0, 0}, "BLACK's Time-Over Pae !!!....           ", "W+T"},
    {"WT", {0, 0}, {0, 0}, "WHITE's Time-Over Pae !!!....           ", "B+T"},
    {"BC", {48, 47.5f}, {45, 40}, "BLACK's  0.5 Jib SEUNG !!!....", "B+0.5"},
    {"WC", {33, 49.5f}, {30, 41}, "WHITE's  16.5 JIB SEUNG !!!....", "W+16.5"},
};

// Takes the record by value, so the shared played game stays as it was and can be given the next
// ending. Only the four result fields change; names, mode and entries pass through.
Gibo Ended(Gibo gibo, const Ending& ending) {
    gibo.ResultCode = ending.code;
    gibo.Total = ending.totals;
    gibo.Houses = ending.houses;
    gibo.ResultMessage = ending.message;
    return gibo;
}

// Runs each played game with each of the six endings, out to SGF and back. The same list of notes
// goes through both conversions and must still be empty at the end, so a remark from either
// direction fails the test.
TEST(GiboToSgfAndBack, KeepsEveryEntryOfPlayedGamesAndEveryResult) {
    for (const Played& played : PlayedGames()) {
        SCOPED_TRACE(played.what);
        // Stops here if the game does not hold the captures it was built for; without them the
        // comparison of entries below would prove little about removals.
        ASSERT_EQ(Removals(played.record), played.removals);
        for (const Ending& ending : kEndings) {
            SCOPED_TRACE(ending.code);
            const Gibo gibo = Ended(played.record, ending);
            std::vector<Note> notes;
            const std::string sgf = GiboToSgf(gibo, &notes);
            EXPECT_EQ(test::StrictSgfComplaint(sgf), "") << sgf;
            EXPECT_NE(sgf.find(std::string("RE[") + ending.re + "]"), std::string::npos) << sgf;
            const Gibo back = SgfToGibo(sgf, &notes);
            EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(Texts(notes));

            EXPECT_EQ(PlayedEntries(back), PlayedEntries(gibo));
            EXPECT_EQ(back.GameMode, gibo.GameMode);
            EXPECT_EQ(back.Name, gibo.Name);
            EXPECT_EQ(back.ResultCode, gibo.ResultCode);
            // The import fills a short game up to the 500 entries of the file, whatever the number
            // of moves.
            EXPECT_EQ(back.Entries.size(), 500u);
            // A count comes back as its margin: the houses are not in the SGF.
            EXPECT_EQ(back.Total[kBlack] - back.Total[kWhite], gibo.Total[kBlack] - gibo.Total[kWhite]);
            // The message has to be rebuilt from RE alone, down to its blanks. For WC the margin
            // is 49.5 - 33 = 16.5, and the same margin comes back from the SGF.
            EXPECT_EQ(back.ResultMessage, gibo.ResultMessage);
            std::string why;
            // The imported record must also survive being written as a GIBO file and read again,
            // not just compare well in memory.
            EXPECT_TRUE(ReadGibo(WriteGibo(back), &why).has_value()) << why;
        }
    }
}

TEST(GiboToSgf, WritesTheRootTheHandicapAndTheMovesAsAGoProgramReadsThem) {
    // GameMode 2 marks a handicap game: the black stones before the first white move, 61.1 and
    // 301.1, become AB[dd][pp] and HA[2]. The rest are moves, so 1.2 is W[aa] and 289.2 is W[dp].
    // The removal 1 is not written, since a Go program takes aa off by itself when Black plays ab.
    // The 5.2 after the marker 99.9 must not appear.
    Gibo gibo;
    gibo.GameMode = 2;
    // Both names hold a character that SGF text needs escaped: the closing bracket would end the
    // value and the backslash is the escape sign itself.
    gibo.Name = {"a]b", "c\\d"};
    gibo.Total = {33, 49.5f};
    gibo.Houses = {30, 41};
    gibo.ResultCode = "WC";
    gibo.ResultMessage = "WHITE's  16.5 JIB SEUNG !!!....";
    // Two handicap stones; White at the top left is taken by Black's second move.
    gibo.Entries = {61.1f, 301.1f, 1.2f, 2.1f, 289.2f, 20.1f, 1, 99.9f, 5.2f, 0};
    std::vector<Note> notes;
    // The prisoners are not a field of the record but the remainder of the total: 33 - 30 = 3 for
    // Black, and 49.5 - 41 - 5.5 = 3 for White.
    EXPECT_EQ(GiboToSgf(gibo, &notes), "(;GM[1]FF[4]CA[UTF-8]SZ[19]KM[5.5]AP[KALMIRO:" KALMIRO_VERSION
                                       "]\n"
                                       "PB[a\\]b]PW[c\\\\d]RE[W+16.5]HA[2]AB[dd][pp]\n"
                                       "C[WHITE's  16.5 JIB SEUNG !!!....\n"
                                       "Black: 30 houses + 3 prisoners = 33\n"
                                       "White: 41 houses + 3 prisoners + 5.5 komi = 49.5]\n"
                                       ";W[aa];B[ba];W[dp];B[ab])\n");
    EXPECT_TRUE(notes.empty());

    // Ten moves a line, and nothing of the record after its end marker.
    gibo = Gibo{};
    // Gives the points 2, 4, ... 24 with Black on the odd turns, twelve moves in all. The tenth,
    // 20.2, is W[ab] and closes the first line; 22.1 and 24.2 open the second as B[cb] and W[eb].
    for (int p = 1; p <= 12; ++p) gibo.Entries.push_back(static_cast<float>(p * 2) + (p % 2 ? 0.1f : 0.2f));
    gibo.Entries.push_back(99.9f);
    // This stone lies behind the end marker. The expected text closes the game right after W[eb],
    // so it fails if the writer reads on.
    gibo.Entries.push_back(100.1f);
    const std::string sgf = GiboToSgf(gibo, &notes);
    // A record with no names and no result leaves those properties out altogether rather than
    // writing them with empty values.
    EXPECT_EQ(sgf.find("C["), std::string::npos);
    EXPECT_NE(sgf.find("]\n;B[ba];W[da];B[fa];W[ha];B[ja];W[la];B[na];W[pa];B[ra];W[ab]\n;B[cb];W[eb])\n"),
              std::string::npos)
        << sgf;
    EXPECT_EQ(sgf.find("PB["), std::string::npos);
    EXPECT_EQ(sgf.find("RE["), std::string::npos);
    EXPECT_EQ(test::StrictSgfComplaint(sgf), "");
}

// The export keeps the moves and leaves captures to the reading program. Where the removals in the
// record differ from what the rules give, the SGF will show another board than the replay, and a
// note has to say so.
TEST(GiboToSgf, ShowsWhatTheReplayShowsAndSaysWhereARecordLeavesTheRules) {
    struct Case {
        const char* what;
        int mode;
        std::vector<float> entries;
        const char* moves;  // the SGF after the root's first line
        const char* note;   // "" for none
    };
    // The replay's reading of odd entries decides here. A whole number normally removes a stone,
    // but 20 on an empty board is drawn as a black one and becomes B[ab]. In the removal case, 1
    // takes off aa although that stone still has a liberty at ab. In the capture case, 20.1 fills
    // the last liberty of aa but no 1 follows. Both games are exported all the same, with one
    // note.
    const Case kCases[] = {
        {"a whole number first is a black stone, as the replay draws it", 1, {20, 1.2f, 99.9f}, ";B[ab];W[aa])\n", ""},
        {"any fraction but .2 is black", 1, {20.3f, 1.25f, 99.9f}, ";B[ab];B[aa])\n", ""},
        {".1 stones of an even game are moves", 1, {61.1f, 301.1f, 99.9f}, ";B[dd];B[pp])\n", ""},
        {"a handicap game's later .1 stones are moves",
         2,
         {61.1f, 2.2f, 301.1f, 99.9f},
         "HA[1]AB[dd]\n;W[ba];B[pp])\n",
         ""},
        {"no end marker: every entry", 1, {61.1f, 301.2f}, ";B[dd];W[pp])\n", "no end marker"},
        {"a removal the rules do not make",
         1,
         {1.1f, 2.2f, 1, 99.9f},
         ";B[aa];W[ba])\n",
         "move 2 W[ba]: the record takes off aa, the rules take off none"},
        {"a capture the record leaves out",
         1,
         {2.1f, 1.2f, 20.1f, 99.9f},
         ";B[ba];W[aa];B[ab])\n",
         "move 3 B[ab]: the record takes off none, the rules take off aa"},
        {"a stone without a liberty, which the game keeps",
         1,
         {2.1f, 20.1f, 1.2f, 99.9f},
         ";B[ba];B[ab];W[aa])\n",
         "move 3 W[aa] leaves its own stones without a liberty"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Gibo gibo;
        gibo.GameMode = c.mode;
        gibo.Entries = c.entries;
        std::vector<Note> notes;
        const std::string sgf = GiboToSgf(gibo, &notes);
        // Skips the first line of the root, which carries the program's version and komi and is
        // checked in the test above. What remains is the handicap line, if there is one, and the
        // moves.
        EXPECT_EQ(sgf.substr(sgf.find('\n') + 1), c.moves);
        if (*c.note) {
            // Fatal on purpose: the next line reads the first note, which must exist.
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_NE(notes.front().text.find(c.note), std::string::npos) << notes.front().text;
        } else {
            EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(Texts(notes));
        }
    }
}

// The third entry puts White on point 61, where Black's stone from the first entry still stands.
// No SGF move can mean that, so this is an error with a place and not a note.
TEST(GiboToSgf, RefusesAMoveOnAStoneTheRulesLeftThere) {
    Gibo gibo;
    gibo.Entries = {61.1f, 3.2f, 61.2f, 99.9f};
    try {
        GiboToSgf(gibo, nullptr);
        // Reached only if nothing was thrown; without it a conversion that wrongly succeeds would
        // pass the test.
        ADD_FAILURE() << "converted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("move 3 W[dd] stands on a stone"), std::string::npos) << e.what();
        EXPECT_EQ(e.where.line, 4);  // the file's line of that entry
    }
}

// What one file from the test data must become. The entries run up to and including the end
// marker; the zeros that fill the file are checked separately.
struct Fixture {
    const char* file;
    int mode;
    std::array<std::string, 2> names;
    const char* code;
    std::array<float, 2> totals;
    const char* message;
    std::vector<float> entries;
    std::vector<std::string> notes;  // each said by some note, and no other note
};

TEST(SgfToGibo, ConvertsHandWrittenFiles) {
    // In old_style.sgf the entry 1 after 20.2 is a capture: White on 2 and 20 leaves the black
    // corner stone no liberty. Counted results are laid on White's 5.5 komi, so B+3.5 is 9 against
    // 5.5. In passes.sgf White's two passes vanish, which leaves three black entries in a row, yet
    // the notes still number the moves with the passes counted, hence move 2 and move 4.
    const Fixture kFixtures[] = {
        {"features.sgf",
         1,
         {"Kim ]", "Lee\\P"},
         "WB",
         {0, 0},
         "WHITE's Bool-Gye Seung !!!....          ",
         {73.1f, 289.2f, 301.1f, 61.2f, 310.1f, 99.9f},
         {"variations: its main line", "Black's name \"Kim ] Jr.\" is kept as \"Kim ]\"",
          "White's name \"Lee\\Park\" is kept as \"Lee\\P\""}},
        {"old_style.sgf",
         1,
         {"Cho", "Seo"},
         "BC",
         {9, 5.5f},
         "BLACK's  3.5 Jib SEUNG !!!....",
         {1.1f, 2.2f, 3.1f, 20.2f, 1, 21.1f, 22.2f, 39.1f, 99.9f},
         {}},
        {"handicap.sgf",
         2,
         {"Park", "Choi"},
         "BC",
         {18, 5.5f},
         "BLACK's  12.5 Jib SEUNG !!!....",
         {61.1f, 301.1f, 73.1f,  289.1f, 1.2f,   2.1f,   18.2f,  20.1f,  1,   181.2f, 19.1f, 38.2f,
          19,    1.1f,   361.2f, 341.1f, 360.2f, 342.1f, 200.2f, 359.1f, 360, 361,    99.9f},
         {"komi \"0.5\" is not kept"}},
        {"passes.sgf",
         1,
         {"", ""},
         "",
         {0, 0},
         "Imported from SGF: Void                 ",
         {61.1f, 301.1f, 289.1f, 99.9f},
         {"move 2 W[]: the pass is dropped", "... and 1 more pass dropped, the last move 4 W[tt]",
          "the result \"Void\" has no form in a record"}},
        // A program that writes UTF-8 under the CA it always writes.
        {"wrong_charset.sgf",
         1,
         {"Lee C", "White"},
         "BB",
         {0, 0},
         "BLACK's Bool-Gye Seung !!!....          ",
         {73.1f, 289.2f, 99.9f},
         {"the text is not CP932, as CA[MS_KANJI] says, but UTF-8: it is read as UTF-8",
          "Black's name \"이창호 (Lee Changho)\" is kept as \"Lee C\"",
          "White's name \"井山裕太\" is kept as \"White\""}},
        // As an editor on Windows saves "Unicode" text; a character past the 65,536 of UTF-16's
        // units in a name and a comment, a pair of them.
        {"utf16_le.sgf",
         1,
         {"Jorg", "Yoshi"},
         "BB",
         {0, 0},
         "BLACK's Bool-Gye Seung !!!....          ",
         {73.1f, 289.2f, 301.1f, 99.9f},
         {"the file opens with the byte-order mark of UTF-16 (FF FE, little-endian): it is read as UTF-16",
          "Black's name \"Jörg\" is kept as \"Jorg\"", "White's name \"𠮷田 (Yoshida)\" is kept as \"Yoshi\""}},
        {"utf16_be.sgf",
         1,
         {"Lee C", "Cho"},
         "WC",
         {2, 5.5f},
         "WHITE's  3.5 JIB SEUNG !!!....",
         {73.1f, 289.2f, 301.1f, 99.9f},
         {"the file opens with the byte-order mark of UTF-16 (FE FF, big-endian): it is read as UTF-16",
          "Black's name \"이창호 (Lee Changho)\" is kept as \"Lee C\""}},
    };
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        std::vector<Note> notes;
        const Gibo gibo = SgfToGibo(test::ReadFile(test::SgfData(f.file)), &notes);
        EXPECT_EQ(gibo.GameMode, f.mode);
        EXPECT_EQ(gibo.Name, f.names);
        EXPECT_EQ(gibo.ResultCode, f.code);
        EXPECT_EQ(gibo.Total, f.totals);
        // SGF gives a margin but no houses, so both stay at zero even for a counted result.
        EXPECT_EQ(gibo.Houses, (std::array<int, 2>{0, 0}));
        EXPECT_EQ(gibo.ResultMessage, f.message);
        EXPECT_EQ(PlayedEntries(gibo), f.entries);
        EXPECT_EQ(gibo.Entries.size(), 500u);
        // Behind the end marker there is nothing but zeros up to the end of the file's 500
        // entries.
        EXPECT_TRUE(
            std::all_of(gibo.Entries.begin() + f.entries.size(), gibo.Entries.end(), [](float e) { return e == 0; }));
        // The equal count together with the search below means that an unexpected note fails the
        // test as well as a missing one.
        EXPECT_EQ(notes.size(), f.notes.size()) << ::testing::PrintToString(Texts(notes));
        for (const std::string& note : f.notes) EXPECT_TRUE(Said(notes, note)) << note;

        // And back: the strict judge takes it, and the same moves come out.
        const std::string sgf = GiboToSgf(gibo, nullptr);
        EXPECT_EQ(test::StrictSgfComplaint(sgf), "") << sgf;
        // Notes were settled on the first import, so none are asked for here; this pass is about
        // the moves alone, which must come through a second round trip unchanged.
        EXPECT_EQ(PlayedEntries(SgfToGibo(sgf, nullptr)), f.entries);
    }
}

// A result the record has a code for comes back with that code, its totals and the game's own
// message, without a note. Any other one leaves the code empty, puts the SGF text into the message
// and gives one note.
TEST(SgfToGibo, MapsEveryResultItCanAndKeepsTheOthersAsAMessage) {
    struct Case {
        const char* re;  // nullptr: no RE at all
        const char* code;
        std::array<float, 2> totals;
        const char* message;
    };
    // A margin is laid on White's 5.5 komi: B+2.5 gives 8 to 5.5 and W+0.5 gives 5 to 5.5. W+16.5
    // is more than the komi can cover, so Black gets 0 and White 16.5. Other results follow
    // "Imported from SGF: ", which is 19 characters, leaving 21 of the 40 for the text. The long
    // draw is cut there, and its comma is dropped.
    const Case kCases[] = {
        {"B+R", "BB", {0, 0}, "BLACK's Bool-Gye Seung !!!....          "},
        {"B+Resign", "BB", {0, 0}, "BLACK's Bool-Gye Seung !!!....          "},
        {"W+R", "WB", {0, 0}, "WHITE's Bool-Gye Seung !!!....          "},
        {" W+resign ", "WB", {0, 0}, "WHITE's Bool-Gye Seung !!!....          "},
        {"W+T", "BT", {0, 0}, "BLACK's Time-Over Pae !!!....           "},
        {"W+Time", "BT", {0, 0}, "BLACK's Time-Over Pae !!!....           "},
        {"B+T", "WT", {0, 0}, "WHITE's Time-Over Pae !!!....           "},
        {"B+2.5", "BC", {8, 5.5f}, "BLACK's  2.5 Jib SEUNG !!!...."},
        {"B+12", "BC", {17.5f, 5.5f}, "BLACK's  12 Jib SEUNG !!!...."},
        {"W+0.5", "WC", {5, 5.5f}, "WHITE's  0.5 JIB SEUNG !!!...."},
        {"W+16.5", "WC", {0, 16.5f}, "WHITE's  16.5 JIB SEUNG !!!...."},
        {"B+F", "", {0, 0}, "Imported from SGF: B+F                  "},
        {"B+", "", {0, 0}, "Imported from SGF: B+                   "},
        {"W+0", "", {0, 0}, "Imported from SGF: W+0                  "},
        {"W+0.000000004", "", {0, 0}, "Imported from SGF: W+0.000000004        "},
        {"B+.3", "", {0, 0}, "Imported from SGF: B+.3                 "},
        {"B+1000", "", {0, 0}, "Imported from SGF: B+1000               "},
        {"0", "", {0, 0}, "Imported from SGF: 0                    "},
        {"?", "", {0, 0}, "Imported from SGF: ?                    "},
        {"Draw, by agreement after a very long fight", "", {0, 0}, "Imported from SGF: Draw by agreement aft"},
        {nullptr, "", {0, 0}, "Imported from SGF: no result            "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.re ? c.re : "(none)");
        std::vector<Note> notes;
        // The smallest game that converts: one move, and RE only where the case has one, so that a
        // note can come from nothing but the result.
        const Gibo gibo =
            SgfToGibo(std::string("(;") + (c.re ? std::string("RE[") + c.re + "]" : "") + ";B[aa])", &notes);
        EXPECT_EQ(gibo.ResultCode, c.code);
        EXPECT_EQ(gibo.Total, c.totals);
        EXPECT_EQ(gibo.ResultMessage, c.message);
        // A code and a note exclude each other: a result is either carried in full or reported as
        // left behind.
        EXPECT_EQ(notes.size(), *c.code ? 0u : 1u) << ::testing::PrintToString(Texts(notes));
        if (*c.code) {
            std::string why;
            EXPECT_TRUE(ReadGibo(WriteGibo(gibo), &why).has_value()) << why;
        }
    }
}

// These inputs would give a record that shows a different game, so they end the conversion. Each
// error must carry the line and column, both counted from 1, of the property at fault.
TEST(SgfToGibo, RefusesWhatARecordCannotCarryAndSaysWhere) {
    struct Case {
        const char* text;
        int line, column;
        const char* says;
    };
    // In (;B[aa]W[bb]) the W is the eighth character, so the place is 1, 8, while the unclosed
    // game is reported at its opening parenthesis. The own stones without a liberty in W[aa] are
    // refused on the way in, although the export above merely notes them, because there the game
    // has already kept such a stone. Bytes that are no readable text appear in the message as
    // \xFF.
    const Case kCases[] = {
        {"(;GM[1]SZ[13];B[aa])", 1, 8, "board size SZ[13]: a record holds a game on 19x19 only"},
        {"(;SZ[19:13])", 1, 3, "board size SZ[19:13]"},
        {"(;GM[2])", 1, 3, "GM[2] is not a game of Go"},
        {"(;SZ[19][13])", 1, 3, "SZ takes one value"},
        {"(;AW[aa];B[bb])", 1, 3, "white setup stones (AW) cannot be carried"},
        {"(;AE[aa])", 1, 3, "setup that clears points (AE) cannot be carried"},
        {"(;B[aa]\n;AB[bb])", 2, 2, "setup stones (AB) after the first move"},
        {"(;AB[aa][bb:cc][aa])", 1, 3, "AB places two stones on aa"},
        {"(;AB[tt])", 1, 3, "AB[tt] names no point"},
        {"(;AB[aa:zz])", 1, 3, "AB[aa:zz] names no point"},
        {"(;HA[2]AB[dd][pp];B[dp])", 1, 19, "move 1 B[dp]: Black moves first after the handicap stones"},
        {"(;B[aa];W[aa])", 1, 9, "move 2 W[aa] is played on a stone"},
        {"(;AB[dd];W[pp];B[dd])", 1, 16, "move 2 B[dd] is played on a stone"},
        {"(;B[ba];W[pp];B[ab];W[aa])", 1, 21, "move 4 W[aa] leaves its own stones without a liberty"},
        {"(;B[aa]W[bb])", 1, 8, "a node holds a move of each colour"},
        {"(;AB[aa]B[bb])", 1, 3, "a node holds a move and setup stones (AB)"},
        {"(;B[zz])", 1, 3, "move 1 B[zz] names no point of the 19x19 board"},
        {"(;B[aA])", 1, 3, "names no point"},
        {"(;W[aa][bb])", 1, 3, "W takes one value"},
        {"(;B[\xFF\xC0])", 1, 3, "move 1 B[\\xFF\\xC0] names no point"},
        {"(;GM[\x8E" "R])", 1, 3, "GM[\\x8ER] is not a game of Go"},
        {"(;B[aa];W[bb]", 1, 1, "not closed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        try {
            SgfToGibo(c.text, nullptr);
            ADD_FAILURE() << "converted";
        } catch (const Error& e) {
            // Without a place set, the line and column compared below would mean nothing.
            EXPECT_TRUE(e.located);
            EXPECT_EQ(e.where.line, c.line);
            EXPECT_EQ(e.where.column, c.column);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Here the conversion goes through, and exactly one note must tell what was lost. Each text
// carries RE[B+R], as a missing result would add a note of its own.
TEST(SgfToGibo, NotesWhatItLeavesOrChanges) {
    struct Case {
        const char* text;
        int mode;
        std::vector<float> entries;
        const char* note;
    };
    // The stones decide about the handicap, not HA: HA[3] with two AB stones is mode 2, while
    // HA[2] with none stays mode 1. Names lose what the record cannot show and are cut to five
    // characters, so "Go, Sei" becomes "Go Se". In the ko, Black's 22.1 takes 21 and White's 21.2
    // takes 22 straight back; both removals are kept in the record.
    const Case kCases[] = {
        {"(;RE[B+R];B[aa])(;RE[B+R];B[bb])", 1, {1.1f, 99.9f}, "the file holds 2 games: only the first"},
        {"(;RE[B+R]HA[3]AB[dd][pp];W[aa])", 2, {61.1f, 301.1f, 1.2f, 99.9f}, "HA[3] but 2 handicap stones"},
        {"(;RE[B+R]HA[2];B[aa])", 1, {1.1f, 99.9f}, "HA[2] but 0 handicap stones"},
        {"(;RE[B+R]KM[6.5];B[aa])", 1, {1.1f, 99.9f}, "komi \"6.5\" is not kept"},
        {"(;RE[B+R]PB[\xea\xb9\x80 Kim];B[aa])", 1, {1.1f, 99.9f}, "kept as \"Kim\""},
        {"(;RE[B+R]PW[Go, Sei];B[aa])", 1, {1.1f, 99.9f}, "kept as \"Go Se\""},
        // The ko of the first game, retaken at once: the game would forbid it.
        {"(;RE[B+R];B[ba];W[ca];B[ab];W[cc];B[bc];W[db];B[jj];W[bb];B[cb];W[bb])",
         1,
         {2.1f, 3.2f, 20.1f, 41.2f, 40.1f, 23.2f, 181.1f, 21.2f, 22.1f, 21, 21.2f, 22, 99.9f},
         "move 10 W[bb] retakes the ko at once"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::vector<Note> notes;
        const Gibo gibo = SgfToGibo(c.text, &notes);
        EXPECT_EQ(gibo.GameMode, c.mode);
        EXPECT_EQ(PlayedEntries(gibo), c.entries);
        ASSERT_EQ(notes.size(), 1u) << ::testing::PrintToString(Texts(notes));
        EXPECT_NE(notes.front().text.find(c.note), std::string::npos) << notes.front().text;
    }
    // What a record holds as it is needs no note.
    std::vector<Note> notes;
    // The counterpart of the cases above: a square size written as 19:19, a komi of 5.5, one
    // handicap stone that agrees with HA[1], and a name that fits.
    SgfToGibo("(;GM[1]FF[4]SZ[19:19]KM[5.5]HA[1]AB[dd]PB[Kim]RE[W+R];W[aa])", &notes);
    EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(Texts(notes));
}

// Names and results in another script, in the sets their programs write, named by CA or not:
// each name as the screen shows it, else the colour's name; each result as the game's own;
// the notes in UTF-8.
TEST(SgfToGibo, ReadsNamesAndResultsOfOtherScripts) {
    using namespace test;
    // Wraps any root properties in the same two moves, so one list of entries, 73.1 and 289.2,
    // holds for all the cases below.
    auto game = [](const std::string& root) { return "(;GM[1]SZ[19]" + root + ";B[pd];W[dp])"; };
    auto names = [](const std::string& black, const std::string& white) {
        return "PB[" + black + "]PW[" + white + "]";
    };
    struct Case {
        const char* what;
        std::string text;
        std::array<std::string, 2> names;
        const char* code;
        std::vector<std::string> notes;  // each said by some note, and no other note
    };
    // The cases mostly come in pairs. With no CA the set is judged from the bytes and a note says
    // which one was taken; with a CA that fits there is no such note. A name with no Latin letters
    // falls back to its colour, while "Lee Changho" beside Chinese characters is kept as "Lee C".
    // The Japanese result on time names no winner here, so it gets no code.
    const Case kCases[] = {
        {"GB18030 with no CA",
         game(names(kLeeChangho, kChoHunhyunGb) + "RE[" + kBlackByResignationGb + "]"),
         {"Black", "White"},
         "BB",
         {"it is read as GB18030", "Black's name \"李昌镐\" is kept as \"Black\"",
          "White's name \"曹薰铉\" is kept as \"White\""}},
        {"GB2312 named",
         game(std::string("CA[gb2312]") + names(kLeeChangho, "Gu Li") + "RE[" + kBlackBy3AndAHalfGb + "]"),
         {"Black", "Gu Li"},
         "BC",
         {"Black's name \"李昌镐\" is kept as \"Black\""}},
        {"Shift-JIS with no CA",
         game(names(kIyamaYuta, kChoU) + "RE[" + kBlackByResignationSjis + "]"),
         {"Black", "White"},
         "BB",
         {"it is read as CP932", "\"井山裕太\" is kept as \"Black\"", "\"張栩\" is kept as \"White\""}},
        {"Shift-JIS named",
         game(std::string("CA[Shift_JIS]") + names(kIyamaYuta, kChoU) + "RE[" + kWhiteBy3AndAHalfSjis + "]"),
         {"Black", "White"},
         "WC",
         {"\"井山裕太\" is kept as \"Black\"", "\"張栩\" is kept as \"White\""}},
        {"EUC-KR with no CA",
         game(names(kLeeChangHo, kChoHunhyunKr) + "RE[" + kBlackByResignationKr + "]"),
         {"Black", "White"},
         "BB",
         {"it is read as CP949", "\"이창호\" is kept as \"Black\"", "\"조훈현\" is kept as \"White\""}},
        {"EUC-KR named",
         game(std::string("CA[EUC-KR]") + names(kLeeChangHo, "Cho") + "RE[" + kBlackOnTimeKr + "]"),
         {"Black", "Cho"},
         "WT",
         {"\"이창호\" is kept as \"Black\""}},
        {"UTF-8 with a romanized name beside",
         game(names("李昌镐 Lee Changho", "이창호") + "RE[백 3.5집승]"),
         {"Lee C", "White"},
         "WC",
         {"\"李昌镐 Lee Changho\" is kept as \"Lee C\"", "\"이창호\" is kept as \"White\""}},
        {"UTF-8 Latin letters with marks", game(names("Jörg", "Ōhashi") + "RE[W+R]"), {"Jorg", "Ohash"}, "WB",
         {"\"Jörg\" is kept as \"Jorg\"", "\"Ōhashi\" is kept as \"Ohash\""}},
        {"Latin-1 named", game("CA[ISO-8859-1]" + names("J\xF6rg", "Lee") + "RE[B+R]"), {"Jorg", "Lee"}, "BB",
         {"\"Jörg\" is kept as \"Jorg\""}},
        {"a set not known here", game("CA[no such set]" + names("Kim", "Lee") + "RE[B+R]"), {"Kim", "Lee"}, "BB",
         {"CA[no such set] names no character set known here"}},
        {"Japanese time, named", game(std::string("CA[SJIS]") + names("Kim", "Lee") + "RE[" + kOnTimeSjis + "]"),
         {"Kim", "Lee"}, "", {"the result \"時間勝ち\" has no form in a record"}},
        {"an empty name stays empty", game(names("", "Lee") + "RE[B+R]"), {"", "Lee"}, "BB", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<Note> notes;
        const Gibo gibo = SgfToGibo(c.text, &notes);
        EXPECT_EQ(gibo.Name, c.names);
        EXPECT_EQ(gibo.ResultCode, c.code);
        EXPECT_EQ(PlayedEntries(gibo), (std::vector<float>{73.1f, 289.2f, 99.9f}));
        // The same count, with a search for each expected text, leaves no room for an extra note
        // about the character set.
        EXPECT_EQ(notes.size(), c.notes.size()) << ::testing::PrintToString(Texts(notes));
        for (const std::string& note : c.notes) EXPECT_TRUE(Said(notes, note)) << note;
        // Notes quote names that came in as GB18030, CP932 or CP949 bytes; they must have been
        // decoded first, or the note would not be valid UTF-8.
        for (const Note& note : notes) EXPECT_TRUE(utf8::Decode(note.text)) << note.text;
    }
}

// A name of another script in a file that names no set and holds too little of its text for
// any judgement never comes out as the letters its bytes look like ("RT", "z").
TEST(SgfToGibo, ReadsNoLettersIntoANameItCannotDecode) {
    std::vector<Note> notes;
    const Gibo gibo =
        SgfToGibo(std::string("(;PB[") + test::kIyamaYuta + "]PW[" + test::kChoU + "]RE[B+R];B[aa])", &notes);
    // Some trail bytes of these sets are ASCII letters. Picking those out would give a name nobody
    // wrote, so the colours' names are the right outcome when the bytes cannot be judged.
    EXPECT_EQ(gibo.Name, (std::array<std::string, 2>{"Black", "White"}));
    for (const Note& note : notes) EXPECT_TRUE(utf8::Decode(note.text)) << note.text;
}

// What may come at every move is said once in full, where it first comes, then once with how
// many more came and where the last did, however long the game.
TEST(Conversions, SayARepeatedNoteOnceWithItsCount) {
    // One move and then 2000 passes, written both ways, as moves 2 to 2001. The first is noted in
    // full, which leaves 1999 for the count.
    std::string passes = "(;RE[B+R];B[aa]";
    for (int i = 0; i < 1000; ++i) passes += ";W[];B[tt]";
    // The ko of the first game, retaken at once over and over.
    std::string ko = "(;RE[B+R];B[ba];W[ca];B[ab];W[cc];B[bc];W[db];B[jj];W[bb]";
    // Moves 9 to 1008 all take in the ko. Move 9 is its first capture and retakes nothing, so the
    // retakes start at move 10: 999 of them, one said in full and 998 counted.
    for (int i = 0; i < 500; ++i) ko += ";B[cb];W[bb]";
    // Every move of a record with a removal the rules do not make.
    Gibo removals;
    // Gives 200 stones, each followed by the removal of point 1, where no stone was ever put. The
    // record and the rules therefore disagree at every move, from 100.1, which is B[ef], to 299.2,
    // which is W[np].
    for (int p = 100; p < 300; ++p)
        removals.Entries.insert(removals.Entries.end(), {PlacementEntry(p, Side(p % 2)), 1});
    removals.Entries.push_back(kEndMarker);
    struct Case {
        const char* what;
        std::function<void(std::vector<Note>*)> convert;
        std::vector<std::string> notes;
        Where last;  // the place of the count's note, the last that came
    };
    const Case kCases[] = {
        {"passes",
         [&](std::vector<Note>* notes) { SgfToGibo(passes + ")", notes); },
         {"move 2 W[]: the pass is dropped, the game has no pass",
          "... and 1999 more passes dropped, the last move 2001 B[tt]"},
         {1, static_cast<int>(passes.size()) - 4, passes.size() - 5}},
        {"a count is said when a refusal ends the conversion",
         [&](std::vector<Note>* notes) { EXPECT_THROW(SgfToGibo(passes + ";W[aa])", notes), Error); },
         {"move 2 W[]: the pass is dropped, the game has no pass",
          "... and 1999 more passes dropped, the last move 2001 B[tt]"},
         {1, static_cast<int>(passes.size()) - 4, passes.size() - 5}},
        {"ko retaken at once",
         [&](std::vector<Note>* notes) { SgfToGibo(ko + ")", notes); },
         {"move 10 W[bb] retakes the ko at once, which the game forbids; it is kept",
          "... and 998 more moves retaking a ko at once, kept, the last move 1008 W[bb]"},
         {1, static_cast<int>(ko.size()) - 4, ko.size() - 5}},
        {"removals the rules do not make",
         [&](std::vector<Note>* notes) { GiboToSgf(removals, notes); },
         {"move 1 B[ef]: the record takes off aa, the rules take off none; a Go program shows what the rules leave",
          "... and 199 more moves whose removals are not the rules', the last move 200 W[np]"},
         {2 + 2 * 199, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<Note> notes;
        c.convert(&notes);
        // Compares the whole list in order and is fatal, so the last note read below is sure to
        // exist.
        ASSERT_EQ(Texts(notes), c.notes);
        EXPECT_EQ(notes.back().where.line, c.last.line);
        EXPECT_EQ(notes.back().where.column, c.last.column);
        EXPECT_EQ(notes.back().where.offset, c.last.offset);
        EXPECT_TRUE(notes.back().located);
        // The same conversion must run with no list to write to, including the one that ends in a
        // refusal.
        c.convert(nullptr);  // and no notes asked for: none kept
    }
}

// A ko fought over and over, each side moving elsewhere before it retakes, until the record
// runs past the file's 500 entries. Each side fills a block of its own, away from the other's.
std::string LongKoFight(int* takes) {
    // The ko shape of the first played game, with the colours spelled out. It ends with White's
    // stone on 2,2 in atari, ready for Black's first take.
    const std::vector<std::pair<Side, int>> opening = {{kBlack, P(1, 2)},   {kWhite, P(1, 3)}, {kBlack, P(2, 1)},
                                                       {kWhite, P(3, 3)},   {kBlack, P(3, 2)}, {kWhite, P(2, 4)},
                                                       {kBlack, P(10, 10)}, {kWhite, P(2, 2)}};
    std::vector<int> block[2];
    // Each side gets 14 rows of 9 points, 126 in all: Black in columns 1 to 9, White in columns 11
    // to 19. Row 5 and nearly all of column 10 stay empty, so the blocks keep their liberties and
    // the only captures are those of the ko.
    for (int row = 19; row >= 6; --row)
        for (int column = 1; column <= 9; ++column) {
            block[kBlack].push_back(P(row, column));
            block[kWhite].push_back(P(row, column + 10));
        }
    std::string sgf = "(;GM[1]FF[4]SZ[19]RE[B+R]";
    auto play = [&](Side side, int p) { sgf += std::string(side == kBlack ? ";B[" : ";W[") + PointText(p) + "]"; };
    for (const auto& [side, p] : opening) play(side, p);
    *takes = 0;
    // Each round uses two points of each block and takes twice. Both sides play elsewhere between
    // any two takes, so no retake is immediate and no ko note may come. The 126 points allow 63
    // rounds, which makes 8 + 63 * 6 = 386 moves and 126 removals; with the end marker that is 513
    // entries.
    for (std::size_t next = 0; next + 2 <= block[kBlack].size(); next += 2, *takes += 2) {
        play(kBlack, P(2, 3));  // takes the white stone at 2,2
        play(kWhite, block[kWhite][next]);
        play(kBlack, block[kBlack][next]);
        play(kWhite, P(2, 2));  // takes the black stone at 2,3
        play(kBlack, block[kBlack][next + 1]);
        play(kWhite, block[kWhite][next + 1]);
    }
    return sgf + ")";
}

TEST(SgfToGibo, KeepsAGameLongerThanTheFileWholeAndItsKoFight) {
    int takes = 0;
    std::vector<Note> notes;
    const Gibo gibo = SgfToGibo(LongKoFight(&takes), &notes);
    EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(Texts(notes));
    // Each take in the fight must have left one removal entry; a lost one would put a later stone
    // on an occupied point.
    EXPECT_EQ(Removals(gibo), takes);
    // Makes sure the fight is really longer than the usual 500 entries; otherwise the checks below
    // would not touch the case they are for.
    ASSERT_GT(PlayedEntries(gibo).size(), 500u);
    EXPECT_EQ(gibo.Entries.size(), PlayedEntries(gibo).size());  // no filler beyond the game
    std::string why;
    const auto read = ReadGibo(WriteGibo(gibo), &why);
    ASSERT_TRUE(read) << why;
    // Writing and reading must keep the entries past the 500th, not cut the game at the usual
    // size.
    EXPECT_EQ(read->Entries, gibo.Entries);
    const std::string sgf = GiboToSgf(*read, &notes);
    EXPECT_TRUE(notes.empty()) << ::testing::PrintToString(Texts(notes));
    EXPECT_EQ(test::StrictSgfComplaint(sgf), "");
    EXPECT_EQ(PlayedEntries(SgfToGibo(sgf, nullptr)), PlayedEntries(gibo));
}

// Files as large as the game reads (4 MiB), each made the way that once cost time growing with
// the square of its size: one node of very many properties of distinct names, and a fork of
// very many variations. Each is read to its end and converted.
TEST(SgfToGibo, ReadsAndConvertsTheLargestFilesToTheirEnd) {
    // The limit is 4,194,304 bytes. The loops stop with 16 bytes to spare, so the closing
    // parenthesis, and in one case a further seven-byte property, still fit under it.
    constexpr std::size_t kLargest = 4 << 20;
    // Counts in base 26 with a fixed width of five letters: 0 is AAAAA, 27 is AAABB. That gives
    // 26^5, nearly 12 million names, far more than the 600,000 or so that fit, so none comes twice
    // by accident. The fixed width also makes each property exactly seven bytes long.
    auto name = [](int n) {
        std::string ident(5, 'A');
        for (int i = 4; i >= 0; --i, n /= 26) ident[i] = static_cast<char>('A' + n % 26);
        return ident;
    };
    std::string oneNode = "(;GM[1]SZ[19]B[dd]";
    int names = 0;
    while (oneNode.size() + 16 < kLargest) oneNode += name(names++) + "[]";
    {
        SCOPED_TRACE("one node of " + std::to_string(names) + " names");
        const Collection sgf = Parse(oneNode + ")");
        ASSERT_EQ(sgf.nodes.size(), 1u);
        const Node& root = sgf.nodes.front();
        // The 3 are GM, SZ and B, which open the node before the generated names.
        EXPECT_EQ(root.properties.size(), static_cast<std::size_t>(names) + 3);
        ASSERT_NE(root.Find(name(names - 1)), nullptr);
        // The last property is five letters and an empty value, so it starts seven bytes before
        // the end. This also shows that the lookup finds the right one among all the names.
        EXPECT_EQ(root.Find(name(names - 1))->where.offset, oneNode.size() - 7);
        EXPECT_EQ(root.properties.back().ident, name(names - 1));
        std::vector<Note> notes;
        EXPECT_EQ(PlayedEntries(SgfToGibo(oneNode + ")", &notes)), (std::vector<float>{61.1f, 99.9f}));
        // The unknown properties pass without a word; the single note is about the missing result.
        EXPECT_EQ(Texts(notes),
                  std::vector<std::string>{"the game has no result (RE): the record says \"Imported from SGF\""});
        // The same name once more at the very end is still seen.
        try {
            // Repeats the very first name behind all the others, the farthest apart two equal
            // names can be. The error must point at the second one, which begins where the old
            // text ended.
            Parse(oneNode + name(0) + "[])");
            ADD_FAILURE() << "a name given twice is read";
        } catch (const Error& e) {
            EXPECT_EQ(e.where.offset, oneNode.size());
            EXPECT_EQ(std::string(e.what()), "property AAAAA is given twice in one node");
        }
    }
    std::string forks = "(;B[aa]";
    int variations = 0;
    // Each variation is eight bytes with a single node, and all of them are children of the one
    // root move.
    for (; forks.size() + 16 < kLargest; ++variations) forks += "(;W[bb])";
    forks += ")";
    {
        SCOPED_TRACE(std::to_string(variations) + " variations");
        const Collection sgf = Parse(forks);
        ASSERT_EQ(sgf.nodes.size(), static_cast<std::size_t>(variations) + 1);
        EXPECT_TRUE(sgf.HasVariations(sgf.games.front()));
        EXPECT_EQ(sgf.MainLine(sgf.games.front()), (std::vector<int>{0, 1}));
        int lines = 0;
        // Walks the siblings through their links. Nodes are numbered in the order they are read,
        // so the root is 0 and the variations are 1, 2, 3 and so on; a negative index ends the
        // chain.
        for (int node = sgf.nodes.front().firstChild; node >= 0; node = sgf.nodes[node].nextVariation) {
            EXPECT_EQ(sgf.nodes[node].parent, 0);
            EXPECT_EQ(node, ++lines);
        }
        EXPECT_EQ(lines, variations);
        std::vector<Note> notes;
        // Of all the variations only the first is converted: B[aa], then W[bb], which is point 21.
        EXPECT_EQ(PlayedEntries(SgfToGibo(forks, &notes)), (std::vector<float>{1.1f, 21.2f, 99.9f}));
        EXPECT_TRUE(Said(notes, "the game has variations")) << ::testing::PrintToString(Texts(notes));
    }
}

// GNU Go reads what we write and, playing by the rules of Go itself, must see the same board
// as our record's entries draw.
class ReadByAGoProgram : public test::SgfFolder {
protected:
    // An override replaces the base version, so the temporary folder has to be set up by hand. It
    // comes first because the tests write their files under relative names.
    void SetUp() override {
        InTempFolder::SetUp();
        if (!std::filesystem::exists(test::kGnuGo)) KALMIRO_MISSING_TOOL("GNU Go (Debian package gnugo) is not installed");
    }
    // The two boards are reached independently. GNU Go plays the SGF moves and works out the
    // captures by the rules, while RecordBoard draws the entries with their written removals. They
    // agree only if the removals are right.
    void ExpectSameBoard(const Gibo& gibo) {
        const std::string sgf = GiboToSgf(gibo, nullptr);
        test::WriteFile("game.sgf", sgf);
        std::string complaint;
        const std::string seen = test::GnuGoBoard("game.sgf", &complaint);
        EXPECT_EQ(complaint, "");
        EXPECT_EQ(Rows(seen), Rows(RecordBoard(gibo))) << sgf;
    }
};

TEST_F(ReadByAGoProgram, PlayedGames) {
    for (const Played& played : PlayedGames()) {
        SCOPED_TRACE(played.what);
        // Ending 4 is Black's win by count, one of the two whose totals and houses are filled in,
        // so GNU Go also has to read the comment with the count.
        ExpectSameBoard(Ended(played.record, kEndings[4]));
    }
}

TEST_F(ReadByAGoProgram, ConvertedFiles) {
    for (const char* file : {"features.sgf", "old_style.sgf", "handicap.sgf", "passes.sgf"}) {
        SCOPED_TRACE(file);
        ExpectSameBoard(SgfToGibo(test::ReadFile(test::SgfData(file)), nullptr));
    }
    // The count is needed for the call alone; this test looks at the final board.
    int takes = 0;
    ExpectSameBoard(SgfToGibo(LongKoFight(&takes), nullptr));
}

// Records in the dialects files come in from servers and programs of many years, each beside a
// clean FF[4] twin of the same game. GNU Go reads the twin; the import of the dialect must
// leave the board it sees, with the names and result chosen, and its export again the same
// moves. The game: Black takes a white stone in the corner, and play goes on.
TEST_F(ReadByAGoProgram, DialectsImportToTheBoardTheirCleanTwinsShow) {
    using namespace test;
    // White's aa is captured by B[ab], the fifth move, so a dialect that loses or reorders a move
    // shows up on the board. One case below cuts off the first six characters, the length of
    // ";B[pd]", to put a comment on that move; a change of the first move must keep that in step.
    const std::string kMoves = ";B[pd];W[aa];B[ba];W[dp];B[ab];W[dd];B[pp]";
    // The twin always has the same FF[4] head in UTF-8, so a difference between the two imports
    // comes from the dialect and not from the twin.
    auto twin = [](const std::string& root, const std::string& moves) {
        return "(;GM[1]FF[4]CA[UTF-8]SZ[19]KM[5.5]" + root + "\n" + moves + ")\n";
    };
    auto crlf = [](std::string text) {
        // Steps two characters on after each replacement. The line feed now stands one place
        // further, and a smaller step would find it again and never finish.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\r\n");
        return text;
    };
    struct Case {
        const char* what;
        std::string dialect;
        std::string twin;
        std::array<std::string, 2> names;
        const char* code;
    };
    // In the FF[1] case the small letters of a property name do not count, so "GaMe" is GM.
    // AB[dd:ee] is a rectangle of two columns and two rows, the four stones listed in its twin.
    // Where lines branch, the first variation is followed at each fork. Notes are not looked at
    // here, so an odd value such as KM[375] matters only in that it must not stop the import.
    const Case kCases[] = {
        {"FF[1]: names of whole words in small letters, an empty view",
         "(;GaMe[1]FileFormat[1]VieW[]SiZe[19]\nPlayerBlack[Cho]PlayerWhite[Seo]REsult[B+R]\n"
         ";Black[pd];White[aa];Black[ba];White[dp];Black[ab]Comment[takes];White[dd];Black[pp])",
         twin("PB[Cho]PW[Seo]RE[B+R]", kMoves), {"Cho", "Seo"}, "BB"},
        {"FF[3]: passes as tt",
         "(;GM[1]FF[3]SZ[19]PB[Cho]PW[Seo]RE[W+R]\n"
         ";B[pd];W[aa];B[ba];W[tt];B[ab];W[dp];B[tt];W[dd];B[pp])",
         twin("PB[Cho]PW[Seo]RE[W+R]", ";B[pd];W[aa];B[ba];W[];B[ab];W[dp];B[];W[dd];B[pp]"), {"Cho", "Seo"}, "WB"},
        {"FF[4] passes both ways", "(;GM[1]FF[4]SZ[19]RE[B+R];B[pd];W[aa];B[ba];W[];B[ab];W[tt];B[pp])",
         twin("RE[B+R]", ";B[pd];W[aa];B[ba];W[];B[ab];W[];B[pp]"), {"", ""}, "BB"},
        {"komi a hundred times over", "(;GM[1]FF[4]SZ[19]KM[375]RE[B+3.5]" + kMoves + ")",
         twin("RE[B+3.5]", kMoves), {"", ""}, "BC"},
        {"handicap as a compressed point list",
         "(;GM[1]FF[4]SZ[19]HA[4]AB[dd:ee]RE[B+R];W[aa];B[ba];W[pp];B[ab];W[qq])",
         twin("HA[4]RE[B+R]AB[dd][ed][de][ee]", ";W[aa];B[ba];W[pp];B[ab];W[qq]"), {"", ""}, "BB"},
        {"a collection: the first game",
         "(;GM[1]FF[4]SZ[19]PB[Kim]RE[B+R]" + kMoves + ")\n(;GM[1]FF[4]SZ[19]PB[Lee]RE[W+R];B[jj];W[kk])",
         twin("PB[Kim]RE[B+R]", kMoves), {"Kim", ""}, "BB"},
        {"variations: the main line",
         "(;GM[1]FF[4]SZ[19]RE[B+R];B[pd](;W[aa];B[ba](;W[dp];B[ab];W[dd];B[pp])(;W[ab];B[bb]))(;W[qq];B[qp]))",
         twin("RE[B+R]", kMoves), {"", ""}, "BB"},
        {"CRLF line breaks, in a comment too",
         crlf("(;GM[1]FF[4]SZ[19]PB[Kim]RE[B+R]\nC[two\nlines]\n;B[pd];W[aa]\n;B[ba];W[dp]\n;B[ab];W[dd]\n;B[pp])\n"),
         twin("PB[Kim]RE[B+R]", kMoves), {"Kim", ""}, "BB"},
        {"from a Windows editor: a mark, CRLF, a rank in a comment, GB18030 names and result",
         crlf("\xEF\xBB\xBF(;GM[1]FF[4]SZ[19]\nPB[Lee Changho]PW[Gu Li]RE[W+R]\n;B[pd]C[Lee [9d]: hi]" +
              kMoves.substr(6) + ")\n"),
         twin("PB[Lee Changho]PW[Gu Li]RE[W+R]", kMoves), {"Lee C", "Gu Li"}, "WB"},
        {"GB18030 names and result, no CA",
         std::string("(;GM[1]FF[4]SZ[19]PB[") + kLeeChangho + "]PW[" + kChoHunhyunGb + "]RE[" +
             kBlackByResignationGb + "]" + kMoves + ")",
         twin("PB[李昌镐]PW[曹薰铉]RE[B+R]", kMoves), {"Black", "White"}, "BB"},
        {"Shift-JIS names and result, no CA",
         std::string("(;GM[1]FF[3]SZ[19]PB[") + kIyamaYuta + "]PW[" + kChoU + "]RE[" + kWhiteBy3AndAHalfSjis + "]" +
             kMoves + ")",
         twin("PB[井山裕太]PW[張栩]RE[W+3.5]", kMoves), {"Black", "White"}, "WC"},
        {"EUC-KR names and result, named",
         std::string("(;GM[1]FF[4]CA[EUC-KR]SZ[19]PB[") + kLeeChangHo + " (Lee Changho)]PW[" + kChoHunhyunKr +
             "]RE[" + kWhiteBy3AndAHalfKr + "]" + kMoves + ")",
         twin("PB[이창호 (Lee Changho)]PW[조훈현]RE[W+3.5]", kMoves), {"Lee C", "White"}, "WC"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Gibo gibo = SgfToGibo(c.dialect, nullptr);
        EXPECT_EQ(gibo.Name, c.names);
        EXPECT_EQ(gibo.ResultCode, c.code);
        WriteFile("twin.sgf", c.twin);
        std::string complaint;
        const std::string seen = GnuGoBoard("twin.sgf", &complaint);
        EXPECT_EQ(complaint, "");
        // Compares the dialect's record with what GNU Go makes of the twin, so the import is
        // judged by a program that shares none of its code.
        EXPECT_EQ(Rows(seen), Rows(RecordBoard(gibo)));
        // The twin itself imports to the same record, and the import exported again holds the
        // same moves and shows the same board.
        EXPECT_EQ(PlayedEntries(SgfToGibo(c.twin, nullptr)), PlayedEntries(gibo));
        // Exports the imported dialect and imports it again; the entries, removals included, must
        // not drift on the way.
        EXPECT_EQ(PlayedEntries(SgfToGibo(GiboToSgf(gibo, nullptr), nullptr)), PlayedEntries(gibo));
        ExpectSameBoard(gibo);
    }
}

}  // namespace
}  // namespace kalmiro::sgf
