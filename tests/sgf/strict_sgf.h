/*
 * Judges a text in two passes: it first scans the bytes once into a list of nodes with their
 * values, then checks what those nodes hold. The scanning lambdas share one position and one
 * complaint, and a false result passes from the node scan through the game scan to the end of the
 * function. The content checks then go from the root's values to its result and handicap stones,
 * and last to the moves. They rely on the scan having refused a game without nodes.
 */
#pragma once
// A strict judge of the SGF we write, made apart from the reader in src/sgf so that the two
// cannot share a mistake. It holds a file to FF[4]'s grammar and to the shape of a game of Go
// on 19x19 with no variations: a root with the game's values, then one move a node.

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kalmiro::test {

// "" when the text is such a file, else the first thing wrong, with its byte offset.
inline std::string StrictSgfComplaint(std::string_view text) {
    std::size_t at = 0;
    std::string complaint;
    // Returns false so that a caller can write "return fail(...)". The first message is kept, and
    // the offset is where the scan stands at that moment.
    auto fail = [&](const std::string& what) {
        if (complaint.empty()) complaint = what + " at byte " + std::to_string(at);
        return false;
    };
    auto space = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    };
    auto isPoint = [](const std::string& v) {
        return v.size() == 2 && v[0] >= 'a' && v[0] <= 's' && v[1] >= 'a' && v[1] <= 's';
    };
    // Digits must stand on both sides of a decimal point: "5.5" passes, while ".5", "5." and
    // "1.2.3" do not. A sign is refused too, as the first character must be a digit.
    auto isNumber = [](const std::string& v, bool decimals) {
        if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0]))) return false;
        const auto point = v.find('.');
        if (point != std::string::npos && (!decimals || point + 1 == v.size())) return false;
        return std::all_of(v.begin(), v.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }) &&
               std::count(v.begin(), v.end(), '.') <= 1;
    };

    using Node = std::map<std::string, std::vector<std::string>>;  // values with escapes resolved
    auto node = [&](Node& properties) {
        ++at;  // ';'
        for (;;) {
            space();
            // Anything but a capital ends the node without complaint; the game scan then decides
            // whether a ';', a ')' or something wrong follows.
            if (at >= text.size() || !std::isupper(static_cast<unsigned char>(text[at]))) return true;
            std::string ident;
            while (at < text.size() && std::isupper(static_cast<unsigned char>(text[at]))) ident += text[at++];
            // Refuses the old long names such as GaMe, which the reader accepts.
            if (at < text.size() && std::islower(static_cast<unsigned char>(text[at])))
                return fail("lower-case letter in a property name");
            if (properties.count(ident)) return fail("property " + ident + " twice in a node");
            auto& values = properties[ident];
            space();
            if (at >= text.size() || text[at] != '[') return fail("property " + ident + " without a value");
            while (at < text.size() && text[at] == '[') {
                ++at;
                std::string value;
                for (;;) {
                    if (at >= text.size()) return fail("value not closed");
                    const char c = text[at++];
                    if (c == ']') break;
                    // The character after a backslash is taken as it is, so an escaped ']' joins
                    // the value and does not end it.
                    if (c == '\\') {
                        if (at >= text.size()) return fail("backslash at the end");
                        value += text[at++];
                    } else {
                        value += c;
                    }
                }
                values.push_back(value);
                space();
            }
        }
    };

    std::vector<Node> nodes;
    auto game = [&] {
        space();
        if (at >= text.size() || text[at] != '(') return fail("no '(' to open the game");
        ++at;
        space();
        while (at < text.size() && text[at] == ';') {
            nodes.emplace_back();
            if (!node(nodes.back())) return false;
            space();
        }
        if (nodes.empty()) return fail("a game tree without a node");
        if (at >= text.size() || text[at] != ')') return fail("')' expected (no variations are written)");
        ++at;
        space();
        // Reached only after white space is skipped, so a final line break is allowed but a second
        // game is not.
        return at == text.size() || fail("text after the game");
    };
    if (!game()) return complaint;

    const Node& root = nodes.front();
    auto one = [&](const Node& n, const std::string& ident) -> std::string {
        const auto it = n.find(ident);
        // A missing property and one with several values both give "\x01", which equals no
        // expected value, begins with no expected prefix and is no number, so the checks using it
        // fail without a case of their own.
        return it == n.end() || it->second.size() != 1 ? std::string("\x01") : it->second.front();
    };
    if (one(root, "GM") != "1" || one(root, "FF") != "4" || one(root, "CA") != "UTF-8" || one(root, "SZ") != "19" ||
        one(root, "KM") != "5.5")
        return "root must hold GM[1] FF[4] CA[UTF-8] SZ[19] KM[5.5]";
    if (one(root, "AP").rfind("KALMIRO:", 0) != 0) return "root must name the application, AP[KALMIRO:version]";
    static const std::set<std::string> kRootIdents = {"GM", "FF", "CA", "SZ", "KM", "AP",
                                                      "PB", "PW", "RE", "HA", "AB", "C"};
    for (const auto& [ident, values] : root) {
        if (!kRootIdents.count(ident)) return "unexpected property " + ident + " in the root";
        if (ident != "AB" && values.size() != 1) return ident + " takes one value";
    }
    if (root.count("RE")) {
        const std::string re = one(root, "RE");
        // The length is tested first, so the indexes and substr stay inside the text. "W+3.5"
        // passes through isNumber; "B+" and a bare "0" are refused.
        if (re.size() < 3 || (re[0] != 'B' && re[0] != 'W') || re[1] != '+' ||
            (re.substr(2) != "R" && re.substr(2) != "T" && !isNumber(re.substr(2), true)))
            return "RE[" + re + "] is no result of FF[4]";
    }
    // In a map count is 0 or 1, so this demands both properties or neither.
    if (root.count("AB") != root.count("HA")) return "HA and AB go together";
    if (root.count("AB")) {
        const auto& stones = root.at("AB");
        const std::set<std::string> distinct(stones.begin(), stones.end());
        if (distinct.size() != stones.size()) return "AB names a point twice";
        if (!std::all_of(stones.begin(), stones.end(), isPoint)) return "AB holds a value that is not a point";
        // isNumber comes before stoi, which would throw on a value without digits.
        if (!isNumber(one(root, "HA"), false) || std::stoi(one(root, "HA")) != static_cast<int>(stones.size()))
            return "HA must count the AB stones";
    }
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const Node& move = nodes[i];
        // With exactly one property, and that one B or W, begin() below must be the move. Turn
        // order and occupied points are not checked.
        if (move.size() != 1 || (!move.count("B") && !move.count("W")))
            return "node " + std::to_string(i + 1) + " must hold one move and nothing else";
        const auto& values = move.begin()->second;
        // An empty value, a pass, is refused here as well. The root counts as node 1 in these
        // messages, hence i + 1.
        if (values.size() != 1 || !isPoint(values.front()))
            return "node " + std::to_string(i + 1) + " holds no point of the 19x19 board";
    }
    return "";
}

}  // namespace kalmiro::test
