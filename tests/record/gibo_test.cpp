// The GIBO file as text: reading the hand-written fixtures, writing them back byte for byte,
// and what the reader refuses.

#include <gtest/gtest.h>

#include <algorithm>

#include "record/gibo.h"
#include "record/record_support.h"

namespace kalmiro {
namespace {

using test::DataFile;

const std::string kByteOrderMark = "\xEF\xBB\xBF";  // UTF-8's, as editors save it

// The three hand-written fixtures, as the reader must see them.
Gibo EvenCapture() {
    Gibo gibo{1, {"KIM", "LEE"}, {0, 0}, {0, 0}, "BB", "BLACK's Bool-Gye Seung !!!....          ", {}};
    gibo.Entries = {20.1f, 1.2f, 21.1f, 2.2f, 22.1f, 3.2f, 4.1f, 1, 2, 3, 181.2f, 99.9f};
    gibo.Entries.resize(500, 0.0f);
    return gibo;
}
Gibo HandicapCount() {
    Gibo gibo{2, {"PARK", "CHOI"}, {2, 11.5f}, {2, 4}, "WC", "WHITE's  9.5 JIB SEUNG !!!....", {}};
    gibo.Entries = {61.1f, 301.1f, 2.2f, 1.1f, 20.2f, 1, 100.1f, 99.9f, 100};
    gibo.Entries.resize(500, 0.0f);
    return gibo;
}
Gibo NoMoves() {
    Gibo gibo{1, {"", ""}, {0, 0}, {0, 0}, "WB", "WHITE's Bool-Gye Seung !!!....          ", {99.9f}};
    gibo.Entries.resize(500, 0.0f);
    return gibo;
}

struct Fixture {
    const char* file;
    Gibo (*gibo)();
};
constexpr Fixture kFixtures[] = {
    {"even_capture.gib", EvenCapture}, {"handicap_count.gib", HandicapCount}, {"no_moves.gib", NoMoves}};

TEST(GiboFile, HandWrittenFixturesReadAndWriteBackByteForByte) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        const std::string text = DataFile(fixture.file);
        std::string error;
        const auto read = ReadGibo(text, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(*read, fixture.gibo());
        EXPECT_EQ(WriteGibo(fixture.gibo()), text);
    }
}

TEST(GiboFile, EveryEntryAndTextComesBackExactly) {
    // Seven digits must name each single-precision value the record can hold.
    Gibo gibo{2, {" Kim ", "     "}, {180, 180.5f}, {361, 0}, "WC", "WHITE's  0.5 JIB SEUNG !!!....   ", {}};
    // Each point's three entries in a record of its own the replay can show: a white stone on p,
    // taken off by a black one beside it, then a black stone on p.
    for (int p = 1; p <= kPoints; ++p) {
        SCOPED_TRACE(p);
        gibo.Entries = {p + 0.2f, p % kPoints + 1.1f, static_cast<float>(p), p + 0.1f, kEndMarker};
        gibo.Entries.resize(kRecordLines, 0.0f);
        std::string error;
        const auto read = ReadGibo(WriteGibo(gibo), &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(*read, gibo);
    }
}

// The fixture's first `keepLines` lines, line `number` (1 the header) replaced, joined by CR LF.
std::string WithLine(std::size_t number, std::string_view replacement, std::size_t keepLines = 501) {
    std::istringstream in(DataFile("even_capture.gib"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
    lines[number - 1] = replacement;
    lines.resize(keepLines);
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

TEST(GiboFile, RefusesWhatItCannotReplay) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "the file is empty"},
        {"\r\n\r\n", "the file is empty"},
        {WithLine(2, " 20.1 ", 1), "the file is too short"},
        {WithLine(2, " 20.1 ", 500), "the file is too short"},
        {WithLine(1, "hello"), "bad header on line 1"},
        {WithLine(1, " 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,BB"), "bad header on line 1"},           // eight fields
        {WithLine(1, " x ,KIM,LEE, 0 , 0 , 0 , 0 ,BB,BLACK's"), "bad header on line 1"},     // mode not a number
        {WithLine(1, " 3 ,KIM,LEE, 0 , 0 , 0 , 0 ,BB,BLACK's"), "bad header on line 1"},     // no such mode
        {WithLine(1, " 1 ,KIM,LEE, -1 , 0 , 0 , 0 ,BB,BLACK's"), "bad header on line 1"},    // negative total
        {WithLine(1, " 1 ,KIM,LEE, 0 , 0 , 2.5 , 0 ,BB,BLACK's"), "bad header on line 1"},   // houses not whole
        {WithLine(1, " 1x ,KIM,LEE, 0 , 0 , 0 , 0 ,BB,BLACK's"), "bad header on line 1"},    // a number ends at a blank
        {WithLine(1, " 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,B B,BLACK's"), "bad header on line 1"},    // no such result
        {WithLine(1, " 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,XX,BLACK's"), "bad header on line 1"},     // no such result
        {WithLine(1, " 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,BB,BLACK's\x01"), "bad header on line 1"},  // not a text
        {WithLine(3, "abc"), "bad number on line 3"},
        {WithLine(3, " 21.1 x"), "bad number on line 3"},
        {WithLine(3, ""), "bad number on line 3"},
        {WithLine(3, " -21.1 "), "bad number on line 3"},
        {WithLine(3, " 1e2 "), "bad number on line 3"},
        {WithLine(3, " 0.1 "), "bad point on line 3"},
        {WithLine(3, " 0 "), "bad point on line 3"},
        {WithLine(3, " 362.2 "), "bad point on line 3"},
        {WithLine(11, " 400 "), "bad point on line 11"},  // a removal
        {WithLine(9, " 5 "), "bad removal on line 9"},    // of a point without a stone
        {WithLine(301, "junk"), "bad number on line 301"},  // after the end marker lines must still be numbers
        // The mark is read past only where an editor puts it, in front of the whole file.
        {kByteOrderMark + kByteOrderMark + DataFile("even_capture.gib"), "bad header on line 1"},
        {WithLine(2, kByteOrderMark + " 20.1 "), "bad number on line 2"},
        {WithLine(1, " 1 ,KIM," + kByteOrderMark + "LEE, 0 , 0 , 0 , 0 ,BB,BLACK's"), "bad header on line 1"},
        {kByteOrderMark, "the file is empty"},
        // Games of other programs are told by their first characters, so the player learns
        // what to do with them.
        {"(;GM[1]FF[4];B[pd])", "an SGF record; import first"},
        {kByteOrderMark + " \r\n\t(;B[pd])", "an SGF record; import first"},
        {"\\HS\r\n\\[GAMEBLACKNAME=Kim\\]\r\n\\HE\r\n\\GS\r\nSTO 0 1 1 15 3\r\n\\GE\r\n",
         "a Tygem record; import first"},
        {"\r\n  \\GS\r\n\\GE\r\n", "a Tygem record; import first"},
        {"\\Hs\r\n", "the file is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        std::string error;
        EXPECT_FALSE(ReadGibo(c.text, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_LE(error.size(), 28u) << "must fit the message row after \"Can't Load: \"";
    }
}

// The replay takes off, after each placement, stones of the other colour that it has shown:
// a removal of anything else is a bad record, wherever the file came from.
TEST(GiboFile, ARemovalMustTakeAStoneTheReplayShows) {
    struct Case {
        const char* what;
        int mode;
        std::vector<float> entries;
        std::string error;  // "" when the file is taken
    };
    // White on every point but the last, then Black on it, taking them all.
    std::vector<float> wholeBoard;
    for (int p = 1; p < kPoints; ++p) wholeBoard.push_back(p + 0.2f);
    wholeBoard.push_back(kPoints + 0.1f);
    for (int p = 1; p < kPoints; ++p) wholeBoard.push_back(static_cast<float>(p));
    std::vector<float> oneMore = wholeBoard;
    oneMore.push_back(1);
    wholeBoard.push_back(kEndMarker);
    oneMore.push_back(kEndMarker);
    const Case cases[] = {
        {"a white stone taken by Black", 1, {1.2f, 2.1f, 1, 99.9f}, ""},
        {"an empty point", 1, {1.2f, 2.1f, 5, 99.9f}, "bad removal on line 4"},
        {"the mover's own stone", 1, {1.2f, 2.1f, 2, 99.9f}, "bad removal on line 4"},
        {"a stone taken twice", 1, {1.2f, 2.1f, 1, 1, 99.9f}, "bad removal on line 5"},
        // A stone is never drawn over now: the placement is refused before the removal.
        {"a stone drawn over by the other colour", 1, {1.2f, 1.1f, 2.1f, 1, 99.9f}, "bad placement on line 3"},
        {"the first entry whole, shown as a black stone", 1, {1, 2.2f, 1, 99.9f}, ""},
        {"a handicap stone taken by White", 2, {61.1f, 301.1f, 2.2f, 61, 99.9f}, ""},
        {"a handicap stone taken by Black", 2, {61.1f, 2.2f, 3.1f, 61, 99.9f}, "bad removal on line 5"},
        {"a whole entry after the handicap stones, shown as a stone", 2, {61.1f, 2, 3.2f, 2, 99.9f}, ""},
        {"in an even game .1 stones are moves", 1, {61.1f, 2.2f, 61, 99.9f}, ""},
        {"anything after the end marker", 1, {1.2f, 2.1f, 99.9f, 7, 7, 2}, ""},
        {"every stone of the board but one", 1, wholeBoard, ""},
        {"one more than the board held", 1, oneMore, "bad removal on line 723"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gibo gibo = EvenCapture();
        gibo.GameMode = c.mode;
        gibo.Entries = c.entries;
        gibo.Entries.resize(std::max<std::size_t>(c.entries.size(), kRecordLines), 0.0f);
        std::string error;
        const auto read = ReadGibo(WriteGibo(gibo), &error);
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            ASSERT_TRUE(read);
            EXPECT_EQ(*read, gibo);
        } else {
            EXPECT_FALSE(read);
        }
    }
}

// What the game writes never puts a stone where the replay shows one: play refuses such a point,
// a take-back overwrites what it undid, the handicap stones stand on points of their own.
TEST(GiboFile, APlacementMustGoWhereTheReplayShowsNoStone) {
    struct Case {
        const char* what;
        int mode;
        std::vector<float> entries;
        std::string error;  // "" when the file is taken
    };
    const Case cases[] = {
        {"a stone on a stone of the other colour", 1, {1.2f, 2.1f, 2.2f, 99.9f}, "bad placement on line 4"},
        {"a stone on one of its own colour", 1, {1.2f, 2.1f, 3.2f, 1.2f, 99.9f}, "bad placement on line 5"},
        {"a stone on a point whose stone was taken", 1, {1.2f, 2.1f, 1, 3.2f, 1.1f, 99.9f}, ""},
        {"two handicap stones on one point", 2, {61.1f, 301.1f, 61.1f, 2.2f, 99.9f}, "bad placement on line 4"},
        {"a move on a handicap stone", 2, {61.1f, 301.1f, 301.2f, 99.9f}, "bad placement on line 4"},
        {"a whole first entry, then a stone on it", 1, {5, 5.2f, 99.9f}, "bad placement on line 3"},
        {"after the end marker anything", 1, {1.2f, 99.9f, 1.2f, 1.1f}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gibo gibo = EvenCapture();
        gibo.GameMode = c.mode;
        gibo.Entries = c.entries;
        gibo.Entries.resize(kRecordLines, 0.0f);
        std::string error;
        const auto read = ReadGibo(WriteGibo(gibo), &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(read.has_value(), c.error.empty());
    }
}

// Header lines as a player may write them by hand: blanks after the commas, words after the
// numbers, names and messages too long for their place.
TEST(GiboFile, ReadsAHeaderWrittenByHandAsItStands) {
    struct Case {
        std::string line;
        int mode;
        std::array<std::string, 2> names;  // leading blanks kept, as names are saved
        std::array<float, 2> totals;
        std::array<int, 2> houses;
        const char* code;
        std::string message;
    };
    const Case cases[] = {
        {"1, KIM, LEE, 0, 0, 0, 0, WB, WHITE's Bool-Gye Seung !!!....", 1, {" KIM", " LEE"}, {0, 0}, {0, 0},
         "WB", "WHITE's Bool-Gye Seung !!!...."},
        {" 1 ,KIM,LEE, 0 , 0 , 0 , 0 ,   BB,   BLACK's Bool-Gye Seung !!!....   ", 1, {"KIM", "LEE"}, {0, 0},
         {0, 0}, "BB", "BLACK's Bool-Gye Seung !!!....   "},
        {" 2 x, PARK ,CHOI, 20 points , 15.5 with komi, 12 houses,7 h, WC, WHITE's  9.5 JIB SEUNG", 2,
         {" PARK", "CHOI"}, {20, 15.5f}, {12, 7}, "WC", "WHITE's  9.5 JIB SEUNG"},
        {" 1 ,KIMCHI,  LEE SEDOL, 0 , 0 , 0 , 0 ,BB, " + std::string(38, 'x') + "yyzz", 1, {"KIMCH", "  LEE"},
         {0, 0}, {0, 0}, "BB", std::string(38, 'x') + "yy"},
        {" 1 ,,, 0 , 0 , 0 , 0 ,  ,  ", 1, {"", ""}, {0, 0}, {0, 0}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto read = ReadGibo(WithLine(1, c.line), &error);
        ASSERT_TRUE(read) << error;
        const Gibo wanted{c.mode, c.names, c.totals, c.houses, c.code, c.message, EvenCapture().Entries};
        EXPECT_EQ(*read, wanted);
        // Once saved again it reads back the same.
        const auto again = ReadGibo(WriteGibo(*read), &error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(*again, wanted);
    }
}

// A header and 500 entries, every point taken by a stone and then white stones taken off, none
// of them the end marker.
std::string NoEndMarker() {
    std::string text = WithLine(2, " 20.1 ", 1);
    for (float entry : test::FullBoardThenCaptures(500)) text += GiboNumber(entry) + "\r\n";
    return text;
}

TEST(GiboFile, TakesTheFileAsItComes) {
    const std::string crlf = DataFile("even_capture.gib");
    std::string lf = crlf;
    std::erase(lf, '\r');
    struct Case {
        const char* what;
        std::string text;
        std::size_t entries;
        float last;
    };
    const Case cases[] = {
        {"LF line ends", lf, 500, 0.0f},
        {"no line end after the last line", crlf.substr(0, crlf.size() - 2), 500, 0.0f},
        {"empty lines at the very end", crlf + "\r\n\n", 500, 0.0f},
        {"old values after the end marker", WithLine(401, " 55.2 "), 500, 0.0f},
        {"no end marker at all", NoEndMarker(), 500, 278.0f},
        {"more than 500 entries", crlf + " 37.1 \r\n 18 \r\n", 502, 18.0f},
        {"a byte-order mark in front", kByteOrderMark + crlf, 500, 0.0f},
        {"a byte-order mark and LF line ends", kByteOrderMark + lf, 500, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto read = ReadGibo(c.text, &error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->Name, EvenCapture().Name);
        EXPECT_EQ(read->ResultMessage, EvenCapture().ResultMessage);
        EXPECT_EQ(read->Entries.size(), c.entries);
        EXPECT_EQ(read->Entries.back(), c.last);
    }
}

// The largest file a load reads (4 MiB: the platform refuses a larger one), filled with `line`
// after the header and `first`, and ended by `last`.
std::string LargestFile(std::string_view first, std::string_view line, std::string_view last) {
    constexpr std::size_t kLargestFile = 4 << 20;
    std::string text = WithLine(2, " 20.1 ", 1) + std::string(first);
    const std::size_t lines = (kLargestFile - text.size() - last.size()) / line.size();
    text.reserve(kLargestFile);
    for (std::size_t i = 0; i < lines; ++i) text += line;
    return text + std::string(last);
}

std::size_t LineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// However its lines come, a file as large as a load takes is read to its last line, every line
// checked: the time it takes grows with the file and no faster.
TEST(GiboFile, ReadsTheLargestFileToItsLastLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // "" when taken
        float last;
    };
    // Black on 2, then white on 1 taking it and black on 2 taking that, over and over.
    const std::string recaptures = " 1.2 \r\n 2 \r\n 2.1 \r\n 1 \r\n";
    const std::string captures = LargestFile(" 2.1 \r\n", recaptures, " 99.9 \r\n");
    const std::string badEnd = LargestFile(" 2.1 \r\n", recaptures, " 5 \r\n");
    const std::string shortLines = LargestFile(" 20.1\n 99.9\n", "1\n", "7\n");
    const std::string noEnd = LargestFile(" 2.1 \r\n", recaptures, " 1.2 \r\n");
    const Case cases[] = {
        {"placements and captures", captures, "", kEndMarker},
        {"the shortest lines, after the end marker", shortLines, "", 7},
        {"placements without an end marker", noEnd, "", 1.2f},
        {"a removal of nothing on the last line", badEnd,
         "bad removal on line " + std::to_string(LineCount(badEnd)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto read = ReadGibo(c.text, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_LE(error.size(), 28u) << "must fit the message row after \"Can't Load: \"";
        if (!c.error.empty()) continue;
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Entries.size(), LineCount(c.text) - 1);
        EXPECT_EQ(read->Entries.back(), c.last);
    }
}

}  // namespace
}  // namespace kalmiro
