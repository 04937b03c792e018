// Reading SGF text: the grammar, the main line through variations, value texts, points, and
// the place named when a file is malformed.

#include <gtest/gtest.h>

#include "board/board.h"
#include "sgf/sgf.h"
#include "sgf_support.h"

namespace kalmiro::sgf {
namespace {

// The main line of the first game as "ID[raw][raw]" a property, ";" before each node.
std::string MainLineText(const Collection& sgf) {
    std::string text;
    // MainLine gives indexes into sgf.nodes, not nodes, so they mean something only together with
    // the Collection they came from. front() needs at least one game, which a text Parse has
    // accepted has: an empty one is refused with "no game tree".
    for (int index : sgf.MainLine(sgf.games.front())) {
        text += ";";
        for (const Property& property : sgf.nodes[index].properties) {
            text += property.ident;
            // Values are written raw, with their backslashes and line breaks still in them, so the
            // comparison shows what the reader kept before Text or SimpleText resolves anything.
            for (const std::string& value : property.values) text += "[" + value + "]";
        }
    }
    return text;
}

TEST(SgfReader, ReadsTheMainLineOfWellFormedFiles) {
    struct Case {
        const char* what;
        const char* text;
        // What MainLineText writes: white space between tokens is gone, but a line break inside a
        // value stays. Names come out in their short form, the small letters dropped, so
        // AddBlack[aa] is expected as AB[aa].
        const char* mainLine;
        // Asked of the first game alone. "(;B[aa])(;W[bb])" has two trees but no fork, so the
        // answer is false.
        bool variations;
    };
    const Case kCases[] = {
        {"the smallest game", "(;)", ";", false},
        {"white space between every token", " \r\n( \t;\n GM \n[1] SZ[19]\r\n;\tB [aa] ) \n", ";GM[1]SZ[19];B[aa]",
         false},
        {"several values", "(;AB[aa][bb]\n [cc];W[dd])", ";AB[aa][bb][cc];W[dd]", false},
        {"brackets and backslashes escaped", R"((;C[a \] b \\ c [d\]]))", R"(;C[a \] b \\ c [d\]])", false},
        {"a value over several lines", "(;C[one\ntwo\\\nthree])", ";C[one\ntwo\\\nthree]", false},
        {"an empty value", "(;B[])", ";B[]", false},
        {"old names with small letters", "(;GaMe[1]SiZe[19]AddBlack[aa];Black[bb]White[cc])",
         ";GM[1]SZ[19]AB[aa];B[bb]W[cc]", false},
        {"the first variation at each fork", "(;B[aa](;W[bb](;B[cc])(;B[dd]))(;W[ff]))", ";B[aa];W[bb];B[cc]", true},
        {"a variation going on after its fork", "(;B[aa](;W[bb];B[cc];W[dd])(;W[ee]))", ";B[aa];W[bb];B[cc];W[dd]",
         true},
        {"a second game is not the first's", "(;B[aa])(;W[bb])", ";B[aa]", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its
        // own, and the checks below need the result. A throw here ends the whole test, so the rows
        // after it are not tried.
        Collection sgf;
        ASSERT_NO_THROW(sgf = Parse(c.text));
        EXPECT_EQ(MainLineText(sgf), c.mainLine);
        EXPECT_EQ(sgf.HasVariations(sgf.games.front()), c.variations);
    }
}

TEST(SgfReader, KeepsEveryGameOfACollectionAndWhereEachPropertyStands) {
    const Collection sgf = Parse("(;GM[1]\n  ;B[aa]  C[x])\n(;W[bb](;B[cc])(;B[dd]))");
    // Fatal on purpose: the lines below index games[1], which must exist.
    ASSERT_EQ(sgf.games.size(), 2u);
    EXPECT_FALSE(sgf.HasVariations(sgf.games[0]));
    EXPECT_TRUE(sgf.HasVariations(sgf.games[1]));
    const Node& move = sgf.nodes[sgf.MainLine(sgf.games[0])[1]];
    // Find answers null for a property the node lacks, as the last check on W shows, so this has
    // to stop the test before the pointer is followed.
    ASSERT_NE(move.Find("C"), nullptr);
    EXPECT_EQ(move.Find("C")->where.line, 2);
    EXPECT_EQ(move.Find("C")->where.column, 11);
    EXPECT_EQ(move.Find("C")->where.offset, 18u);
    EXPECT_EQ(move.Find("W"), nullptr);
}

// Something left open is reported where it opens, not where the text ends, and the innermost open
// tree is the one named: "(;B[aa](;W[bb]" points at column 8, while with one ')' more only the
// outer tree is open and column 1 is named. A repeated property is reported at its second name,
// and an old long name counts as its short one: AddBlack, then AB, clash at column 20.
TEST(SgfReader, NamesWhatIsWrongAndWhere) {
    struct Case {
        const char* text;
        int line, column;
        // A part of the message, searched for with find, so the wording around it may change
        // without breaking the row.
        const char* says;
    };
    const Case kCases[] = {
        {"", 1, 1, "no game tree"},
        {"  \n ", 2, 2, "no game tree"},
        {"x(;B[aa])", 1, 1, "unexpected 'x' outside a game tree"},
        {"(;B[aa])\n)", 2, 1, "unexpected ')' outside a game tree"},
        {"(;B[aa]", 1, 1, "not closed: ')' missing"},
        {"(;B[aa](;W[bb])", 1, 1, "not closed"},
        {"(;B[aa](;W[bb]\n", 1, 8, "not closed"},
        {"(;C[never\nclosed)", 1, 4, "value of C is not closed: ']' missing"},
        {"(;C[ends in a backslash\\])", 1, 4, "value of C is not closed"},
        {"(;B)", 1, 4, "property B has no value: '[' expected, found ')'"},
        {"(;B", 1, 4, "property B has no value"},
        {"(;B2[aa])", 1, 4, "found '2'"},
        {"(;b[aa])", 1, 3, "property name 'b' has no capital letter"},
        {"(;B[aa]B[bb])", 1, 8, "property B is given twice in one node"},
        {"(;B[aa]AddBlack[bb]AB[cc])", 1, 20, "property AB is given twice"},
        // The first name given again is said, before what is wrong after it in the node.
        {"(;W[aa]B[bb]C[x]B[cc]W[dd]X[", 1, 17, "property B is given twice"},
        {"(;W[aa]B[bb]C[x]B[cc]W[dd]X[)", 1, 17, "property B is given twice"},
        {"()", 1, 2, "empty game tree"},
        {"(B[aa])", 1, 2, "unexpected 'B'"},
        {"((;B[aa]))", 1, 2, "a game tree must start with a node"},
        {"(;B[aa](;W[bb]);B[cc])", 1, 16, "a node after a variation"},
        {"(;B[aa]]", 1, 8, "unexpected ']'"},
        {"(;\xc3\xa9[aa])", 1, 3, "unexpected byte 0xC3"},
        {"(;C[\xc3\xa9t\xc3\xa9]\n\t;B[aa]\n *)", 3, 2, "unexpected '*'"},
        {"(;C[\xc3\xa9t\xc3\xa9] *)", 1, 10, "unexpected '*'"},
        {"(;C[\xc3\xa9t\xc3\xa9] x)", 1, 10, "property name 'x' has no capital letter"},
        {"(;B[aa])\r\n\r\n\n\r  (;B[aa]", 4, 3, "not closed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        try {
            Parse(c.text);
            // Reached only when Parse returns. The failure is not fatal, so the remaining rows
            // still run; an exception of another type than Error is not caught here and fails the
            // test.
            ADD_FAILURE() << "read without an error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.located);
            EXPECT_EQ(e.where.line, c.line);
            EXPECT_EQ(e.where.column, c.column);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Files as they come from other programs and editors: a byte-order mark before the game, and
// a player's "[2d]" in a comment without its backslash. Each is read, and each mended bracket
// is named where it stands; a bracket the file reads as an end stays one.
TEST(SgfReader, ReadsPastAByteOrderMarkAndMendsAnUnescapedBracketInAText) {
    struct Case {
        const char* what;
        std::string text;
        const char* mainLine;
        bool mark;
        // In the order of the file. A ']' becomes text when what follows cannot go on from a
        // closed value: in "[2d]: hi]" a ':' comes next, and in "[2d]]" another ']'. The mark is
        // not counted, so "(;C[x]y])" after a mark still names column 6.
        std::vector<std::pair<int, int>> mended;  // line and column of each ']' taken as text
    };
    const Case kCases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF(;GM[1];B[aa])", ";GM[1];B[aa]", true, {}},
        {"a mark, then a line break", "\xEF\xBB\xBF\r\n(;B[aa])", ";B[aa]", true, {}},
        {"a player's rank in a comment", "(;C[Kim [2d]: hi];B[aa])", ";C[Kim [2d]: hi];B[aa]", false, {{1, 12}}},
        {"two of them, a line apart", "(;PB[Kim [2d]]\nC[Lee [3d]. Kim [2d] won]\n;B[aa])",
         ";PB[Kim [2d]]C[Lee [3d]. Kim [2d] won];B[aa]", false, {{1, 13}, {2, 10}, {2, 20}}},
        {"a word after the bracket", "(;C[a] b])", ";C[a] b]", false, {{1, 6}}},
        {"words after the bracket", "(;C[see [this] and that];W[bb])", ";C[see [this] and that];W[bb]", false,
         {{1, 14}}},
        {"at the end of the file", "(;C[a [b] c])", ";C[a [b] c]", false, {{1, 9}}},
        {"a mark and a mended bracket", "\xEF\xBB\xBF(;C[x]y])", ";C[x]y]", true, {{1, 6}}},
        // Read as they are: each bracket closes where the file goes on.
        {"a bracket before another value", "(;C[a]  [b];B[aa])", ";C[a][b];B[aa]", false, {}},
        {"a bracket before a property", "(;C[a [b] GN[c];B[aa])", ";C[a [b]GN[c];B[aa]", false, {}},
        {"a mark inside the game is text", "(;C[\xEF\xBB\xBF])", ";C[\xEF\xBB\xBF]", false, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Collection sgf;
        ASSERT_NO_THROW(sgf = Parse(c.text));
        EXPECT_EQ(MainLineText(sgf), c.mainLine);
        EXPECT_EQ(sgf.byteOrderMark, c.mark);
        std::vector<std::pair<int, int>> mended;
        for (const Repair& repair : sgf.repairs) mended.emplace_back(repair.where.line, repair.where.column);
        // Comparing whole lists checks the number, the order and the places of the repairs at
        // once; an empty list demands that nothing was mended.
        EXPECT_EQ(mended, c.mended);
        // The mark is no character: the first node stands right after the '('.
        EXPECT_EQ(sgf.nodes.front().where.line, c.text.find("\n(") == std::string::npos ? 1 : 2);
        // Column 2 holds for both layouts, since the '(' is at column 1 of its line in each row
        // and the ';' comes right after it.
        EXPECT_EQ(sgf.nodes.front().where.column, 2);
    }
}

// `text` as an editor saves it in UTF-16, the byte-order mark first; each char16_t one unit,
// so that half a pair can be written too.
std::string Utf16(std::u16string_view text, bool bigEndian) {
    // The mark is U+FEFF in the byte order of the file, so its two bytes already tell the reader
    // which order the rest has.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The braces build a string of exactly two characters, a zero byte included. Appending a C
        // string would stop at that zero, and letters of ASCII have one: ';' is 3B 00 in
        // little-endian and 00 3B in big-endian.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// A file in UTF-16 is read as the UTF-8 of its text, a pair of surrogates one character, half
// a pair U+FFFD, a byte left at the end dropped; its places are the file's: the line and the
// column of its characters, the offset of its bytes.
TEST(SgfReader, ReadsUtf16ByItsByteOrderMark) {
    struct Case {
        const char* what;
        // A std::string and not a const char*, since the zero bytes of UTF-16 would cut a C string
        // short.
        std::string text;
        const char* mainLine;
        const char* order;
        // How many pieces could not be read: one for each half pair replaced by U+FFFD and one for
        // a byte left over. Of two highs and a low, the first high counts and the second joins the
        // low, which makes 1.
        std::size_t broken;
        int line, column;  // of the last node
        // The bytes of the mark plus two for each unit before the node. For "(;C[été];B[aa])" that
        // is 2 + 2 * 8 = 18. A pair of surrogates is two units but one column, so that row has
        // column 7 and offset 16.
        std::size_t offset;
    };
    const Case kCases[] = {
        {"little-endian", Utf16(u"(;C[\u00E9t\u00E9];B[aa])", false), ";C[\u00E9t\u00E9];B[aa]", "LE", 0, 1, 9, 18},
        {"big-endian", Utf16(u"(;C[\u00E9t\u00E9];B[aa])", true), ";C[\u00E9t\u00E9];B[aa]", "BE", 0, 1, 9, 18},
        {"Hangul over lines", Utf16(u"(;PB[\uC774\uCC3D\uD638]\r\n;B[aa])", false),
         ";PB[\uC774\uCC3D\uD638];B[aa]", "LE", 0, 2, 1, 24},
        {"a pair of surrogates", Utf16(u"(;C[\xD842\xDFB7];B[aa])", true), ";C[\U00020BB7];B[aa]", "BE", 0, 1, 7,
         16},
        {"half a pair, the high", Utf16(u"(;C[\xD842];B[aa])", false), ";C[\uFFFD];B[aa]", "LE", 1, 1, 7, 14},
        {"half a pair, the low", Utf16(u"(;C[\xDFB7x];B[aa])", false), ";C[\uFFFDx];B[aa]", "LE", 1, 1, 8, 16},
        {"a high before a letter", Utf16(u"(;C[\xD842x];B[aa])", true), ";C[\uFFFDx];B[aa]", "BE", 1, 1, 8, 16},
        {"two highs, then a low", Utf16(u"(;C[\xD842\xD842\xDFB7];B[aa])", false), ";C[\uFFFD\U00020BB7];B[aa]",
         "LE", 1, 1, 8, 18},
        {"a byte left at the end", Utf16(u"(;C[x];B[aa])", false) + ")", ";C[x];B[aa]", "LE", 1, 1, 7, 14},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Collection sgf;
        ASSERT_NO_THROW(sgf = Parse(c.text));
        EXPECT_EQ(MainLineText(sgf), c.mainLine);
        EXPECT_EQ(sgf.utf16, c.order);
        EXPECT_EQ(sgf.utf16Broken, c.broken);
        // This flag is for the mark of UTF-8; the mark of UTF-16 shows in the utf16 field instead.
        EXPECT_FALSE(sgf.byteOrderMark);
        // Two bytes of mark and two of '(' come before the first node.
        EXPECT_EQ(sgf.nodes.front().where.offset, 4u);
        const Where last = sgf.nodes.back().where;
        EXPECT_EQ(last.line, c.line);
        EXPECT_EQ(last.column, c.column);
        EXPECT_EQ(last.offset, c.offset);
        // The length is given because the literal holds a zero byte. Wrapping "LE" in a
        // std::string makes the comparison one of text and not of pointers.
        const std::string semicolon = c.order == std::string("LE") ? std::string(";\0", 2) : std::string("\0;", 2);
        // Ties the offset to the file itself: the two bytes standing there must be the ';' in the
        // file's own order, not a place in the converted UTF-8.
        EXPECT_EQ(c.text.substr(last.offset, 2), semicolon);
    }
    struct Refused {
        const char* what;
        std::string text;
        int line, column;
        std::size_t offset;
        const char* says;
    };
    const Refused kRefused[] = {
        {"only the mark", Utf16(u"", false), 1, 1, 2, "no game tree"},
        {"the mark and a byte", Utf16(u"", true) + "(", 1, 1, 2, "no game tree"},
        {"half a pair at the end", Utf16(u"(;C[x\xD842", false), 1, 4, 8, "value of C is not closed"},
        {"a letter after the game", Utf16(u"(;B[aa])x", true), 1, 9, 18, "unexpected 'x' outside a game tree"},
        {"after Hangul, a line on", Utf16(u"(;C[\uD55C\uAD6D]\n *)", false), 2, 2, 20, "unexpected '*'"},
    };
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.what);
        try {
            Parse(c.text);
            ADD_FAILURE() << "read without an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.where.line, c.line);
            EXPECT_EQ(e.where.column, c.column);
            EXPECT_EQ(e.where.offset, c.offset);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A file the mending cannot read either keeps the error of its reading as it is; a bracket in
// a move or a point is never taken as text.
TEST(SgfReader, MendsNoBracketWhereTheFileStillBreaks) {
    struct Case {
        const char* text;
        int line, column;
        const char* says;
    };
    // In the first row, taking the ']' at column 12 as text would leave the tree without its ')',
    // so the error stays the one of the plain reading, the ':' at column 13. The last two rows
    // show that a mark counts only when its three bytes are complete and open the file.
    const Case kCases[] = {
        {"(;C[Kim [2d]: hi]", 1, 13, "unexpected ':'"},
        {"(;C[a] b]", 1, 8, "property name 'b' has no capital letter"},
        {"(;B[aa] ] )", 1, 9, "unexpected ']'"},
        {"(;AB[aa]x][bb])", 1, 9, "property name 'x' has no capital letter"},
        {"\xEF\xBB(;B[aa])", 1, 1, "unexpected byte 0xEF outside a game tree"},
        {" \xEF\xBB\xBF(;B[aa])", 1, 2, "unexpected byte 0xEF outside a game tree"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        try {
            Parse(c.text);
            ADD_FAILURE() << "read without an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.where.line, c.line);
            EXPECT_EQ(e.where.column, c.column);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(SgfReader, ReadsDeeplyNestedVariationsWithoutRecursing) {
    // Each move a fork whose first variation goes on: a long game with side lines at every move.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "(;B[aa]";
    for (int i = 0; i < depth; ++i) text += ")";
    const Collection sgf = Parse(text);
    // Each tree holds one node and goes on into the next, so the main line has as many nodes as
    // there are trees.
    EXPECT_EQ(sgf.MainLine(sgf.games.front()).size(), static_cast<std::size_t>(depth));
}

TEST(SgfValues, ResolveEscapesLineBreaksAndWhiteSpace) {
    struct Case {
        const char* raw;
        const char* text;
        // Differs from text only at line breaks, which become a space here and '\n' there, with CR
        // LF and LF CR one break each. Tabs, vertical tabs and form feeds are a space in both, and
        // a backslash before a line break removes the whole break, both bytes of a CR LF included.
        const char* simple;
    };
    const Case kCases[] = {
        {"plain", "plain", "plain"},
        {R"(a\]b)", "a]b", "a]b"},
        {R"(back\\slash)", "back\\slash", "back\\slash"},
        {R"(\:\x)", ":x", ":x"},
        {"two\nlines", "two\nlines", "two lines"},
        {"cr lf\r\nand lf cr\n\rand cr\r.", "cr lf\nand lf cr\nand cr\n.", "cr lf and lf cr and cr ."},
        {"soft\\\nbreak, soft\\\r\nbreak", "softbreak, softbreak", "softbreak, softbreak"},
        {"tab\tand\vform\ffeed", "tab and form feed", "tab and form feed"},
        {"\xea\xb9\x80 kept", "\xea\xb9\x80 kept", "\xea\xb9\x80 kept"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Text(c.raw), c.text);
        EXPECT_EQ(SimpleText(c.raw), c.simple);
    }
    // Escaping and then resolving must give the text back, also where a backslash stands right
    // before a bracket.
    for (const char* text : {"a]b", "c\\d", "\\]", "]]\\\\", "plain"}) EXPECT_EQ(Text(Escape(text)), text);
    // The raw form is checked as well: the bracket and the backslash each get a backslash before
    // them. Leave out the one before ']' and the value would end there when read from a file.
    EXPECT_EQ(Escape("a]b\\c"), "a\\]b\\\\c");
}

TEST(SgfPoints, AreColumnThenRowFromTheTopLeft) {
    struct Case {
        int row, column;
        const char* letters;
    };
    // The corners (1, 19) and (19, 1) would expose a swap of row and column, which (1, 1) and (19,
    // 19) cannot. Row 4, column 16 is "pd": p is the 16th letter, d the 4th.
    const Case kCases[] = {{1, 1, "aa"}, {1, 19, "sa"}, {19, 1, "as"}, {19, 19, "ss"}, {4, 16, "pd"}, {16, 4, "dp"}};
    for (const Case& c : kCases) {
        EXPECT_EQ(PointText(PointAt(c.row, c.column)), c.letters);
        EXPECT_EQ(PointOf(c.letters), PointAt(c.row, c.column));
    }
    // Points are numbered from 1, and each comes back from its letters, so no two share the same
    // pair.
    for (int p = 1; p <= kPoints; ++p) EXPECT_EQ(PointOf(PointText(p)), p);
    // 0 stands for no point. The characters tried lie just outside a to s on both sides, '`'
    // before and 't' after. Empty text and "tt", which SGF also uses for a pass, give 0 like the
    // others, so the number alone does not tell a pass from a bad value.
    for (const char* none : {"", "a", "aaa", "tt", "ta", "at", "Aa", "aA", "a`", "`a"})
        EXPECT_EQ(PointOf(none), 0) << none;
}

}  // namespace
}  // namespace kalmiro::sgf
