#include "sgf/tygem.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "board/board.h"
#include "game/numbers.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "sgf/text.h"

namespace kalmiro::sgf {

namespace {

constexpr std::array<const char*, 2> kColourName = {"Black", "White"};
constexpr std::array<const char*, 2> kSideLetter = {"B", "W"};
constexpr int kMostHandicap = 9;
constexpr double kLargestFigure = 1000;  // beyond any komi or margin, and well within a float

// ---- CP949 text ---------------------------------------------------------------------------------
// The header is Korean Windows text (CP949, the superset of EUC-KR); a newer writer's UTF-8 is
// taken as it is.

// `bytes` as UTF-8; a byte that starts no character is shown as '?' and counted in `lost`.
std::string DecodedText(std::string_view bytes, int* lost) {
    if (utf8::Decode(bytes)) return std::string(bytes);
    static constexpr std::string_view kUnreadable = "\xEF\xBF\xBD";  // U+FFFD, as the decoder marks it
    std::string text = DecodeText(bytes, "CP949");
    for (std::size_t at = text.find(kUnreadable); at != std::string::npos; at = text.find(kUnreadable, at + 1)) {
        text.replace(at, kUnreadable.size(), "?");
        ++*lost;
    }
    return text;
}

// The column of the byte at `byte` in a line of the file: characters counted, a Korean
// character of CP949 (a lead byte and its trail) or of UTF-8 being one.
int ColumnOf(std::string_view line, std::size_t byte) {
    const bool isUtf8 = utf8::Decode(line).has_value();
    int column = 1;
    for (std::size_t i = 0; i < byte && i < line.size(); ++column) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (isUtf8)
            i += std::max<std::size_t>(1, utf8::Length(c));
        else
            i += c >= 0x81 && i + 1 < line.size() ? 2 : 1;
    }
    return column;
}

// ---- The file as lines ------------------------------------------------------------------------------

struct Line {
    std::string_view text;  // without its line end
    int number = 0;
    std::size_t offset = 0;  // of its first byte in the file

    Where At(std::size_t byte) const { return {number, ColumnOf(text, byte), offset + byte}; }
};

std::vector<Line> LinesOf(std::string_view text) {
    std::vector<Line> lines;
    // Made once at its size: a file of empty lines costs no more than its lines.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t offset = 0;
    for (int number = 1; offset <= text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', offset), text.size());
        std::string_view line = text.substr(offset, end - offset);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, number, offset});
        offset = end + 1;
    }
    return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line's words, each with the byte it starts at.
struct Word {
    std::string_view text;
    std::size_t at;
};

std::vector<Word> WordsOf(std::string_view line) {
    std::vector<Word> words;
    for (std::size_t i = 0; i < line.size();) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        words.push_back({line.substr(start, i - start), start});
    }
    return words;
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Figure(double value) { return Trimmed(NumberText(value)); }

bool IsKeyboardCharacter(char c) { return c >= 32 && c < 127; }
bool HasKeyboardLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c > 32 && c < 127; });
}

// ---- The header ---------------------------------------------------------------------------------------

struct Field {
    std::string value;  // decoded, blanks trimmed
    Where where;        // of the value
};

// One "\[KEY=VALUE\]" line, or nothing for a line of another form.
std::optional<std::pair<std::string, Field>> HeaderField(const Line& line, std::vector<Note>* notes) {
    std::string_view text = line.text;
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    if (text.substr(start).starts_with("\\[")) start += 2;
    const std::size_t equals = text.find('=', start);
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view value = text.substr(equals + 1);
    const std::size_t close = value.rfind("\\]");
    if (close != std::string_view::npos) value = value.substr(0, close);
    int lost = 0;
    Field field{Trimmed(DecodedText(value, &lost)), line.At(equals + 1)};
    if (lost > 0 && notes)
        notes->push_back({std::to_string(lost) + (lost == 1 ? " byte" : " bytes") +
                              " of no Korean (CP949) character, read as '?'",
                          field.where, true});
    return std::pair{Trimmed(text.substr(start, equals - start)), std::move(field)};
}

// The fields of GAMEINFOMAIN and its kind: "GRLT:0,ZIPSU:35,".
std::optional<std::string> SubField(const std::string& list, std::string_view key) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view item = std::string_view(list).substr(at, comma - at);
        if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == ':')
            return Trimmed(item.substr(key.size() + 1));
        at = comma + 1;
    }
    return std::nullopt;
}

// "9D", "3k", "5단" (dan), "2급" (kyu) as SGF writes a rank: "9d", "3k"; any other text as it is.
std::string RankText(const std::string& rank) {
    std::size_t digits = 0;
    while (digits < rank.size() && rank[digits] >= '0' && rank[digits] <= '9') ++digits;
    if (digits == 0) return rank;
    const std::string tail = Trimmed(std::string_view(rank).substr(digits));
    const std::string number = rank.substr(0, digits);
    if (tail == "단" || Lower(tail) == "d" || Lower(tail) == "dan") return number + "d";
    if (tail == "급" || Lower(tail) == "k" || Lower(tail) == "kyu") return number + "k";
    if (Lower(tail) == "p" || tail == "프로") return number + "p";
    return rank;
}

// A name as the header gives it, "Kim (9D)": the name, and the rank in brackets at its end.
std::pair<std::string, std::string> NameAndRank(const std::string& text) {
    if (text.size() > 2 && text.back() == ')') {
        const std::size_t open = text.rfind('(');
        const std::string inside = open == std::string::npos ? "" : text.substr(open + 1, text.size() - open - 2);
        if (!inside.empty() && inside.find_first_of("0123456789") != std::string::npos)
            return {Trimmed(std::string_view(text).substr(0, open)), RankText(Trimmed(inside))};
    }
    return {text, ""};
}

// A result as the header writes it in words, Korean or English, as SGF writes it: "B+R",
// "W+3.5", "B+T"; nullopt for a form not known.
std::optional<std::string> ResultOfWords(const std::string& words) {
    std::string text;
    for (char c : Lower(words))
        if (!IsBlank(c)) text += c;
    std::optional<Side> named;
    for (const auto& [prefix, side] : {std::pair<std::string_view, Side>{"흑", kBlack}, {"백", kWhite},
                                       {"black", kBlack}, {"white", kWhite}})
        if (text.starts_with(prefix)) {
            named = side;
            text.erase(0, prefix.size());
            break;
        }
    if (!named) return std::nullopt;
    const bool won = text.find("승") != std::string::npos || text.find("win") != std::string::npos;
    const bool lost = text.find("패") != std::string::npos || text.find("los") != std::string::npos;
    if (won == lost) return std::nullopt;
    const Side winner = won ? *named : Opponent(*named);
    const std::string w = kSideLetter[winner];
    if (text.find("불계") != std::string::npos || text.find("resign") != std::string::npos) return w + "+R";
    if (text.find("시간") != std::string::npos || text.find("time") != std::string::npos) return w + "+T";
    // Points: "3집반" is three and a half, "반집" a half, "3.5" as it is.
    if (text.find("반집") != std::string::npos) return w + "+0.5";
    std::size_t digits = text.find_first_of("0123456789");
    if (digits == std::string::npos) return std::nullopt;
    std::size_t end = text.find_first_not_of("0123456789.", digits);
    const std::string number = text.substr(digits, end - digits);
    double points = 0;
    const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(), points);
    // Far beyond any margin on the board: no form of a result.
    if (error != std::errc() || stop != number.data() + number.size() || points > kLargestFigure) return std::nullopt;
    if (text.compare(end == std::string::npos ? text.size() : end, std::string("집반").size(), "집반") == 0)
        points += 0.5;
    return w + "+" + Figure(points);
}

// GAMEINFOMAIN's result: GRLT the kind (0 and 1 Black's and White's win by points, ZIPSU the
// margin in tenths; 3 and 4 by resignation; 7 and 8 on time).
std::optional<std::string> ResultOfCode(const std::string& code, const std::optional<std::string>& zipsu) {
    const auto kind = WholeNumber(code);
    if (!kind) return std::nullopt;
    switch (*kind) {
        case 0:
        case 1: {
            const auto tenths = zipsu ? WholeNumber(*zipsu) : std::nullopt;
            if (!tenths || *tenths <= 0) return std::nullopt;
            return std::string(kSideLetter[*kind]) + "+" + Figure(*tenths / 10.0);
        }
        case 3: return "B+R";
        case 4: return "W+R";
        case 7: return "B+T";
        case 8: return "W+T";
        default: return std::nullopt;
    }
}

// The komi as the header writes it: "6.5" as it is, a whole number in tenths ("65") or, from
// a thousand up, in thousandths ("6500").
std::optional<std::string> KomiText(const std::string& text) {
    if (text.find('.') != std::string::npos) {
        double komi = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), komi);
        if (error != std::errc() || end != text.data() + text.size() || std::fabs(komi) > kLargestFigure)
            return std::nullopt;
        return Figure(komi);
    }
    const auto whole = WholeNumber(text);
    if (!whole || *whole < 0) return std::nullopt;
    return Figure(*whole >= 1000 ? *whole / 1000.0 : *whole / 10.0);
}

// The usual points of N handicap stones, as Black sees the board: the star points of the
// corners, the upper left last; from six on the sides; the centre for an odd number from five.
std::vector<std::string> HandicapPoints(int stones) {
    std::vector<std::string> points = {"pd", "dp", "pp", "dd"};
    points.resize(std::min(stones, 4));
    if (stones >= 6) points.insert(points.end(), {"dj", "pj"});
    if (stones >= 8) points.insert(points.end(), {"jd", "jp"});
    if (stones >= 5 && stones % 2 == 1) points.push_back("jj");
    return points;
}

// ---- Reading ---------------------------------------------------------------------------------------------

class Reader {
public:
    Reader(std::string_view text, std::vector<Note>* notes) : notes_(notes) {
        if (text.starts_with("\xEF\xBB\xBF")) bom_ = 3;
        lines_ = LinesOf(text);
        lines_.front().text.remove_prefix(bom_);
        lines_.front().offset += bom_;
        end_ = {lines_.back().number, ColumnOf(lines_.back().text, lines_.back().text.size()), text.size()};
    }

    Collection Read() {
        std::size_t i = 0;
        for (; i < lines_.size(); ++i) {
            const std::string word = Trimmed(lines_[i].text);
            if (word == "\\HS") {
                ReadHeader(++i);
                continue;
            }
            if (word == "\\GS") break;
            if (!word.empty())
                throw Error("unexpected text outside the header (\\HS ... \\HE) and the moves (\\GS ... \\GE)",
                            Start(lines_[i]));
        }
        if (i == lines_.size())
            throw Error("no moves in the file: a Tygem record has them between \\GS and \\GE", end_);
        ReadMoves(i);
        return Game();
    }

private:
    Where Start(const Line& line) const { return line.At(line.text.find_first_not_of(" \t")); }

    // The header's values a warning quotes are the file's text: a control character in one is
    // no part of the message.
    void Warn(const std::string& text, Where where) {
        if (notes_) notes_->push_back({sgf::Printable(text), where, true});
    }

    // From the line after "\HS" to "\HE"; `i` is left on "\HE".
    void ReadHeader(std::size_t& i) {
        const Where open = lines_[i - 1].At(0);
        for (; i < lines_.size(); ++i) {
            const std::string word = Trimmed(lines_[i].text);
            if (word == "\\HE") return;
            if (word == "\\GS" || word == "\\HS")
                throw Error("the header is not closed: \\HE missing before " + word, Start(lines_[i]));
            if (auto field = HeaderField(lines_[i], notes_)) header_.insert_or_assign(field->first, field->second);
        }
        throw Error("the header is not closed: \\HE missing before the end of the file", open);
    }

    // From "\GS" to "\GE": the handicap and the moves.
    void ReadMoves(std::size_t i) {
        const Where open = Start(lines_[i]);
        for (++i; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            const std::vector<Word> words = WordsOf(line.text);
            if (words.empty()) continue;
            const std::string_view kind = words.front().text;
            if (kind == "\\GE") return;
            if (kind == "INI") {
                Ini(line, words);
            } else if (kind == "STO") {
                Sto(line, words);
            } else if (kind == "SKI") {
                Move move{std::nullopt, Opponent(LastColour()), Start(line)};
                moves_.push_back(move);
            } else {
                if (skipped_++ == 0)
                    Warn("the line \"" + Shown(line.text) + "\" is no move (INI, STO or SKI): skipped",
                         Start(line));
                lastSkipped_ = Start(line);
            }
        }
        throw Error("the moves are not closed: \\GE missing before the end of the file", open);
    }

    // A word of the moves as a message quotes it: a byte of no character escaped, as any text
    // from the file is.
    static std::string Shown(std::string_view text) { return sgf::Printable(Trimmed(text)); }

    // "INI 0 1 HANDICAP ...".
    void Ini(const Line& line, const std::vector<Word>& words) {
        if (handicap_) {
            Warn("a second INI line: skipped", Start(line));
            return;
        }
        if (words.size() < 4)
            throw Error("INI takes the handicap as its fourth field: INI 0 1 HANDICAP", Start(line));
        const auto stones = WholeNumber(words[3].text);
        if (!stones || *stones < 0 || *stones > kMostHandicap)
            throw Error("INI's handicap \"" + Shown(words[3].text) + "\" is none of 0 to 9 stones",
                        line.At(words[3].at));
        handicap_ = *stones;
        handicapWhere_ = line.At(words[3].at);
    }

    // "STO 0 MOVE COLOUR X Y", X and Y from 0 at the upper left.
    void Sto(const Line& line, const std::vector<Word>& words) {
        if (words.size() < 6) throw Error("STO takes five numbers: STO 0 MOVE COLOUR X Y", Start(line));
        for (std::size_t w = 1; w < 6; ++w)
            if (!WholeNumber(words[w].text))
                throw Error("STO takes five numbers: \"" + Shown(words[w].text) + "\" is none",
                            line.At(words[w].at));
        const int colour = *WholeNumber(words[3].text);
        if (colour != 1 && colour != 2)
            throw Error("STO colour " + std::to_string(colour) + ": 1 is Black, 2 is White", line.At(words[3].at));
        const int x = *WholeNumber(words[4].text);
        const int y = *WholeNumber(words[5].text);
        if (x < 0 || x > 18 || y < 0 || y > 18)
            throw Error("STO point " + std::to_string(x) + " " + std::to_string(y) +
                            " lies off the 19x19 board (0 to 18 each)",
                        line.At(words[4].at));
        moves_.push_back({PointAt(y + 1, x + 1), colour == 1 ? kBlack : kWhite, Start(line)});
    }

    // The colour of the last move; before the first, White's, or Black's in a handicap game,
    // so that a pass there is the player's who moves first.
    Side LastColour() const {
        if (!moves_.empty()) return moves_.back().side;
        return handicap_.value_or(0) >= 2 ? kBlack : kWhite;
    }

    const Field* Find(const std::string& key) const {
        const auto found = header_.find(key);
        return found == header_.end() || found->second.value.empty() ? nullptr : &found->second;
    }

    // A property of the root, its text as SGF writes it.
    void Add(std::string ident, const std::string& value, Where where) {
        game_.AddProperty(std::move(ident), {Escape(value)}, where);
    }

    void Names() {
        static constexpr std::array<const char*, 2> kSide = {"BLACK", "WHITE"};
        static constexpr std::array<const char*, 2> kUser = {"BUSERINFO", "WUSERINFO"};
        static constexpr std::array<const char*, 2> kId = {"BID", "WID"};
        for (Side side : {kBlack, kWhite}) {
            const std::string key = std::string("GAME") + kSide[side];
            const Field* field = Find(key + "NAME");
            if (!field) field = Find(key + "NICK");
            std::optional<Field> account;
            if (const Field* user = Find(kUser[side]))
                if (auto value = SubField(user->value, kId[side]); value && !value->empty())
                    account = Field{*value, user->where};
            std::string rank;
            Where rankWhere;
            auto [name, inName] = field ? NameAndRank(field->value) : std::pair<std::string, std::string>();
            Where nameWhere = field ? field->where : Where{};
            // A name in Hangul alone shows nothing on the screen; the account, in letters of the
            // keyboard, is the name the players know from the server.
            if (account && !HasKeyboardLetter(name) && HasKeyboardLetter(account->value) &&
                std::all_of(account->value.begin(), account->value.end(), IsKeyboardCharacter)) {
                if (!name.empty())
                    Warn(std::string(kColourName[side]) + "'s name \"" + name +
                             "\" has no letter the screen shows: the account \"" + account->value + "\" stands for it",
                         nameWhere);
                name = account->value;
                nameWhere = account->where;
            }
            if (field || account) {
                Add(side == kBlack ? "PB" : "PW", name, nameWhere);
                rank = inName;
                rankWhere = field ? field->where : nameWhere;
            }
            if (const Field* level = Find(key + "LEVEL"); level && rank.empty()) {
                // A level in words is a rank; a bare number is the server's own scale.
                if (const std::string text = RankText(level->value); text != level->value) {
                    rank = text;
                    rankWhere = level->where;
                }
            }
            if (!rank.empty()) {
                Add(side == kBlack ? "BR" : "WR", rank, rankWhere);
                Warn(std::string(kColourName[side]) + "'s rank \"" + rank + "\" is not kept: a record holds names only",
                     rankWhere);
            }
        }
    }

    void Result() {
        const Field* words = Find("GAMERESULT");
        if (words)
            if (const auto result = ResultOfWords(words->value)) return Add("RE", *result, words->where);
        if (const Field* main = Find("GAMEINFOMAIN")) {
            if (const auto code = SubField(main->value, "GRLT")) {
                if (const auto result = ResultOfCode(*code, SubField(main->value, "ZIPSU")))
                    return Add("RE", *result, main->where);
                if (!words)
                    Warn("the result GRLT:" + *code + " is of no kind known here: the game is taken as without one",
                         main->where);
            }
        }
        // Kept as it is, so that the record's message says what it was.
        if (words) Add("RE", words->value, words->where);
    }

    void Komi() {
        const Field* komi = nullptr;
        std::optional<Field> inMain;
        for (const char* key : {"GAMEGONGJE", "GAMEDUM", "GAMEKOMI"})
            if (!komi) komi = Find(key);
        if (const Field* main = Find("GAMEINFOMAIN"); !komi && main)
            for (const char* key : {"GONGJE", "DUM"})
                if (auto value = SubField(main->value, key); !komi && value && !value->empty())
                    komi = &inMain.emplace(Field{*value, main->where});
        if (!komi) return;
        if (const auto text = KomiText(komi->value))
            Add("KM", *text, komi->where);
        else
            Warn("the komi \"" + komi->value + "\" is of no form known here: skipped", komi->where);
    }

    void Handicap() {
        const Field* header = Find("GAMEHANDICAP");
        const auto said = header ? WholeNumber(header->value) : std::nullopt;
        if (header && (!said || *said < 0 || *said > kMostHandicap)) {
            Warn("the handicap \"" + header->value + "\" is none of 0 to 9 stones: skipped", header->where);
        } else if (said && handicap_ && *said != *handicap_ && (*said > 1 || *handicap_ > 1)) {
            Warn("the header's handicap " + std::to_string(*said) + " is not the moves' (INI) " +
                     std::to_string(*handicap_) + ": the moves' counts",
                 header->where);
        } else if (said && !handicap_) {
            handicap_ = *said;
            handicapWhere_ = header->where;
        }
        if (handicap_.value_or(0) < 2) return;
        const std::vector<std::string> points = HandicapPoints(*handicap_);
        game_.AddProperty("HA", {std::to_string(*handicap_)}, handicapWhere_);
        game_.AddProperty("AB", points, handicapWhere_);
        std::string list;
        for (const std::string& p : points) list += " " + p;
        Warn(std::to_string(*handicap_) + " handicap stones, on the usual points:" + list, handicapWhere_);
    }

    // The root with what the header says, then a node a move.
    Collection Game() {
        const Where top = lines_.front().At(0);
        // The lines are read: a large file's are let go before its nodes are made.
        std::vector<Line>().swap(lines_);
        game_.AddNode(top);
        for (const auto& [ident, value] : {std::pair{"GM", "1"}, {"SZ", "19"}, {"CA", "UTF-8"}})
            game_.AddProperty(ident, {value}, top);
        Names();
        Result();
        Komi();
        Handicap();
        if (skipped_ > 1)
            Warn("... and " + std::to_string(skipped_ - 1) + " more lines that are no move skipped, the last here",
                 lastSkipped_);
        for (const Move& move : moves_) {
            game_.AddNode(move.where);
            game_.AddProperty(kSideLetter[move.side], {move.point ? PointText(*move.point) : ""}, move.where);
        }
        std::vector<Move>().swap(moves_);
        return game_.Take();
    }

    struct Move {
        std::optional<int> point;  // none for a pass
        Side side;
        Where where;
    };

    std::vector<Note>* notes_;
    std::size_t bom_ = 0;
    std::vector<Line> lines_;
    Where end_;
    std::map<std::string, Field> header_;
    std::optional<int> handicap_;
    Where handicapWhere_;
    std::vector<Move> moves_;
    GameMaker game_;
    int skipped_ = 0;
    Where lastSkipped_;
};

}  // namespace

Collection ReadTygem(std::string_view text, std::vector<Note>* notes) { return Reader(text, notes).Read(); }

Gibo TygemToGibo(std::string_view text, std::vector<Note>* notes) { return SgfToGibo(ReadTygem(text, notes), notes); }

Gibo ImportToGibo(std::string_view text, std::vector<Note>* notes) {
    if (KindOfRecord(text) == RecordKind::Gibo && ReadGibo(text, nullptr))
        throw Error("this is a GIBO record already: menu 3 loads it as it is");
    Gibo gibo = KindOfRecord(text) == RecordKind::Tygem ? TygemToGibo(text, notes) : SgfToGibo(text, notes);
    // Every stone taken is an entry of its own, so a record can grow far larger than the game
    // it comes from: one larger than the game reads would be written only to be refused.
    if (const std::size_t size = WriteGibo(gibo).size(); size > kLargestFile)
        throw Error("the record would be " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kLargestFile) + " a record may have: the game is too long");
    return gibo;
}

}  // namespace kalmiro::sgf
