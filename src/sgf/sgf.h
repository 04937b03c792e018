#pragma once
// SGF (FF[4]) as text: a collection of game trees, each a sequence of nodes of properties,
// with variations as further trees. The reader is strict and says where a file goes wrong;
// it keeps the place of every node and property, so a later refusal can point at it too.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalmiro::sgf {

// A place in the text: line and column from 1 (a column counts characters, not bytes).
struct Where {
    int line = 1;
    int column = 1;
    std::size_t offset = 0;  // in bytes
};

// What went wrong, and where when it is known.
struct Error : std::runtime_error {
    Error(const std::string& what, Where where) : std::runtime_error(what), where(where), located(true) {}
    explicit Error(const std::string& what) : std::runtime_error(what) {}
    Where where;
    bool located = false;
};

// A ']' the reader took as part of a value's text, to read a file that breaks the grammar.
struct Repair {
    std::string_view ident;  // the property whose value holds it (a static name)
    Where where;             // of the bracket
};

struct Property {
    std::string ident;                     // upper-case letters only
    std::span<const std::string> values;  // as written between the brackets, escapes kept
    Where where;
};

struct Node {
    std::span<const Property> properties;
    Where where;
    int parent = -1;         // the node before it, -1 for the first node of a game
    int firstChild = -1;     // the next node of the first line going on from here, -1 at a line's end
    int nextVariation = -1;  // the next line going on from the same parent, in file order

    const Property* Find(std::string_view ident) const;
};

// Nodes are kept flat, linked by index, so neither reading nor freeing a deeply nested file
// recurses. Properties and values stand in stores of their own, each made once at its size,
// so a large file costs a few times its size, however it is made. The nodes' views point into
// those stores: a collection is moved, never copied.
class Collection {
public:
    Collection() = default;
    Collection(Collection&&) = default;
    Collection& operator=(Collection&&) = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    std::vector<Node> nodes;
    std::vector<int> games;  // the first node of each game tree
    std::vector<Repair> repairs;  // in file order
    bool byteOrderMark = false;   // the file opened with UTF-8's byte-order mark
    // A file in UTF-16, told by its byte-order mark, is read as the UTF-8 of its text, every
    // place still the file's: its values are UTF-8, whatever its CA says.
    std::string_view utf16;       // "LE" or "BE" for such a file, else empty
    std::size_t utf16Broken = 0;  // its units that are no character, each read as U+FFFD

    // The main line of a game: from its first node, always the first variation.
    std::vector<int> MainLine(int game) const;
    bool HasVariations(int game) const;

private:
    friend Collection Parse(std::string_view text);
    friend class GameMaker;
    // One reading; `mending` takes a ']' that cannot end its value as part of the text.
    static Collection Read(std::string_view text, bool mending);
    std::vector<Property> properties_;  // node by node, in file order
    std::vector<std::string> values_;   // property by property, in file order
};

// Reads a whole file. Throws Error at the first place that breaks the grammar, or at a
// property given twice in one node. A byte-order mark before the first '(' is read past, as
// editors on Windows write it; one of UTF-16 (FF FE, FE FF) says the file is UTF-16. Property identifiers of older files that hold lower-case
// letters ("AddBlack") are read by their upper-case letters ("AB"), as FF[4] asks.
Collection Parse(std::string_view text);

// A game that a reader of another format makes, node by node, for the conversion an SGF game
// takes: one line without variations, values as SGF writes them (escaped), places those of the
// other file.
class GameMaker {
public:
    // The next node of the line.
    void AddNode(Where where);
    // A property of the last node.
    void AddProperty(std::string ident, const std::vector<std::string>& values, Where where);
    // The collection of the one game; at least one node must have been added.
    Collection Take();

private:
    Collection collection_;
};

// Value types. SimpleText: escapes resolved, every line break and white space one blank.
// Text: escapes resolved, soft line breaks (a backslash before the break) removed, line breaks
// kept as "\n", other white space a blank.
std::string SimpleText(std::string_view raw);
std::string Text(std::string_view raw);

// A text made safe between brackets: "]" and "\" get their backslash.
std::string Escape(std::string_view text);

// A point of the 19x19 board as two letters, column then row, "a" the top or left.
std::string PointText(int point);
// The point two letters name, or 0 when they name none on the 19x19 board.
int PointOf(std::string_view letters);

}  // namespace kalmiro::sgf
