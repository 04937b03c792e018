// Tygem's records imported: the header's names, ranks, result, komi and handicap, its Korean
// (CP949) text, the moves; the built program's --import with its refusals and warnings; and an
// imported game replayed to the position a Go program reads from the same game written in SGF.

#include "sgf/tygem.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "board/board.h"
#include "record/entry.h"
#include "sgf/text.h"
#include "sgf_support.h"

namespace kalmiro::sgf {
namespace {

using test::ReadFile;
using test::WriteFile;

// Korean text as a Tygem header holds it.
std::string Cp949(std::string_view utf8) {
    const iconv_t converter = iconv_open("CP949", "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    std::string in(utf8), out(in.size() * 2 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    EXPECT_NE(iconv(converter, &from, &left, &to, &room), static_cast<std::size_t>(-1)) << utf8;
    iconv_close(converter);
    out.resize(out.size() - room);
    return out;
}

// A record of Tygem's form: the header's fields "KEY=VALUE" (in CP949), then the move lines.
std::string Record(const std::vector<std::string>& header, const std::vector<std::string>& moves) {
    std::string text = "\\HS\r\n";
    for (const std::string& field : header) text += "\\[" + Cp949(field) + "\\]\r\n";
    text += "\\HE\r\n\\GS\r\n";
    for (const std::string& move : moves) text += move + "\r\n";
    return text + "\\GE\r\n";
}

std::string Texts(const std::vector<Note>& notes) {
    std::string texts;
    for (const Note& note : notes)
        texts += std::to_string(note.where.line) + ":" + std::to_string(note.where.column) + " " + note.text + "\n";
    return texts;
}

std::string RootValue(const Collection& game, std::string_view ident) {
    const Property* property = game.nodes.front().Find(ident);
    return property ? property->values.front() : "(none)";
}

const std::vector<std::string> kTwoMoves = {"INI 0 1 0 &4", "STO 0 1 1 15 3", "STO 0 2 2 3 15"};

TEST(TygemHeader, NamesRanksResultAndKomiAsImported) {
    struct Case {
        std::vector<std::string> header;
        std::array<const char*, 2> names;
        const char* code;
        float margin;        // Black's total less White's, for a count
        const char* notes;  // every note, "LINE:COLUMN text" a line
    };
    const Case kCases[] = {
        {{"GAMEBLACKNAME=Park (5D)", "GAMEWHITENAME=Choi(3d)", "GAMERESULT=백 3집반 승"},
         {"Park", "Choi"},
         "WC",
         -3.5f,
         "2:17 Black's rank \"5d\" is not kept: a record holds names only\n"
         "3:17 White's rank \"3d\" is not kept: a record holds names only\n"},
        {{"GAMEBLACKNAME=Kim", "GAMEBLACKLEVEL=2단", "GAMERESULT=흑 불계승"}, {"Kim", ""}, "BB", 0,
         "3:18 Black's rank \"2d\" is not kept: a record holds names only\n"},
        {{"GAMERESULT=백 시간승"}, {"", ""}, "BT", 0, ""},  // Black's time ran out
        {{"GAMERESULT=흑 시간패"}, {"", ""}, "BT", 0, ""},
        {{"GAMERESULT=흑 반집승"}, {"", ""}, "BC", 0.5f, ""},
        {{"GAMERESULT=흑 12집 승"}, {"", ""}, "BC", 12, ""},
        {{"GAMERESULT=White wins by resignation"}, {"", ""}, "WB", 0, ""},
        {{"GAMERESULT=Black wins by 2.5 points"}, {"", ""}, "BC", 2.5f, ""},
        // Without the result in words, the codes of GAMEINFOMAIN; the margin is in tenths.
        {{"GAMEINFOMAIN=GBKIND:3,GRLT:0,ZIPSU:75,GONGJE:5500,"}, {"", ""}, "BC", 7.5f, ""},
        {{"GAMEINFOMAIN=GRLT:4,ZIPSU:0,"}, {"", ""}, "WB", 0, ""},
        {{"GAMEINFOMAIN=GRLT:7,"}, {"", ""}, "WT", 0, ""},
        {{"GAMERESULT=흑 불계승", "GAMEINFOMAIN=GRLT:1,ZIPSU:35,"}, {"", ""}, "BB", 0, ""},
        {{"GAMEINFOMAIN=GRLT:5,"},
         {"", ""},
         "",
         0,
         "2:16 the result GRLT:5 is of no kind known here: the game is taken as without one\n"
         "1:1 the game has no result (RE): the record says \"Imported from SGF\"\n"},
        {{"GAMERESULT=무승부"}, {"", ""}, "", 0,
         "2:14 the result \"무승부\" has no form in a record: it is kept as the message only\n"},
        // The komi in its forms; the game counts 5.5 and says so of any other.
        {{"GAMEGONGJE=65", "GAMERESULT=B+R"}, {"", ""}, "BB", 0,
         "2:14 komi \"6.5\" is not kept: the game counts 5.5; the result keeps its margin\n"},
        {{"GAMEINFOMAIN=GRLT:3,DUM:6500,"}, {"", ""}, "BB", 0,
         "2:16 komi \"6.5\" is not kept: the game counts 5.5; the result keeps its margin\n"},
        {{"GAMEKOMI=5.5", "GAMEGONGJE=x", "GAMERESULT=B+R"}, {"", ""}, "BB", 0,
         "3:14 the komi \"x\" is of no form known here: skipped\n"},
        // A name from the nickname or the account when the name is empty; "Tobi Yama" cut.
        {{"GAMEBLACKNAME=", "GAMEBLACKNICK=Nick", "WUSERINFO=WID:lee77,WLV:27,", "GAMERESULT=B+R"},
         {"Nick", "lee77"}, "BB", 0, ""},
        // A name in Hangul alone becomes the account's, which the screen can show.
        {{"GAMEBLACKNAME=김수 (5단)", "BUSERINFO=BID:kimsu,BLV:22,", "GAMEWHITENAME=Lee 이", "WUSERINFO=WID:lee77,",
          "GAMERESULT=B+R"},
         {"kimsu", "Lee"}, "BB", 0,
         "2:17 Black's name \"김수\" has no letter the screen shows: the account \"kimsu\" stands for it\n"
         "2:17 Black's rank \"5d\" is not kept: a record holds names only\n"
         "4:17 White's name \"Lee 이\" is kept as \"Lee\": a record holds five letters of the keyboard and no "
         "comma\n"},
        {{"GAMEBLACKNAME=Tobi Yama", "GAMERESULT=B+R"}, {"Tobi", ""}, "BB", 0,
         "2:17 Black's name \"Tobi Yama\" is kept as \"Tobi\": a record holds five letters of the keyboard and no "
         "comma\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.header));
        std::vector<Note> notes;
        const Gibo gibo = TygemToGibo(Record(c.header, kTwoMoves), &notes);
        EXPECT_EQ(gibo.Name, (std::array<std::string, 2>{c.names[0], c.names[1]}));
        EXPECT_EQ(gibo.ResultCode, c.code);
        if (std::string(c.code).ends_with("C")) {
            EXPECT_EQ(gibo.Total[kBlack] - gibo.Total[kWhite], c.margin);
        }
        EXPECT_EQ(Texts(notes), c.notes);
        EXPECT_EQ(test::PlayedEntries(gibo), (std::vector<float>{73.1f, 289.2f, kEndMarker}));
    }
}

TEST(TygemHeader, KoreanTextIsDecodedAndByteOfNoCharacterSaid) {
    std::vector<Note> notes;
    // A name in Hangul and the rank as Korean writes it; one header already in UTF-8.
    std::string text = Record({"GAMEBLACKNAME=김수 (5단)", "GAMERESULT=흑 불계승"}, kTwoMoves);
    text.insert(text.find("\\HE"), "\\[" + Cp949("GAMEWHITENAME=박 ") + "\xFF\\]\r\n");
    text.insert(text.find("\\HE"), "\\[GAMEPLACE=\xED\x83\x80\xEC\x9D\xB4\xEC\xA0\x9C\\]\r\n");
    const Collection game = ReadTygem(text, &notes);
    EXPECT_EQ(RootValue(game, "PB"), "김수");
    EXPECT_EQ(RootValue(game, "BR"), "5d");
    EXPECT_EQ(RootValue(game, "PW"), "박 ?");
    EXPECT_EQ(RootValue(game, "RE"), "B+R");
    EXPECT_EQ(RootValue(game, "CA"), "UTF-8");
    EXPECT_EQ(Texts(notes),
              "4:17 1 byte of no Korean (CP949) character, read as '?'\n"
              "2:17 Black's rank \"5d\" is not kept: a record holds names only\n");
    // The converter says in UTF-8 what it cannot keep of the names.
    notes.clear();
    const Gibo gibo = TygemToGibo(text, &notes);
    EXPECT_EQ(gibo.Name, (std::array<std::string, 2>{"Black", "White"}));
    EXPECT_NE(Texts(notes).find("Black's name \"김수\" is kept as \"Black\": the screen shows none of its letters"),
              std::string::npos)
        << Texts(notes);
}

TEST(TygemMoves, PointsPassesHandicapAndLinesOfNoMove) {
    struct Case {
        std::vector<std::string> header, moves;
        std::vector<float> entries;  // up to the end marker
        const char* notes;
        int mode = 1;
    };
    const Case kCases[] = {
        // X from the left, Y from the top, both from 0: the corners.
        {{}, {"STO 0 1 1 0 0", "STO 0 2 2 18 0", "STO 0 3 1 0 18", "STO 0 4 2 18 18"},
         {1.1f, 19.2f, 343.1f, 361.2f, kEndMarker}, ""},
        // A pass is the other colour's and dropped; lines of another kind are skipped.
        {{}, {"2 1 0", "119 0 &4", "INI 0 1 0 &4", "STO 0 1 1 15 3", "SKI 0 2", "STO 0 3 1 3 15", "WOW"},
         {73.1f, 289.1f, kEndMarker},
         "5:1 the line \"2 1 0\" is no move (INI, STO or SKI): skipped\n"
         "11:1 ... and 2 more lines that are no move skipped, the last here\n"
         "9:1 move 2 W[]: the pass is dropped, the game has no pass\n"},
        // Handicap stones on their usual points; White moves first.
        {{}, {"INI 0 1 4 &4", "STO 0 1 2 2 2"}, {73.1f, 289.1f, 301.1f, 61.1f, 41.2f, kEndMarker},
         "5:9 4 handicap stones, on the usual points: pd dp pp dd\n", 2},
        {{"GAMEHANDICAP=3"}, {"STO 0 1 2 9 9"}, {73.1f, 289.1f, 301.1f, 181.2f, kEndMarker},
         "2:16 3 handicap stones, on the usual points: pd dp pp\n", 2},
        {{"GAMEHANDICAP=2"}, {"INI 0 1 9 &4", "INI 0 1 2", "STO 0 1 2 0 0"},
         {73.1f, 289.1f, 301.1f, 61.1f, 175.1f, 187.1f, 67.1f, 295.1f, 181.1f, 1.2f, kEndMarker},
         "7:1 a second INI line: skipped\n"
         "2:16 the header's handicap 2 is not the moves' (INI) 9: the moves' counts\n"
         "6:9 9 handicap stones, on the usual points: pd dp pp dd dj pj jd jp jj\n", 2},
        // One stone is no handicap.
        {{}, {"INI 0 1 1 &4", "STO 0 1 1 3 3"}, {61.1f, kEndMarker}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        std::vector<Note> notes;
        std::vector<std::string> header = c.header;
        header.push_back("GAMERESULT=B+R");
        const Gibo gibo = TygemToGibo(Record(header, c.moves), &notes);
        EXPECT_EQ(test::PlayedEntries(gibo), c.entries);
        EXPECT_EQ(gibo.GameMode, c.mode);
        EXPECT_EQ(Texts(notes), c.notes);
    }
}

// What a refusal or a warning quotes of the file is printable text: a control character is '?',
// a byte of no character "\xNN", so that a message never carries a raw byte of the file.
TEST(TygemMessages, QuoteTheFileInPrintableText) {
    struct Case {
        std::string text;
        const char* said;  // the refusal, or the notes
    };
    const std::string kHeader = "\\HS\r\n\\[GAMERESULT=B+R\\]\r\n\\HE\r\n";
    const Case kCases[] = {
        {kHeader + "\\GS\r\nINI 0 1 " + std::string("\0\x9E" "1", 3) + " &4\r\n\\GE\r\n",
         "INI's handicap \"?\\x9E1\" is none of 0 to 9 stones"},
        {kHeader + "\\GS\r\nSTO 0 1 1 \xC0 3\r\n\\GE\r\n", "STO takes five numbers: \"\\xC0\" is none"},
        {kHeader + "\\GS\r\nWOW\xFF\x07\r\nSTO 0 1 1 15 3\r\n\\GE\r\n",
         "5:1 the line \"WOW\\xFF?\" is no move (INI, STO or SKI): skipped\n"},
        {"\\HS\r\n\\[GAMERESULT=B+R\\]\r\n\\[GAMEKOMI=6\x01" "5\\]\r\n\\HE\r\n\\GS\r\nSTO 0 1 1 15 3\r\n\\GE\r\n",
         "3:12 the komi \"6?5\" is of no form known here: skipped\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Printable(c.text));
        std::vector<Note> notes;
        std::string said;
        try {
            TygemToGibo(c.text, &notes);
            said = Texts(notes);
        } catch (const Error& e) {
            said = e.what();
            EXPECT_EQ(Printable(said), said);
        }
        for (const Note& note : notes) EXPECT_EQ(Printable(note.text), note.text);
        EXPECT_NE(said.find(c.said), std::string::npos) << Printable(said);
    }
}

TEST(TygemImport, ToldByItsContent) {
    const std::string tygem = Record({"GAMERESULT=B+R"}, kTwoMoves);
    EXPECT_EQ(KindOfRecord(tygem), RecordKind::Tygem);
    EXPECT_EQ(KindOfRecord("\xEF\xBB\xBF\r\n \\GS\r\n\\GE"), RecordKind::Tygem);
    EXPECT_EQ(KindOfRecord(" (;B[aa])"), RecordKind::Sgf);
    EXPECT_EQ(KindOfRecord(" 1 ,A,B, 0 , 0 , 0 , 0 ,BB,x\r\n"), RecordKind::Gibo);
    EXPECT_EQ(KindOfRecord(""), RecordKind::Gibo);
    EXPECT_EQ(ImportToGibo(tygem, nullptr), TygemToGibo(tygem, nullptr));
    EXPECT_EQ(ImportToGibo("(;RE[B+R];B[pd];W[dp])", nullptr), TygemToGibo(tygem, nullptr));
    const std::string gibo = WriteGibo(TygemToGibo(tygem, nullptr));
    try {
        ImportToGibo(gibo, nullptr);
        ADD_FAILURE() << "a GIBO record is imported";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "this is a GIBO record already: menu 3 loads it as it is");
    }
}

class TygemProgram : public test::SgfFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        program_ = test::Program();
        if (program_.empty()) GTEST_SKIP() << "KALMIRO names no program (the test registration sets it)";
    }
    test::Ran Run(const std::string& arguments) { return test::RunCommand(program_ + " " + arguments); }
    std::string program_;
};

TEST_F(TygemProgram, RefusalsNameTheLineAndColumn) {
    struct Case {
        std::string text;
        const char* message;  // after "kalmiro: bad.gib:"
    };
    const Case kCases[] = {
        {"\\HS\r\n\\[GAMEBLACKNAME=Kim\\]\r\n",
         "1:1: the header is not closed: \\HE missing before the end of the file"},
        {"\\HS\r\n\\[GAMEBLACKNAME=Kim\\]\r\n\\GS\r\n\\GE\r\n",
         "3:1: the header is not closed: \\HE missing before \\GS"},
        {"\\HS\r\n\\HE\r\n", "3:1: no moves in the file: a Tygem record has them between \\GS and \\GE"},
        {"\\HS\r\n\\HE\r\nSTO 0 1 1 3 3\r\n",
         "3:1: unexpected text outside the header (\\HS ... \\HE) and the moves (\\GS ... \\GE)"},
        {"\\GS\r\nSTO 0 1 1 3 3\r\n", "1:1: the moves are not closed: \\GE missing before the end of the file"},
        {"\\GS\r\nSTO 0 1 1 15\r\n\\GE\r\n", "2:1: STO takes five numbers: STO 0 MOVE COLOUR X Y"},
        {"\\GS\r\nSTO 0 1 1 15 x3\r\n\\GE\r\n", "2:14: STO takes five numbers: \"x3\" is none"},
        {"\\GS\r\nSTO 0 1 3 15 3\r\n\\GE\r\n", "2:9: STO colour 3: 1 is Black, 2 is White"},
        {"\\GS\r\n  STO 0 1 1 19 3\r\n\\GE\r\n", "2:13: STO point 19 3 lies off the 19x19 board (0 to 18 each)"},
        {"\\GS\r\nINI 0 1 12 &4\r\n\\GE\r\n", "2:9: INI's handicap \"12\" is none of 0 to 9 stones"},
        {"\\GS\r\nINI 0 1\r\n\\GE\r\n", "2:1: INI takes the handicap as its fourth field: INI 0 1 HANDICAP"},
        // The conversion's own refusals point at the move's line.
        {"\\GS\r\nSTO 0 1 1 3 3\r\nSTO 0 2 2 3 3\r\n\\GE\r\n", "3:1: move 2 W[dd] is played on a stone"},
        {"\\GS\r\nINI 0 1 2 &4\r\nSTO 0 1 1 3 3\r\n\\GE\r\n",
         "3:1: move 1 B[dd]: Black moves first after the handicap stones, but in a record of a handicap game White "
         "moves first"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        WriteFile("bad.gib", c.text);
        const test::Ran ran = Run("--import bad.gib game.gib");
        EXPECT_EQ(ran.exitCode, 2);
        // The refusal is the last line, after any warning.
        EXPECT_EQ(ran.err.substr(ran.err.rfind("kalmiro: bad.gib:")),
                  std::string("kalmiro: bad.gib:") + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists("game.gib"));
    }
    // A record of the game's own is not imported again.
    WriteFile("game.gib", WriteGibo(TygemToGibo(Record({"GAMERESULT=B+R"}, kTwoMoves), nullptr)));
    const test::Ran own = Run("--import game.gib");
    EXPECT_EQ(own.exitCode, 2);
    EXPECT_EQ(own.err, "kalmiro: game.gib: this is a GIBO record already: menu 3 loads it as it is\n");
}

// Black's handicap of two; Black takes a white stone in three corners, White a black one in the fourth.
const std::vector<std::string> kCaptures = {
    "INI 0 1 2 &4",
    "STO 0 1 2 0 0",   "STO 0 2 1 1 0",   "STO 0 3 2 9 9",   "STO 0 4 1 0 1",    // Black takes aa
    "STO 0 5 2 18 18", "STO 0 6 1 17 18", "STO 0 7 2 10 10", "STO 0 8 1 18 17",  // and ss
    "STO 0 9 2 17 0",  "STO 0 10 1 16 0", "STO 0 11 2 18 1", "STO 0 12 1 17 1",
    "STO 0 13 2 11 11", "STO 0 14 1 18 0",  "STO 0 15 2 1 18",  "STO 0 16 1 0 18",   // Black takes ra
    "STO 0 17 2 0 17",                                                            // White takes as
};
// The same game as a Go program's SGF of its own form.
const char* kCapturesTwin =
    "(;GM[1]FF[4]CA[UTF-8]SZ[19]HA[2]AB[pd][dp]\n"
    ";W[aa];B[ba];W[jj];B[ab];W[ss];B[rs];W[kk];B[sr];W[ra];B[qa];W[sb];B[rb];W[ll];B[sa]\n;W[bs];B[as];W[ar])\n";

TEST_F(TygemProgram, AGameWithHandicapAndCapturesIsImportedAndReplayed) {
    if (!std::filesystem::exists(test::kGnuGo)) KALMIRO_MISSING_TOOL("GNU Go (Debian package gnugo) is not installed");
    WriteFile("tygem.gib",
              Record({"GAMEBLACKNAME=김수 (5단)", "GAMEWHITENAME=Lee (6D)", "GAMERESULT=흑 불계승"}, kCaptures));
    const test::Ran ran = Run("--import tygem.gib game.gib");
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.err,
              "kalmiro: tygem.gib:2:17: warning: Black's rank \"5d\" is not kept: a record holds names only\n"
              "kalmiro: tygem.gib:3:17: warning: White's rank \"6d\" is not kept: a record holds names only\n"
              "kalmiro: tygem.gib:7:9: warning: 2 handicap stones, on the usual points: pd dp\n"
              "kalmiro: tygem.gib:2:17: warning: Black's name \"김수\" is kept as \"Black\": the screen shows none "
              "of its letters\n");
    const Gibo gibo = *ReadGibo(ReadFile("game.gib"), nullptr);
    EXPECT_EQ(gibo.Name, (std::array<std::string, 2>{"Black", "Lee"}));
    EXPECT_EQ(gibo.ResultCode, "BB");
    // The old name of the option takes it too, to the same record.
    EXPECT_EQ(Run("--from-sgf tygem.gib").out, ReadFile("game.gib"));

    WriteFile("twin.sgf", kCapturesTwin);
    std::string complaint;
    const std::string seen = test::GnuGoBoard("twin.sgf", &complaint);
    EXPECT_EQ(complaint, "");
    const std::string board = test::RecordBoard(gibo);
    EXPECT_EQ(test::Rows(board), test::Rows(seen));
    EXPECT_EQ(std::count(board.begin(), board.end(), 'X'), 2 + 8 - 1);
    EXPECT_EQ(std::count(board.begin(), board.end(), 'O'), 9 - 3);

    // The replay in the driver: the handicap stones at once, then a move a key, to the result.
    std::string script = "keys 3\nline \"game.gib\"\nkeys";
    for (std::size_t i = 1; i < kCaptures.size(); ++i) script += " SPACE";
    auto session = test::Play(script + "\n");
    EXPECT_EQ(SceneName(session->game.Scene), "MenuReturn");
    EXPECT_EQ(test::TextRow(session->platform.screen(), 1), "Press any key to Goto Menu              ");
    EXPECT_EQ(test::ReplayMismatches(session->game, session->platform.screen(), seen, PointAt(18, 1)), "");
}

}  // namespace
}  // namespace kalmiro::sgf
