#include "sgf/convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "board/board.h"
#include "end/results.h"
#include "game/numbers.h"
#include "platform/utf8.h"
#include "record/entry.h"
#include "rules/position.h"
#include "rules/rules.h"
#include "sgf/text.h"

namespace kalmiro::sgf {

namespace {

constexpr double kLargestMargin = 900;  // keeps both totals within what a record holds
constexpr int kMovesPerLine = 10;
constexpr std::array<const char*, 2> kColourName = {"Black", "White"};
constexpr std::array<const char*, 2> kMoveIdent = {"B", "W"};

// ---- Entries, read as the replay reads them --------------------------------------------------


// ---- The board, played by the game's own rules -------------------------------------------------

// The game's own position, played by its rules (captures, the code-7 points and the ko ban
// exactly as in play, with nothing shown), and the record play would write of it.
class Recording {
public:
    bool Occupied(int p) const { return position_.Occupied(p); }
    bool KoBanned(int p) const { return position_.KoPoint == p; }
    bool HasLiberty(int p) const { return position_.HasLiberty(p); }

    void PlaceHandicapStone(int p) {
        position_.Put(p, kBlack);
        record_.push_back(PlacementEntry(p, kBlack));
    }

    // A move as the turn loop makes it; returns the points it took off, in the record's order.
    std::vector<int> Play(int p, Side side) {
        record_.push_back(PlacementEntry(p, side));
        std::vector<int> taken = position_.Play(p, side).taken;
        for (int q : taken) record_.push_back(static_cast<float>(q));
        return taken;
    }

    const std::vector<float>& Record() const { return record_; }

private:
    Position position_;
    std::vector<float> record_;
};

// ---- Small texts --------------------------------------------------------------------------------

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A number as the record writes it, without the blank for the sign: "2.5", "48".
std::string Figure(double value) { return Trimmed(NumberText(value)); }

// A text from the file as it may go into a message: no control characters, no raw bytes.
std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

std::string Move(Side side, int point) { return std::string(kMoveIdent[side]) + "[" + PointText(point) + "]"; }

std::string Points(const std::vector<int>& points) {
    if (points.empty()) return "none";
    std::string text;
    for (int p : points) text += (text.empty() ? "" : " ") + PointText(p);
    return text;
}

// A note that may come at every move of a long game, said once: the first in full, then how
// many more came, with the last one's move and place.
struct Repeated {
    Repeated(const char* one, const char* many) : one(one), many(many) {}
    const char* one;   // "pass dropped"
    const char* many;  // "passes dropped"
    std::size_t first = 0;  // the first one's place among the notes
    int more = 0;
    std::string last;
    Where lastWhere;
};

class Notes {
public:
    explicit Notes(std::vector<Note>* notes) : notes_(notes) {}
    Notes(const Notes&) = delete;
    Notes& operator=(const Notes&) = delete;
    // Said also when a refusal ends the conversion, as the notes before it are.
    ~Notes() {
        if (!notes_) return;
        std::vector<const Repeated*> said;
        for (const Repeated* repeated : repeated_)
            if (repeated->more > 0) said.push_back(repeated);
        // From the last so that each goes in after its first without moving the others'.
        std::sort(said.begin(), said.end(), [](const Repeated* a, const Repeated* b) { return a->first > b->first; });
        for (const Repeated* r : said)
            notes_->insert(notes_->begin() + static_cast<std::ptrdiff_t>(r->first) + 1,
                           {"... and " + std::to_string(r->more) + " more " + (r->more == 1 ? r->one : r->many) +
                                ", the last " + r->last,
                            r->lastWhere, true});
    }

    void Add(std::string text, Where where) {
        if (notes_) notes_->push_back({std::move(text), where, true});
    }
    void Add(std::string text) {
        if (notes_) notes_->push_back({std::move(text), {}, false});
    }
    // TEXT the first time of `repeated`; after it, only the move it names is kept.
    void Add(Repeated& repeated, const std::string& move, const std::string& text, Where where) {
        if (!notes_) return;
        if (std::find(repeated_.begin(), repeated_.end(), &repeated) == repeated_.end()) {
            repeated_.push_back(&repeated);
            repeated.first = notes_->size();
            Add(move + text, where);
            return;
        }
        ++repeated.more;
        repeated.last = move;
        repeated.lastWhere = where;
    }

private:
    std::vector<Note>* notes_;
    std::vector<Repeated*> repeated_;
};

// ---- Results --------------------------------------------------------------------------------------

// The SGF result of a record's result code, or "" for none.
std::string ResultText(const Gibo& gibo) {
    for (Side winner : {kBlack, kWhite}) {
        const std::string w = winner == kBlack ? "B" : "W";
        if (gibo.ResultCode == kResigned[winner].code) return w + "+R";
        if (gibo.ResultCode == kOnTime[winner].code) return w + "+T";
        if (gibo.ResultCode == kCounted[winner].code)
            return w + "+" + Figure(std::fabs(static_cast<double>(gibo.Total[kBlack]) - gibo.Total[kWhite]));
    }
    return "";
}

bool SameLetters(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

std::optional<double> Margin(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > kLargestMargin)
        return std::nullopt;
    // Points and komi come in halves: any other margin has no pair of totals that shows it.
    if (value * 2 != std::floor(value * 2)) return std::nullopt;
    return value;
}

// Fills the result fields of a record from RE, as the game would have written them.
void TakeResult(const Property* re, const std::string& charset, Gibo& gibo, Notes& notes) {
    const std::string text = re ? Trimmed(SimpleText(DecodeText(re->values.front(), charset))) : "";
    // "黑中盘胜" is "B+R" in other words.
    const std::string cjk = ResultOfCjkForm(text);
    const std::string& ff4 = cjk.empty() ? text : cjk;
    if (ff4.size() >= 3 && (ff4[0] == 'B' || ff4[0] == 'W') && ff4[1] == '+') {
        const Side winner = ff4[0] == 'B' ? kBlack : kWhite;
        const std::string_view how = std::string_view(ff4).substr(2);
        const ResultForm* form = SameLetters(how, "r") || SameLetters(how, "resign") ? &kResigned[winner]
                                 : SameLetters(how, "t") || SameLetters(how, "time") ? &kOnTime[winner]
                                                                                     : nullptr;
        if (form) {
            gibo.ResultCode = form->code;
            gibo.ResultMessage = form->message;
            return;
        }
        if (const auto margin = Margin(how)) {
            // No houses; the totals alone give the margin. White's keeps its komi.
            const double white = winner == kWhite ? std::max<double>(*margin, kKomi) : kKomi;
            const double black = winner == kBlack ? kKomi + *margin : white - *margin;
            gibo.Total = {static_cast<float>(black), static_cast<float>(white)};
            const float shown = gibo.Total[winner] - gibo.Total[Opponent(winner)];
            gibo.ResultCode = kCounted[winner].code;
            gibo.ResultMessage = kCounted[winner].winner + NumberText(shown) + kCounted[winner].tail;
            return;
        }
    }
    std::string message = "Imported from SGF: ";
    for (char c : text.empty() ? std::string("no result") : text)
        if (c >= 32 && c < 127 && c != ',') message += c;
    message.resize(kMessageLength, ' ');
    gibo.ResultMessage = message;
    if (re)
        notes.Add("the result " + Quoted(text) + " has no form in a record: it is kept as the message only", re->where);
    else
        notes.Add("the game has no result (RE): the record says \"Imported from SGF\"");
}

// A name as a record can hold it: what the screen shows of it (the colour's name when that is
// nothing), printable letters of the keyboard, no comma, five at most.
std::string TakeName(const Property* property, Side side, const std::string& charset, Notes& notes) {
    if (!property) return "";
    const std::string full = Trimmed(SimpleText(DecodeText(property->values.front(), charset)));
    std::string kept;
    for (char c : NameForScreen(full, ""))
        if (c >= 32 && c < 127 && c != ',') kept += c;
    if (kept.size() > kNameLength) kept.resize(kNameLength);
    kept = Trimmed(kept);
    // A name in a script the screen cannot show is the player's colour, as the game calls them.
    const bool unshown = kept.empty() && !full.empty();
    if (unshown) kept = kColourName[side];
    if (kept != full)
        notes.Add(std::string(kColourName[side]) + "'s name " + Quoted(full) + " is kept as " + Quoted(kept) +
                      (unshown ? ": the screen shows none of its letters"
                               : ": a record holds five letters of the keyboard and no comma"),
                  property->where);
    return kept;
}

// ---- Reading the SGF --------------------------------------------------------------------------------

const std::string& OnlyValue(const Property& property) {
    if (property.values.size() != 1) throw Error(property.ident + " takes one value, not several", property.where);
    return property.values.front();
}

// The points of an AB value: one point, or a rectangle "aa:cc" from corner to corner. Once
// there are more than the board has, one of them is given twice, and those that follow are
// not needed to say which: every value is still checked, but a file of very many large
// rectangles costs no more than the board.
std::vector<int> PointList(const Property& property) {
    std::vector<int> points;
    for (const std::string& value : property.values) {
        const auto colon = value.find(':');
        const int first = PointOf(value.substr(0, colon));
        const int last = colon == std::string::npos ? first : PointOf(value.substr(colon + 1));
        if (first == 0 || last == 0)
            throw Error(property.ident + "[" + Printable(value) + "] names no point of the 19x19 board",
                        property.where);
        if (points.size() > static_cast<std::size_t>(kPoints)) continue;
        for (int row = std::min(RowOf(first), RowOf(last)); row <= std::max(RowOf(first), RowOf(last)); ++row)
            for (int column = std::min(ColumnOf(first), ColumnOf(last));
                 column <= std::max(ColumnOf(first), ColumnOf(last)); ++column)
                points.push_back(PointAt(row, column));
    }
    return points;
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void CheckRoot(const Node& root) {
    if (const Property* gm = root.Find("GM")) {
        const std::string game = Trimmed(SimpleText(OnlyValue(*gm)));
        if (game != "1") throw Error("GM[" + Printable(game) + "] is not a game of Go (GM[1])", gm->where);
    }
    if (const Property* sz = root.Find("SZ")) {
        const std::string size = Trimmed(SimpleText(OnlyValue(*sz)));
        if (size != "19" && size != "19:19")
            throw Error("board size SZ[" + Printable(size) + "]: a record holds a game on 19x19 only", sz->where);
    }
}

// The first of each game-info property along the main line; a well-made file has them in one
// node, at or near the root.
const Property* GameInfo(const Collection& sgf, const std::vector<int>& line, std::string_view ident) {
    for (int node : line)
        if (const Property* property = sgf.nodes[node].Find(ident)) {
            OnlyValue(*property);
            return property;
        }
    return nullptr;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The character set of the file's texts: UTF-8 for a file read from UTF-16; the one its CA
// names, unless that set leaves bytes of them unread and UTF-8 reads them all (a program that
// wrote UTF-8 under its own CA); UTF-8 when a byte-order mark says so or every text is, else
// the detector's judgement of all its texts of another script together, which is surer than
// one of a short name alone. "" when none is known: then no text of another script is read.
std::string CharsetOf(const Collection& sgf, const std::vector<int>& line, Notes& notes) {
    if (!sgf.utf16.empty()) return "UTF-8";
    const Property* ca = GameInfo(sgf, line, "CA");
    const std::string named = ca ? Trimmed(SimpleText(ca->values.front())) : "";
    const std::string set = ca ? KnownCharset(named) : "";
    if (set == "UTF-8") return set;
    if (ca && set.empty())
        notes.Add("CA[" + Printable(named) + "] names no character set known here: the text is read as UTF-8 if it "
                                              "is, else by the look of its bytes",
                  ca->where);
    if (set.empty() && sgf.byteOrderMark) return "UTF-8";
    constexpr std::size_t kEnough = 1 << 16;  // of text for any judgement
    std::string sample;
    bool utf8 = true;
    for (const Node& node : sgf.nodes) {
        for (const Property& property : node.properties)
            for (const std::string& value : property.values)
                if (!IsAscii(value)) {
                    utf8 = utf8 && utf8::Decode(value).has_value();
                    sample.append(value).append("\n");
                }
        if (sample.size() > kEnough) break;
    }
    if (!set.empty()) {
        if (sample.empty() || !utf8 || ReadsWhole(sample, set)) return set;
        notes.Add("the text is not " + Printable(set) + ", as CA[" + Printable(named) +
                      "] says, but UTF-8: it is read as UTF-8",
                  ca->where);
        return "UTF-8";
    }
    if (utf8) return "UTF-8";
    const std::string guess = GuessCharset(sample);
    if (guess.empty())
        notes.Add("the file names no character set (CA) and its text is not UTF-8, nor like any set known here: "
                  "only its plain letters are read");
    else
        notes.Add("the file names no character set (CA) and its text is not UTF-8: it is read as " + guess +
                  ", as its bytes look");
    return guess;
}

}  // namespace

std::string GiboToSgf(const Gibo& gibo, std::vector<Note>* noteList) {
    Repeated removals{"move whose removals are not the rules'", "moves whose removals are not the rules'"};
    Repeated noLiberty{"move leaving its own stones without a liberty",
                       "moves leaving their own stones without a liberty"};
    Notes notes(noteList);
    const std::vector<float>& entries = gibo.Entries;
    // Entry i (from 0) stands on line i + 2 of the file.
    auto lineOf = [](std::size_t i) { return Where{static_cast<int>(i) + 2, 0, 0}; };
    auto pointOf = [&](std::size_t i) {
        const int p = PointOfEntry(entries[i]);
        if (p < 1 || p > kPoints) throw Error("entry " + Figure(entries[i]) + " names no point", lineOf(i));
        return p;
    };

    Recording position;
    std::vector<int> handicap;
    std::size_t i = 0;
    if (gibo.GameMode != 1)
        for (; i < entries.size() && IsHandicapStone(entries[i]); ++i) {
            const int p = pointOf(i);
            if (position.Occupied(p))
                throw Error("two handicap stones on " + PointText(p) + ": a Go program would refuse the game",
                            lineOf(i));
            position.PlaceHandicapStone(p);
            handicap.push_back(p);
        }

    std::vector<std::string> lines = {std::string("(;GM[1]FF[4]CA[UTF-8]SZ[19]KM[") + kKomiText + "]AP[KALMIRO:" KALMIRO_VERSION "]"};
    std::vector<std::string> moves;
    int moveNumber = 0;
    bool ended = false;
    while (i < entries.size()) {
        if (entries[i] == kEndMarker) {
            ended = true;
            break;
        }
        const std::size_t at = i;
        const int p = pointOf(i);
        const Side side = PlacedColour(entries[i]);
        ++moveNumber;
        const std::string move = "move " + std::to_string(moveNumber) + " " + Move(side, p);
        if (position.Occupied(p))
            throw Error(move + " stands on a stone the rules have left there: a Go program would refuse it",
                        lineOf(at));
        std::vector<int> taken = position.Play(p, side);
        std::vector<int> recorded;
        for (++i; i < entries.size() && IsRemoval(entries[i]); ++i) recorded.push_back(pointOf(i));
        std::sort(taken.begin(), taken.end());
        std::sort(recorded.begin(), recorded.end());
        if (taken != recorded)
            notes.Add(removals, move,
                      ": the record takes off " + Points(recorded) + ", the rules take off " + Points(taken) +
                          "; a Go program shows what the rules leave",
                      lineOf(at));
        if (!position.HasLiberty(p))
            notes.Add(noLiberty, move,
                      " leaves its own stones without a liberty: the game keeps them on the board, "
                      "a Go program takes them off or refuses the move",
                      lineOf(at));
        moves.push_back(";" + Move(side, p));
    }
    if (!ended) notes.Add("the record has no end marker: every entry is taken as played");

    std::string info;
    for (Side side : {kBlack, kWhite})
        if (!gibo.Name[side].empty())
            info += std::string(side == kBlack ? "PB[" : "PW[") + Escape(gibo.Name[side]) + "]";
    if (const std::string result = ResultText(gibo); !result.empty()) info += "RE[" + result + "]";
    if (!handicap.empty()) {
        info += "HA[" + std::to_string(handicap.size()) + "]AB";
        for (int p : handicap) info += "[" + PointText(p) + "]";
    }
    if (!info.empty()) lines.push_back(info);

    std::string comment = Trimmed(gibo.ResultMessage);
    if (gibo.ResultCode == "BC" || gibo.ResultCode == "WC") {
        // The replay's own reading of the figures: prisoners are what the totals hold beyond
        // the houses (and White's komi).
        for (Side side : {kBlack, kWhite}) {
            const double komi = side == kWhite ? kKomi : 0;
            const double prisoners = gibo.Total[side] - gibo.Houses[side] - komi;
            comment += std::string(comment.empty() ? "" : "\n") + kColourName[side] + ": " +
                       std::to_string(gibo.Houses[side]) + " houses + " + Figure(prisoners) + " prisoners" +
                       (side == kWhite ? std::string(" + ") + kKomiText + " komi" : "") + " = " + Figure(gibo.Total[side]);
        }
    }
    if (!comment.empty()) lines.push_back("C[" + Escape(comment) + "]");
    for (std::size_t m = 0; m < moves.size(); ++m) {
        if (m % kMovesPerLine == 0) lines.emplace_back();
        lines.back() += moves[m];
    }
    std::string sgf;
    for (const std::string& line : lines) sgf += (sgf.empty() ? "" : "\n") + line;
    return sgf + ")\n";
}

Gibo SgfToGibo(std::string_view text, std::vector<Note>* noteList) { return SgfToGibo(Parse(text), noteList); }

Gibo SgfToGibo(const Collection& sgf, std::vector<Note>* noteList) {
    Repeated passes{"pass dropped", "passes dropped"};
    Repeated koRetaken{"move retaking a ko at once, kept", "moves retaking a ko at once, kept"};
    Repeated brackets{"']' taken as text", "']' taken as text"};
    Notes notes(noteList);
    if (sgf.byteOrderMark) notes.Add("the file opens with a byte-order mark (EF BB BF): it is read past", Where{});
    if (!sgf.utf16.empty())
        notes.Add(std::string("the file opens with the byte-order mark of UTF-16") +
                      (sgf.utf16 == "LE" ? " (FF FE, little-endian)" : " (FE FF, big-endian)") +
                      ": it is read as UTF-16",
                  Where{});
    if (sgf.utf16Broken > 0)
        notes.Add("its UTF-16 is no character in " + std::to_string(sgf.utf16Broken) +
                  (sgf.utf16Broken == 1 ? " place" : " places") +
                  ": half a pair of surrogates is read as U+FFFD, a byte left at the end is dropped");
    for (const Repair& repair : sgf.repairs)
        notes.Add(brackets, "a ']' in the value of " + std::string(repair.ident),
                  " has no backslash before it: it is taken as text, as only that reads the rest of the file",
                  repair.where);
    if (sgf.games.size() > 1)
        notes.Add("the file holds " + std::to_string(sgf.games.size()) + " games: only the first is converted",
                  sgf.nodes[sgf.games[1]].where);
    const int game = sgf.games.front();
    if (sgf.HasVariations(game))
        notes.Add("the game has variations: its main line (the first variation at each fork) is converted");
    const std::vector<int> line = sgf.MainLine(game);
    CheckRoot(sgf.nodes[line.front()]);

    Recording position;
    std::vector<int> handicap;
    bool moved = false;
    int moveNumber = 0;
    for (int index : line) {
        const Node& node = sgf.nodes[index];
        const Property* move[2] = {node.Find("B"), node.Find("W")};
        const Property* black = node.Find("AB");
        if (move[kBlack] && move[kWhite]) throw Error("a node holds a move of each colour", move[kWhite]->where);
        const Property* played = move[kBlack] ? move[kBlack] : move[kWhite];
        for (const char* setup : {"AB", "AW", "AE"})
            if (played && node.Find(setup))
                throw Error(std::string("a node holds a move and setup stones (") + setup + ")",
                            node.Find(setup)->where);
        if (const Property* white = node.Find("AW"))
            throw Error("white setup stones (AW) cannot be carried: a record holds Black's handicap stones only",
                        white->where);
        if (const Property* cleared = node.Find("AE"))
            throw Error("setup that clears points (AE) cannot be carried: a record holds Black's handicap stones only",
                        cleared->where);
        if (black) {
            if (moved)
                throw Error(
                    "setup stones (AB) after the first move cannot be carried: a record holds handicap "
                    "stones at the start only",
                    black->where);
            for (int p : PointList(*black)) {
                if (position.Occupied(p)) throw Error("AB places two stones on " + PointText(p), black->where);
                position.PlaceHandicapStone(p);
                handicap.push_back(p);
            }
        }
        if (!played) continue;

        const Side side = played == move[kBlack] ? kBlack : kWhite;
        const std::string& value = OnlyValue(*played);
        ++moveNumber;
        const std::string name =
            "move " + std::to_string(moveNumber) + " " + played->ident + "[" + Printable(value) + "]";
        if (value.empty() || value == "tt") {
            notes.Add(passes, name, ": the pass is dropped, the game has no pass", played->where);
            continue;
        }
        const int p = PointOf(value);
        if (p == 0) throw Error(name + " names no point of the 19x19 board", played->where);
        if (!moved && !handicap.empty() && side == kBlack)
            throw Error(name +
                            ": Black moves first after the handicap stones, but in a record of a handicap "
                            "game White moves first",
                        played->where);
        if (position.Occupied(p)) throw Error(name + " is played on a stone", played->where);
        if (position.KoBanned(p))
            notes.Add(koRetaken, name, " retakes the ko at once, which the game forbids; it is kept", played->where);
        position.Play(p, side);
        if (!position.HasLiberty(p))
            throw Error(name + " leaves its own stones without a liberty: the game would keep them on the board",
                        played->where);
        moved = true;
    }

    Gibo gibo;
    gibo.GameMode = handicap.empty() ? 1 : 2;
    const std::string charset = CharsetOf(sgf, line, notes);
    gibo.Name = {TakeName(GameInfo(sgf, line, "PB"), kBlack, charset, notes),
                 TakeName(GameInfo(sgf, line, "PW"), kWhite, charset, notes)};
    TakeResult(GameInfo(sgf, line, "RE"), charset, gibo, notes);
    if (const Property* ha = GameInfo(sgf, line, "HA")) {
        const auto count = WholeNumber(Trimmed(SimpleText(ha->values.front())));
        if (!count || (*count != static_cast<int>(handicap.size()) && (*count > 1 || !handicap.empty())))
            notes.Add("HA[" + Printable(ha->values.front()) + "] but " + std::to_string(handicap.size()) +
                          " handicap stones (AB): the stones are what counts",
                      ha->where);
    }
    if (const Property* km = GameInfo(sgf, line, "KM")) {
        const std::string komi = Trimmed(SimpleText(km->values.front()));
        if (komi != kKomiText && komi != std::string(kKomiText) + "0")
            notes.Add("komi " + Quoted(komi) + " is not kept: the game counts " + kKomiText + "; the result keeps its margin",
                      km->where);
    }

    gibo.Entries = position.Record();
    gibo.Entries.push_back(kEndMarker);
    if (gibo.Entries.size() < static_cast<std::size_t>(kRecordLines)) gibo.Entries.resize(kRecordLines, 0.0f);
    return gibo;
}

}  // namespace kalmiro::sgf
