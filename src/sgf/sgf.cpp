#include "sgf/sgf.h"

#include <algorithm>
#include <cstdio>

#include "board/board.h"

namespace kalmiro::sgf {

namespace {

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || IsLineBreak(c); }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }

// "'x'" for a printable character, else its byte value, so a message never prints raw bytes.
std::string Shown(char c) {
    if (c > 32 && c < 127) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned char>(c));
    return text;
}

// Walks the text byte by byte and keeps the line and column. CR LF and LF CR are one line
// break, as are CR and LF alone.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    std::size_t Pos() const { return pos_; }
    Where Here() const { return {line_, column_, pos_}; }
    std::string_view Slice(std::size_t from) const { return text_.substr(from, pos_ - from); }

    void Advance() {
        const char c = text_[pos_++];
        if (IsLineBreak(c)) {
            if (!AtEnd() && IsLineBreak(Peek()) && Peek() != c) ++pos_;
            ++line_;
            column_ = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;  // continuation bytes of UTF-8 belong to the character before
        }
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) Advance();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

void ReadValues(Reader& reader, Property& property) {
    while (!reader.AtEnd() && reader.Peek() == '[') {
        const Where open = reader.Here();
        reader.Advance();
        const std::size_t start = reader.Pos();
        for (;;) {
            if (reader.AtEnd())
                throw Error("the value of " + property.ident + " is not closed: ']' missing before the end of the file",
                            open);
            const char c = reader.Peek();
            if (c == ']') break;
            reader.Advance();
            if (c == '\\' && !reader.AtEnd()) reader.Advance();
        }
        property.values.emplace_back(reader.Slice(start));
        reader.Advance();
        reader.SkipSpace();
    }
}

void ReadProperties(Reader& reader, Node& node) {
    for (;;) {
        reader.SkipSpace();
        if (reader.AtEnd() || !IsLetter(reader.Peek())) return;
        Property property;
        property.where = reader.Here();
        const std::size_t start = reader.Pos();
        while (!reader.AtEnd() && IsLetter(reader.Peek())) {
            if (IsUpper(reader.Peek())) property.ident += reader.Peek();
            reader.Advance();
        }
        if (property.ident.empty())
            throw Error("property name '" + std::string(reader.Slice(start)) + "' has no capital letter",
                        property.where);
        reader.SkipSpace();
        if (reader.AtEnd() || reader.Peek() != '[')
            throw Error("property " + property.ident + " has no value: '[' expected" +
                            (reader.AtEnd() ? " before the end of the file" : ", found " + Shown(reader.Peek())),
                        reader.Here());
        ReadValues(reader, property);
        if (node.Find(property.ident))
            throw Error("property " + property.ident + " is given twice in one node", property.where);
        node.properties.push_back(std::move(property));
    }
}

void AppendText(std::string_view raw, bool keepLineBreaks, std::string& out) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const bool pairedBreak = IsLineBreak(c) && i + 1 < raw.size() && IsLineBreak(raw[i + 1]) && raw[i + 1] != c;
        if (c == '\\' && i + 1 < raw.size()) {
            ++i;
            if (IsLineBreak(raw[i])) {
                // A soft line break: the writer's, not the text's.
                if (i + 1 < raw.size() && IsLineBreak(raw[i + 1]) && raw[i + 1] != raw[i]) ++i;
            } else {
                out += raw[i];
            }
        } else if (IsLineBreak(c)) {
            out += keepLineBreaks ? '\n' : ' ';
            if (pairedBreak) ++i;
        } else if (IsSpace(c)) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

}  // namespace

const Property* Node::Find(std::string_view ident) const {
    for (const Property& property : properties)
        if (property.ident == ident) return &property;
    return nullptr;
}

std::vector<int> Collection::MainLine(int game) const {
    std::vector<int> line;
    for (int node = game;;) {
        line.push_back(node);
        if (nodes[node].children.empty()) return line;
        node = nodes[node].children.front();
    }
}

bool Collection::HasVariations(int game) const {
    // A game's nodes stand together: the tree is closed before the next one opens.
    const auto next = std::upper_bound(games.begin(), games.end(), game);
    const int end = next == games.end() ? static_cast<int>(nodes.size()) : *next;
    for (int node = game; node < end; ++node)
        if (nodes[node].children.size() > 1) return true;
    return false;
}

Collection Parse(std::string_view text) {
    Reader reader(text);
    Collection collection;
    struct Level {
        int last;  // the last node of this tree so far (its parent before the first)
        bool hasNode;
        bool inVariations;  // a variation has begun: only more of them, or the end, may follow
        Where open;
    };
    std::vector<Level> levels;
    for (;;) {
        reader.SkipSpace();
        if (reader.AtEnd()) break;
        const char c = reader.Peek();
        const Where here = reader.Here();
        if (levels.empty() && c != '(')
            throw Error("unexpected " + Shown(c) + " outside a game tree: a game tree starts with '('", here);
        if (c == '(') {
            if (!levels.empty()) {
                if (!levels.back().hasNode) throw Error("a game tree must start with a node (';')", here);
                levels.back().inVariations = true;
            }
            levels.push_back({levels.empty() ? -1 : levels.back().last, false, false, here});
            reader.Advance();
        } else if (c == ')') {
            if (!levels.back().hasNode) throw Error("empty game tree: '(' must be followed by a node (';')", here);
            levels.pop_back();
            reader.Advance();
        } else if (c == ';') {
            Level& level = levels.back();
            if (level.inVariations)
                throw Error("a node after a variation: only another variation '(' or the end ')' may follow", here);
            const int index = static_cast<int>(collection.nodes.size());
            collection.nodes.emplace_back();
            collection.nodes.back().where = here;
            collection.nodes.back().parent = level.last;
            if (level.last < 0)
                collection.games.push_back(index);
            else
                collection.nodes[level.last].children.push_back(index);
            level.last = index;
            level.hasNode = true;
            reader.Advance();
            ReadProperties(reader, collection.nodes.back());
        } else {
            throw Error("unexpected " + Shown(c) + ": a node (';'), a variation '(' or the end ')' expected", here);
        }
    }
    if (!levels.empty())
        throw Error("this game tree is not closed: ')' missing at the end of the file", levels.back().open);
    if (collection.games.empty()) throw Error("no game tree in the file: it must start with '(;'", reader.Here());
    return collection;
}

std::string SimpleText(std::string_view raw) {
    std::string out;
    AppendText(raw, false, out);
    return out;
}

std::string Text(std::string_view raw) {
    std::string out;
    AppendText(raw, true, out);
    return out;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string PointText(int point) {
    return {static_cast<char>('a' + ColumnOf(point) - 1), static_cast<char>('a' + RowOf(point) - 1)};
}

int PointOf(std::string_view letters) {
    if (letters.size() != 2) return 0;
    const int column = letters[0] - 'a' + 1;
    const int row = letters[1] - 'a' + 1;
    if (column < 1 || column > 19 || row < 1 || row > 19) return 0;
    return PointAt(row, column);
}

}  // namespace kalmiro::sgf
