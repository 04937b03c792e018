#include "sgf/sgf.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "board/board.h"
#include "platform/utf8.h"
#include "sgf/text.h"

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
    Reader(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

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

    // Whether the ']' here can end its value: what follows it, past white space, is the end of
    // the file, another value, a node, a variation or the end of one, or a property's name and
    // its '['. Looks no further than the first byte that is neither a letter nor white space,
    // and a value's next ']' lies past that, so the looking costs no more than the file.
    bool ClosingBracketFits() const {
        std::size_t at = pos_ + 1;
        while (at < text_.size() && IsSpace(text_[at])) ++at;
        if (at == text_.size()) return true;
        const char c = text_[at];
        if (c == '[' || c == ';' || c == '(' || c == ')') return true;
        if (!IsLetter(c)) return false;
        while (at < text_.size() && IsLetter(text_[at])) ++at;
        while (at < text_.size() && IsSpace(text_[at])) ++at;
        return at < text_.size() && text_[at] == '[';
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// How many nodes, properties and values the text holds, counted outside the values, so that
// each store is made once at its size: a store left to grow may hold twice what it needs, and
// three times while it moves.
struct Counts {
    std::size_t nodes = 0, properties = 0, values = 0;
};

Counts CountOf(std::string_view text) {
    Counts counts;
    bool inName = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[') {
            ++counts.values;
            for (++i; i < text.size() && text[i] != ']'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == ';') {
            ++counts.nodes;
        } else if (IsLetter(c) && !inName) {
            ++counts.properties;
        }
        inName = IsLetter(c);
    }
    return counts;
}

// The name of a property whose value is free text, where a player's own "[2d]" may stand, or
// "" for any other: a ']' in a move or a point is never mended.
std::string_view TextProperty(std::string_view ident) {
    static constexpr std::string_view kText[] = {"AN", "BR", "BT", "C",  "CP", "DT", "EV", "GC", "GN", "N",  "ON",
                                                 "OT", "PB", "PC", "PW", "RE", "RO", "RU", "SO", "US", "WR", "WT"};
    const auto found = std::find(std::begin(kText), std::end(kText), ident);
    return found == std::end(kText) ? std::string_view() : *found;
}

// The values of a property go to the end of the store, one after another. `repairs` set: a ']'
// in a text that cannot end the value is taken as its text, and said there.
void ReadValues(Reader& reader, Property& property, std::vector<std::string>& values, std::vector<Repair>* repairs) {
    const std::size_t first = values.size();
    while (!reader.AtEnd() && reader.Peek() == '[') {
        const Where open = reader.Here();
        reader.Advance();
        const std::size_t start = reader.Pos();
        for (;;) {
            if (reader.AtEnd())
                throw Error("the value of " + property.ident + " is not closed: ']' missing before the end of the file",
                            open);
            const char c = reader.Peek();
            if (c == ']') {
                const std::string_view text = repairs ? TextProperty(property.ident) : std::string_view();
                if (text.empty() || reader.ClosingBracketFits()) break;
                repairs->push_back({text, reader.Here()});
            }
            reader.Advance();
            if (c == '\\' && !reader.AtEnd()) reader.Advance();
        }
        values.emplace_back(reader.Slice(start));
        reader.Advance();
        reader.SkipSpace();
    }
    property.values = {values.data() + first, values.size() - first};
}

// The first property from `first` on whose name the node has given before, else npos. The
// names are sorted, not hashed: no choice of names, however crafted, makes a node of very many
// properties cost more than a sort of them.
std::size_t FirstRepeat(const std::vector<Property>& properties, std::size_t first) {
    std::vector<std::size_t> order(properties.size() - first);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = first + i;
    std::sort(order.begin(), order.end(), [&properties](std::size_t a, std::size_t b) {
        const int c = properties[a].ident.compare(properties[b].ident);
        return c != 0 ? c < 0 : a < b;
    });
    std::size_t repeat = std::string::npos;
    for (std::size_t i = 1; i < order.size(); ++i)
        if (properties[order[i]].ident == properties[order[i - 1]].ident) repeat = std::min(repeat, order[i]);
    return repeat;
}

// The properties of a node go to the end of the store, one after another.
void ReadProperties(Reader& reader, Node& node, std::vector<Property>& properties, std::vector<std::string>& values,
                    std::vector<Repair>* repairs) {
    const std::size_t first = properties.size();
    // A name given twice is said where it is given the second time, before anything wrong
    // that comes after it in the node.
    const auto refuseARepeat = [&properties, first] {
        const std::size_t repeat = FirstRepeat(properties, first);
        if (repeat != std::string::npos)
            throw Error("property " + properties[repeat].ident + " is given twice in one node", properties[repeat].where);
    };
    try {
        for (;;) {
            reader.SkipSpace();
            if (reader.AtEnd() || !IsLetter(reader.Peek())) break;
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
            ReadValues(reader, property, values, repairs);
            properties.push_back(std::move(property));
        }
    } catch (const Error&) {
        refuseARepeat();
        throw;
    }
    refuseARepeat();
    node.properties = {properties.data() + first, properties.size() - first};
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

// Places in the UTF-8 read of a UTF-16 file as places in the file: line and column are the
// same, and each character's bytes are two there, four for a pair. Asked in the order of the
// text, it walks the text once.
class FilePlaces {
public:
    FilePlaces(std::string_view utf8, std::size_t fileSize) : utf8_(utf8), fileSize_(fileSize) {}

    void Map(Where& where) {
        if (where.offset < read_) {
            read_ = 0;
            file_ = kMark;
        }
        while (read_ < where.offset && read_ < utf8_.size()) {
            const std::size_t length =
                std::max<std::size_t>(utf8::Length(static_cast<unsigned char>(utf8_[read_])), 1);
            if (read_ + length > where.offset) break;  // within a character: at its start
            read_ += length;
            file_ += length == 4 ? 4 : 2;
        }
        where.offset = std::min(file_, fileSize_);
    }

private:
    static constexpr std::size_t kMark = 2;
    std::string_view utf8_;
    std::size_t fileSize_;
    std::size_t read_ = 0;  // a character's first byte in the UTF-8
    std::size_t file_ = kMark;  // the same character's in the file
};

}  // namespace

const Property* Node::Find(std::string_view ident) const {
    for (const Property& property : properties)
        if (property.ident == ident) return &property;
    return nullptr;
}

std::vector<int> Collection::MainLine(int game) const {
    std::vector<int> line;
    for (int node = game; node >= 0; node = nodes[node].firstChild) line.push_back(node);
    return line;
}

bool Collection::HasVariations(int game) const {
    // A game's nodes stand together: the tree is closed before the next one opens.
    const auto next = std::upper_bound(games.begin(), games.end(), game);
    const int end = next == games.end() ? static_cast<int>(nodes.size()) : *next;
    for (int node = game; node < end; ++node)
        if (nodes[node].nextVariation >= 0) return true;
    return false;
}

Collection Parse(std::string_view text) {
    const auto read = [](std::string_view utf8) {
        try {
            return Collection::Read(utf8, false);
        } catch (const Error& asItIs) {
            // At most one reading more, so a file costs at most twice its reading.
            try {
                return Collection::Read(utf8, true);
            } catch (const Error&) {
                throw asItIs;
            }
        }
    };
    const bool little = text.starts_with("\xFF\xFE"), big = text.starts_with("\xFE\xFF");
    if (!little && !big) return read(text);
    std::size_t broken = 0;
    const std::string utf8 = Utf8OfUtf16(text.substr(2), big, &broken);
    FilePlaces places(utf8, text.size());
    Collection collection;
    try {
        collection = read(utf8);
    } catch (Error& e) {
        places.Map(e.where);
        throw;
    }
    // Each in the order of the file.
    for (Node& node : collection.nodes) places.Map(node.where);
    for (Property& property : collection.properties_) places.Map(property.where);
    for (Repair& repair : collection.repairs) places.Map(repair.where);
    collection.utf16 = big ? "BE" : "LE";
    collection.utf16Broken = broken;
    return collection;
}

Collection Collection::Read(std::string_view text, bool mending) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    Collection collection;
    collection.byteOrderMark = text.starts_with(kByteOrderMark);
    // The mark is no character: the first '(' stays at line 1, column 1.
    Reader reader(text, collection.byteOrderMark ? kByteOrderMark.size() : 0);
    std::vector<Node>& nodes = collection.nodes;
    const Counts counts = CountOf(text);
    nodes.reserve(counts.nodes);
    collection.properties_.reserve(counts.properties);
    collection.values_.reserve(counts.values);
    struct Level {
        int last;  // the last node of this tree so far (its parent before the first)
        bool hasNode;
        bool inVariations;  // a variation has begun: only more of them, or the end, may follow
        Where open;
        int lastVariation = -1;  // the first node of the latest variation opened here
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
            const int index = static_cast<int>(nodes.size());
            const int parent = level.last;
            nodes.emplace_back();
            nodes.back().where = here;
            nodes.back().parent = parent;
            if (parent < 0) {
                collection.games.push_back(index);
            } else if (level.hasNode) {
                nodes[parent].firstChild = index;
            } else {
                // The first node of a variation: the parent's next line after those before it.
                Level& outer = levels[levels.size() - 2];
                if (outer.lastVariation < 0)
                    nodes[parent].firstChild = index;
                else
                    nodes[outer.lastVariation].nextVariation = index;
                outer.lastVariation = index;
            }
            level.last = index;
            level.hasNode = true;
            reader.Advance();
            ReadProperties(reader, nodes.back(), collection.properties_, collection.values_,
                           mending ? &collection.repairs : nullptr);
        } else {
            throw Error("unexpected " + Shown(c) + ": a node (';'), a variation '(' or the end ')' expected", here);
        }
    }
    if (!levels.empty())
        throw Error("this game tree is not closed: ')' missing at the end of the file", levels.back().open);
    if (collection.games.empty()) throw Error("no game tree in the file: it must start with '(;'", reader.Here());
    // A store moves when it grows past its count: the views are set again from their lengths.
    std::size_t value = 0;
    for (Property& property : collection.properties_) {
        property.values = {collection.values_.data() + value, property.values.size()};
        value += property.values.size();
    }
    std::size_t property = 0;
    for (Node& node : nodes) {
        node.properties = {collection.properties_.data() + property, node.properties.size()};
        property += node.properties.size();
    }
    return collection;
}

void GameMaker::AddNode(Where where) {
    std::vector<Node>& nodes = collection_.nodes;
    const int index = static_cast<int>(nodes.size());
    if (index > 0) nodes.back().firstChild = index;
    nodes.emplace_back();
    nodes.back().where = where;
    nodes.back().parent = index - 1;
    nodes.back().properties = {collection_.properties_.data() + collection_.properties_.size(), std::size_t{0}};
    if (index == 0) collection_.games.push_back(0);
}

void GameMaker::AddProperty(std::string ident, const std::vector<std::string>& values, Where where) {
    const std::size_t first = collection_.values_.size();
    collection_.values_.insert(collection_.values_.end(), values.begin(), values.end());
    Property property;
    property.ident = std::move(ident);
    property.where = where;
    property.values = {collection_.values_.data() + first, values.size()};
    collection_.properties_.push_back(std::move(property));
    Node& node = collection_.nodes.back();
    node.properties = {node.properties.data(), node.properties.size() + 1};
}

Collection GameMaker::Take() {
    // The stores moved as they grew: the views are set again from their lengths, as a file's are.
    std::size_t value = 0;
    for (Property& property : collection_.properties_) {
        property.values = {collection_.values_.data() + value, property.values.size()};
        value += property.values.size();
    }
    std::size_t property = 0;
    for (Node& node : collection_.nodes) {
        node.properties = {collection_.properties_.data() + property, node.properties.size()};
        property += node.properties.size();
    }
    return std::move(collection_);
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
