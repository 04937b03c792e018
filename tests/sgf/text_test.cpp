// Text of records from elsewhere: decoded by the set a record names, as UTF-8, or by a guess;
// names as the screen shows them; texts as a message prints them; results in the Chinese,
// Japanese and Korean ways.

#include "sgf/text.h"

#include <gtest/gtest.h>

#include "other_scripts.h"
#include "platform/utf8.h"

namespace kalmiro::sgf {
namespace {

using namespace test;  // the names and results of other scripts

TEST(RecordText, IsDecodedByTheSetItNamesAsUtf8OrByAGuess) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* hint;
        const char* text;
    };
    const Case kCases[] = {
        {"GB2312, read as GB18030", kLeeChangho, "GB2312", "李昌镐"},
        {"gbk in small letters", kLeeChangho, "gbk", "李昌镐"},
        {"GB18030", kLeeChangho, "GB18030", "李昌镐"},
        {"Shift_JIS", kIyamaYuta, "Shift_JIS", "井山裕太"},
        {"SJIS", kChoU, "SJIS", "張栩"},
        {"a backslash as a second byte", "\x95\\", "Shift_JIS", "表"},
        {"EUC-KR, read as CP949", kLeeChangHo, "EUC-KR", "이창호"},
        {"KS C 5601", kLeeChangHo, "ks_c_5601-1987", "이창호"},
        {"Latin-1", "J\xF6rg M\xFCller", "ISO-8859-1", "Jörg Müller"},
        {"UTF-8, named", "김 Kim", "UTF-8", "김 Kim"},
        {"UTF-8, unnamed", "井山裕太", "", "井山裕太"},
        {"a set the decoder does not know, on UTF-8", "Jörg", "no such set", "Jörg"},
        {"a byte UTF-8 has no place for", "K\xFFim", "utf8", "K\uFFFDim"},
        {"a byte the set cannot read", "Lee\x80", "EUC-KR", "Lee\uFFFD"},
        {"a character cut short at the end", "Lee\xC0", "CP949", "Lee\uFFFD"},
        {"a pair the set cannot read at the very end", "Lee\xA2\xE8", "CP949", "Lee\uFFFD"},
        {"plain ASCII, any set", "Kim", "Shift_JIS", "Kim"},
        {"a set that does not read ASCII as ASCII is no record's", "Kim", "UTF-16", "Kim"},
        {"nor is EBCDIC", "Kim", "IBM037", "Kim"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeText(c.bytes, c.hint), c.text);
    }
    // The sets by the names the decoder has for them, and those it would show in a message.
    EXPECT_EQ(KnownCharset("utf-16"), "");
    EXPECT_EQ(KnownCharset("Shift_JIS"), "CP932");
    EXPECT_EQ(KnownCharset("windows-1252"), "CP1252");
    EXPECT_EQ(KnownCharset("ISO-8859-7"), "ISO-8859-7");
}

// A file that names no set: its texts of another script together are enough for the detector,
// where one short name alone is not. A wrong guess is worse than none.
TEST(RecordText, GuessesTheSetOfAFilesTextsAndNoSetItCannotTrust) {
    struct Case {
        const char* what;
        std::string sample;
        const char* set;
        const char* name;  // the first text of the sample read in that set
    };
    const Case kCases[] = {
        {"Chinese names and result", std::string(kLeeChangho) + "\n" + kChoHunhyunGb + "\n" + kBlackByResignationGb,
         "GB18030", "李昌镐"},
        {"Japanese names and result", std::string(kIyamaYuta) + "\n" + kChoU + "\n" + kBlackByResignationSjis, "CP932",
         "井山裕太"},
        {"Korean names and result", std::string(kLeeChangHo) + "\n" + kChoHunhyunKr + "\n" + kBlackByResignationKr,
         "CP949", "이창호"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string set = GuessCharset(c.sample);
        EXPECT_EQ(set, c.set);
        EXPECT_EQ(DecodeText(c.sample.substr(0, c.sample.find('\n')), set), c.name);
    }
    // One text alone may be too little to judge, but is never judged wrong.
    const std::pair<const char*, const char*> kAlone[] = {
        {kLeeChangho, "GB18030"},         {kChoHunhyunGb, "GB18030"},      {kBlackByResignationGb, "GB18030"},
        {kBlackBy3AndAHalfGb, "GB18030"}, {kIyamaYuta, "CP932"},           {kChoU, "CP932"},
        {kBlackByResignationSjis, "CP932"}, {kWhiteBy3AndAHalfSjis, "CP932"}, {kOnTimeSjis, "CP932"},
        {kLeeChangHo, "CP949"},           {kChoHunhyunKr, "CP949"},        {kBlackByResignationKr, "CP949"},
        {kWhiteBy3AndAHalfKr, "CP949"},   {kBlackOnTimeKr, "CP949"},       {kIyamaYutaGb, "GB18030"},
        {kIyamaYutaKr, "CP949"},
    };
    for (const auto& [text, set] : kAlone) {
        const std::string guess = GuessCharset(text);
        EXPECT_TRUE(guess.empty() || guess == set) << Printable(text) << ": " << guess;
    }
    EXPECT_EQ(GuessCharset("Kim Lee"), "");  // ASCII needs no guess
    EXPECT_EQ(GuessCharset("\xFF\xFE\xFF"), "");
}

// Whatever the guess, a name of another script never becomes letters its bytes are not: the
// second bytes of Shift-JIS go with their first.
TEST(RecordText, NeverReadsTheSecondBytesOfAScriptAsLetters) {
    for (const char* name : {kIyamaYuta, kChoU, kLeeChangho, kLeeChangHo}) {
        SCOPED_TRACE(Printable(name));
        const std::string text = DecodeText(name, "");
        ASSERT_TRUE(utf8::Decode(text)) << Printable(text);
        EXPECT_EQ(NameForScreen(text, "Black"), "Black") << text;
    }
}

TEST(RecordText, NamesKeepWhatTheScreenShows) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case kCases[] = {
        {"Kim", "Kim"},
        {"Jörg Müller", "Jorg Muller"},
        {"Lǚ Bù", "Lu Bu"},
        {"Ｋｉｍ", "Kim"},
        {"李昌镐 Lee Changho", "Lee Changho"},
        {"Lee Changho (李昌镐)", "Lee Changho"},
        {"이창호 (Lee Changho)", "Lee Changho"},
        {"(Lee) (Cho)", "(Lee) (Cho)"},
        {"이창호[9단]", "9"},
        {"李昌镐", "Black"},
        {"井山裕太", "Black"},
        {"\uFFFD\uFFFD", "Black"},
        {"() 李", "Black"},
        {"李 ,", "Black"},
        // Shown whole: as it stands.
        {"()", "()"},
        {"  Kim   Lee ", "  Kim   Lee "},
        {"", ""},
        {"Park  Junghwan\u3000", "Park Junghwan"},
        {"Ōhashi Hirofumi", "Ohashi Hirofumi"},
        {"Gu Li 2", "Gu Li 2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameForScreen(c.name, "Black"), c.shown);
        EXPECT_EQ(NameForScreen(c.shown, "Black"), c.shown);  // and again: the same
    }
}

TEST(RecordText, PrintsUtf8AndEscapesEveryOtherByte) {
    struct Case {
        std::string text;
        const char* printed;
    };
    const Case kCases[] = {
        {"Kim", "Kim"},
        {"이창호", "이창호"},
        {kIyamaYuta, "\\x88\\xE4\\x8ER\\x97T\\x91\\xBE"},
        {"tab\there\n", "tab?here?"},
        {"cut \xEC\x9D", "cut \\xEC\\x9D"},
        {"\xC0\x80", "\\xC0\\x80"},  // a longer spelling than the character needs
    };
    for (const Case& c : kCases) EXPECT_EQ(Printable(c.text), c.printed);
}

TEST(RecordText, ReadsResultsInTheChineseJapaneseAndKoreanWays) {
    struct Case {
        const char* written;
        const char* result;
    };
    const Case kCases[] = {
        // Resignation.
        {"黑中盘胜", "B+R"},
        {"白中盘胜", "W+R"},
        {"白中盤勝", "W+R"},
        {"黒中押し勝ち", "B+R"},
        {"白中押勝", "W+R"},
        {"黒番中押し勝ち", "B+R"},
        {"흑 불계승", "B+R"},
        {"백불계승", "W+R"},
        // Points; a Chinese stone is two.
        {"黑胜3目半", "B+3.5"},
        {"白胜0.5目", "W+0.5"},
        {"黒3目半勝ち", "B+3.5"},
        {"白半目勝ち", "W+0.5"},
        {"白１２目勝ち", "W+12"},
        {"백 3.5집승", "W+3.5"},
        {"흑 3집반승", "B+3.5"},
        {"흑 반집승", "B+0.5"},
        {"黑胜1/4子", "B+0.5"},
        {"白胜2又3/4子", "W+5.5"},
        {"黑胜7子", "B+14"},
        {"黑胜3.5", "B+3.5"},
        {"흑 3.5집 승", "B+3.5"},
        {"黑胜3/目", ""},
        {"黑胜2又目", ""},
        {"白胜3目半（黑贴3又3/4子）", ""},
        // Time.
        {"黒時間勝ち", "B+T"},
        {"白時間切れ勝ち", "W+T"},
        {"흑 시간승", "B+T"},
        {"白超时胜", "W+T"},
        // Nothing a record can hold.
        {"黑胜", ""},
        {"黑方超时，白胜", ""},
        {"白胜（黑中盘认输）", ""},
        {"黑负", ""},
        {"和棋", ""},
        {"持碁", ""},
        {"B+R", ""},
        {"中盘胜", ""},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(ResultOfCjkForm(c.written), c.result);
    }
}

}  // namespace
}  // namespace kalmiro::sgf
