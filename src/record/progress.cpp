/*
 * Turns a game under way into JSON text and brings it back from that text. Going out, SnapshotOf
 * copies the game's values into a Snapshot and TextOf writes them. Coming in, Checked parses the
 * text, tests the values and replays the record; only when that succeeds do TakeInto and then
 * DrawResumed change the game and the screen. The field tables serve both directions, so a key and
 * its range are stated once. GameKeeper listens to the game's events and rewrites its file as they
 * come, either as snapshots closed by a short finished text or as a GIBO record.
 */
#include "record/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "game/screen.h"
#include "play/play.h"
#include "record/entry.h"
#include "record/record.h"

namespace kalmiro {

namespace {

// Checked compares this for equality, so raising it turns away the snapshots already written, with
// a message of their own instead of "damaged".
constexpr int kVersion = 1;
constexpr const char* kKind = "KALMIRO game in progress";
// Indexed by Side. TextOf writes these as "Scene" and Checked compares against them, so a changed
// spelling makes existing snapshots unreadable.
const char* const kTurnNames[2] = {"BlackTurn", "WhiteTurn"};

// Entries hold tenths: kept as written, not as the float's binary digits.
double Tenths(float entry) { return std::round(static_cast<double>(entry) * 10.0) / 10.0; }

// ---- The snapshot's JSON --------------------------------------------------------------------
// One object of numbers, texts, true/false and lists of numbers: all a snapshot holds. Written
// and read here, small enough for the page (a general JSON library would weigh more than the
// rest of the game there); anything else in a text is refused as damaged.

struct Value {
    // Tells which member below counts. A Flag has no member of its own: it is held in `number`, 1
    // for true and 0 for false.
    enum class Kind { Number, Text, Flag, Numbers } kind = Kind::Number;
    double number = 0;
    std::string text;
    std::vector<double> numbers;
};
using Object = std::vector<std::pair<std::string, Value>>;

// Reads the one object; nothing once anything in the text is not what the writer writes.
class JsonReader {
public:
    // Only a view is kept, so the text must outlive the reader. The Object handed out owns its
    // strings and may outlive both.
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Failure is a flag, not an exception: once ok_ is false Take matches nothing, so the loops
    // end and the result is dropped here. "{}" gives an empty object. A comma before the closing
    // brace is refused, because a further key is then expected. Repeated keys are all stored, and
    // Fields::Find uses the first.
    std::optional<Object> ReadObject() {
        Object object;
        Expect('{');
        if (!Take('}')) {
            do {
                std::string key = ReadText();
                Expect(':');
                object.emplace_back(std::move(key), ReadValue());
            } while (ok_ && Take(','));
            Expect('}');
        }
        // Blanks may follow the object, such as the writer's closing newline, but any other
        // trailing character refuses the text.
        Blanks();
        if (!ok_ || at_ != text_.size()) return std::nullopt;
        return object;
    }

private:
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (!ok_ || at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void Expect(char c) {
        if (!Take(c)) ok_ = false;
    }
    // Skips no blanks itself; ReadValue has done so before. It does not look at what follows the
    // word either: in "truex" the x is left over and fails as neither comma nor brace.
    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    // The first character picks the kind, and no character left is a failure. Lists take numbers
    // only, so a nested list or an object as a value ends in ReadNumber and is refused there.
    Value ReadValue() {
        Value value;
        Blanks();
        if (!ok_ || at_ >= text_.size()) {
            ok_ = false;
        } else if (text_[at_] == '"') {
            value.kind = Value::Kind::Text;
            value.text = ReadText();
        } else if (TakeWord("true")) {
            value.kind = Value::Kind::Flag;
            value.number = 1;
        } else if (TakeWord("false")) {
            value.kind = Value::Kind::Flag;
        } else if (Take('[')) {
            value.kind = Value::Kind::Numbers;
            if (!Take(']')) {
                do value.numbers.push_back(ReadNumber());
                while (ok_ && Take(','));
                Expect(']');
            }
        } else {
            // The kind needs no setting, as Number is a Value's default.
            value.number = ReadNumber();
        }
        return value;
    }
    // A number as the writer writes it: a sign, digits, a point and digits.
    double ReadNumber() {
        Blanks();
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        if (negative) ++at_;
        // `scale` is 0 until the point is met, then the worth of the last digit read. For "12.5"
        // the number grows 1, 12, the point sets scale to 1, and the 5 brings it to 0.1, giving 12
        // + 5 * 0.1 = 12.5. A second point ends the loop.
        double number = 0, scale = 0;
        // Taken after the sign, so that a lone "-" counts as no digits.
        const std::size_t from = at_;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '.' && scale == 0) {
                scale = 1;
            } else if (c >= '0' && c <= '9') {
                if (scale != 0) scale /= 10;
                number = scale == 0 ? number * 10 + (c - '0') : number + (c - '0') * scale;
            } else {
                break;
            }
        }
        // Refuses no digits at all, a point with nothing after it ("12."), and sizes beyond 1e12.
        // An exponent is not read: its letter stays behind for the caller, which finds no comma or
        // bracket there.
        if (at_ == from || text_[at_ - 1] == '.' || number > 1e12) ok_ = false;
        return negative ? -number : number;
    }
    // A text of printable characters and the escapes the writer makes.
    std::string ReadText() {
        // Blanks are skipped before the opening quote but kept inside the text. Each `break` in
        // the loop leads to the refusal at the end; the one good way out is the closing quote.
        std::string text;
        Expect('"');
        while (ok_) {
            if (at_ >= text_.size()) break;
            const char c = text_[at_++];
            if (c == '"') return text;
            // The cast matters: where char is signed, bytes of UTF-8 letters are negative and
            // would otherwise be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) break;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            const char e = text_[at_++];
            if (e == '"' || e == '\\' || e == '/') {
                text += e;
                continue;
            }
            // \u00XX, as the writer escapes a control character.
            if (e != 'u' || text_.substr(at_, 2) != "00" || at_ + 4 > text_.size()) break;
            const auto digit = [](char h) { return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1; };
            const int high = digit(text_[at_ + 2]), low = digit(text_[at_ + 3]);
            if (high < 0 || high > 7 || low < 0) break;
            text += static_cast<char>(high * 16 + low);
            at_ += 4;
        }
        ok_ = false;
        return text;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

class JsonWriter {
public:
    // Key returns the output string itself, so the value is appended straight after its key and
    // colon.
    void Add(const std::string& key, double number) { Key(key) += Number(number); }
    // Without this overload an int would fit the double and the bool one equally well, and the
    // call would not compile.
    void Add(const std::string& key, int number) { Add(key, static_cast<double>(number)); }
    // A string literal passed as the value would land here, since a pointer turns into bool before
    // it turns into std::string. That is why the callers wrap their constants in std::string(...).
    void Add(const std::string& key, bool flag) { Key(key) += flag ? "true" : "false"; }
    void Add(const std::string& key, const std::string& text) {
        Key(key) += '"';
        for (const char c : text) {
            // Only quotes, backslashes and control characters are escaped, the forms ReadText
            // undoes. Other bytes, UTF-8 included, pass through unchanged.
            if (c == '"' || c == '\\') (out_ += '\\') += c;
            else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    template <class Numbers>
    void AddNumbers(const std::string& key, const Numbers& numbers) {
        Key(key) += '[';
        bool first = true;
        for (const auto n : numbers) {
            if (!first) out_ += ',';
            first = false;
            out_ += Number(static_cast<double>(n));
        }
        out_ += ']';
    }
    // Adds the closing brace to a copy. At least one field must have been added first, because it
    // is the first Key that writes the opening brace.
    std::string Done() const { return out_ + "}\n"; }

private:
    // An empty output means this is the first field, which opens the object; later ones are led by
    // a comma. Keys are not escaped, so they must hold no quotes, backslashes or control
    // characters.
    std::string& Key(const std::string& key) {
        out_ += out_.empty() ? "{\"" : ",\"";
        return (out_ += key) += "\":";
    }
    static std::string Number(double number) {
        char text[32];
        // Ten significant digits, with no needless zeros: 361 is written "361" and 73.1 "73.1".
        std::snprintf(text, sizeof text, "%.10g", number);
        return text;
    }
    std::string out_;
};

// The object's fields as the snapshot wants them; the first that is not refuses the snapshot,
// and what is read after it is of no account.
class Fields {
public:
    explicit Fields(Object object) : object_(std::move(object)) {}

    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    // Both bounds are allowed values. A number out of range is still returned, so callers have to
    // look at Refused before they rely on it.
    double Number(const std::string& key, double low, double high) {
        const Value* value = Wanted(key, Value::Kind::Number);
        if (value && !(value->number >= low && value->number <= high)) Refuse("damaged: " + key + " out of range");
        return value ? value->number : 0;
    }
    int Whole(const std::string& key, int low, int high) {
        const double number = Number(key, low, high);
        if (number != std::floor(number)) Refuse("damaged: " + key);
        // The zero keeps an out-of-range double from being cast to int, which would be undefined.
        return Refused() ? 0 : static_cast<int>(number);
    }
    bool Flag(const std::string& key) {
        const Value* value = Wanted(key, Value::Kind::Flag);
        return value && value->number != 0;
    }
    std::string Text(const std::string& key) {
        const Value* value = Wanted(key, Value::Kind::Text);
        return value ? value->text : "";
    }
    std::vector<double> Numbers(const std::string& key) {
        const Value* value = Wanted(key, Value::Kind::Numbers);
        return value ? value->numbers : std::vector<double>{};
    }
    // Whole numbers, `count` of them, each from low to high.
    std::vector<int> Wholes(const std::string& key, std::size_t count, int low, int high) {
        std::vector<int> wholes;
        const std::vector<double> numbers = Numbers(key);
        if (!Refused() && numbers.size() != count) Refuse("damaged: " + key);
        for (const double number : numbers) {
            if (number != std::floor(number) || number < low || number > high) Refuse("damaged: " + key);
            wholes.push_back(Refused() ? 0 : static_cast<int>(number));
        }
        wholes.resize(count);
        return wholes;
    }
    // Fractions are allowed: a clock is kept as a double and need not stand on a whole second.
    double ClockSeconds(const std::string& key) { return Number(key, 0, static_cast<double>(Clock::kLongest)); }

    void Refuse(std::string why) {
        // The first reason stays. An empty one would not count as a refusal, because Refused only
        // asks whether there is a text.
        if (why_.empty()) why_ = std::move(why);
    }
    bool Refused() const { return !why_.empty(); }
    const std::string& Why() const { return why_; }

private:
    // A linear search in the order of the text, so with a repeated key the first one wins.
    const Value* Find(const std::string& key) const {
        for (const auto& [name, value] : object_)
            if (name == key) return &value;
        return nullptr;
    }
    const Value* Wanted(const std::string& key, Value::Kind kind) {
        const Value* value = Find(key);
        if (!value) Refuse("damaged: no " + key);
        else if (value->kind != kind) Refuse("damaged: " + key);
        // After any refusal this yields null even for a good field. Checked can therefore read on
        // to the end without testing each step, and later faults do not hide the first.
        return Refused() ? nullptr : value;
    }

    Object object_;
    std::string why_;
};

// The record's entry as the game writes it, from its tenths; 0 for none.
float EntryOf(double value) {
    // For 73.1 the tenths are 731, which split into point 73 and fraction 1, a black stone;
    // fraction 2 is a white one and fraction 0 a removal. The small tolerance takes up binary
    // rounding but refuses a value such as 73.15.
    const double tenths = std::round(value * 10.0);
    if (std::abs(value * 10.0 - tenths) > 1e-3 || tenths < 10 || tenths > kPoints * 10.0 + 2) return 0;
    const int point = static_cast<int>(tenths) / 10, fraction = static_cast<int>(tenths) % 10;
    if (fraction == 0) return static_cast<float>(point);
    if (fraction > 2) return 0;
    // Built by the game's own function rather than from `value`, so the float is the very one the
    // game would compare with.
    return PlacementEntry(point, fraction == 1 ? kBlack : kWhite);
}

// Everything the snapshot holds, checked: what ResumeGame takes into the game.
struct Snapshot {
    // The defaults are placeholders that Checked overwrites field by field.
    Side mover = kBlack;
    ByPlayer<std::string> name;
    std::string timeLimit;
    int gameMode = 1, handicapCount = 0;
    std::array<int, 10> handicapPoints{};
    std::vector<float> record;  // entries 1..MoveCount
    BoardCodes board{};
    int koPoint = 0, liftedKoPoint = 0, lastMovePoint = 0, lastRemovedPoint = 0;
    // Counted under the colour of the stones taken, not of the player who took them: when White
    // takes two black stones, the black count grows by 2.
    ByStoneColour<int> captured{};
    ByPlayer<double> clock{}, clockAtLastMove{};
    ByPlayer<int> overtime{}, overtimeAtTurnStart{};
    int cancelBlocked = 1;
    int cursorX = 0, cursorY = 0;
};

// The snapshot's whole numbers under their names, with the values they may take.
struct WholeField {
    // Serves as the JSON key both when writing and when reading. A row added to a table makes
    // snapshots without that key refused as damaged.
    const char* name;
    int Snapshot::*value;
    int low, high;
};
// Both limits are allowed. For the points 0 means none.
constexpr WholeField kWholeFields[] = {
    {"GameMode", &Snapshot::gameMode, 1, 2},
    {"HandicapCount", &Snapshot::handicapCount, 0, 9},
    {"KoPoint", &Snapshot::koPoint, 0, kPoints},
    {"LiftedKoPoint", &Snapshot::liftedKoPoint, 0, kPoints},
    {"LastMovePoint", &Snapshot::lastMovePoint, 0, kPoints},
    {"LastRemovedPoint", &Snapshot::lastRemovedPoint, 0, kPoints},
    {"CancelBlocked", &Snapshot::cancelBlocked, 0, 1},
    {"CursorX", &Snapshot::cursorX, 0, Screen::kWidth},
    {"CursorY", &Snapshot::cursorY, 0, Screen::kHeight},
};
// Each player's, under the side's name and theirs: "BlackCaptured", "WhiteOvertime".
struct SideWholeField {
    const char* name;
    ByPlayer<int> Snapshot::*value;
    int low, high;
};
constexpr SideWholeField kSideWholeFields[] = {
    {"Captured", &Snapshot::captured, 0, kPoints * 1000},
    {"Overtime", &Snapshot::overtime, 0, 1},
    {"OvertimeAtTurnStart", &Snapshot::overtimeAtTurnStart, 0, 1},
};
struct SideClockField {
    const char* name;
    ByPlayer<double> Snapshot::*value;
};
constexpr SideClockField kSideClockFields[] = {{"Clock", &Snapshot::clock}, {"ClockAtLastMove", &Snapshot::clockAtLastMove}};

// The record played again from the start gives the snapshot's board, ban, captures and mover:
// otherwise the snapshot is not one the game could have kept, and this says why ("" when it is).
std::string RecordRefusal(const Snapshot& s) {
    // Starts from an empty board. The handicap stones come first in the record, all of them black,
    // each on a point still unoccupied.
    Position position;
    ByStoneColour<int> captured{};
    const int handicap = s.handicapCount;
    if (static_cast<int>(s.record.size()) < handicap) return "the record lacks the handicap stones";
    for (int i = 0; i < handicap; ++i) {
        const float entry = s.record[i];
        const int p = PointOfEntry(entry);
        if (!IsHandicapStone(entry) || IsRemoval(entry) || position.Occupied(p))
            return "the record's handicap stones are wrong";
        position.Put(p, kBlack);
    }
    // White opens when there are handicap stones, Black otherwise. From there the colours must
    // alternate strictly, so two placements by one side in a row are refused.
    Side expected = handicap > 0 ? kWhite : kBlack;
    // No step in the loop head: the body moves `i` past the placement and then past each removal
    // that belongs to it.
    for (std::size_t i = handicap; i < s.record.size();) {
        const float entry = s.record[i++];
        const int p = PointOfEntry(entry);
        if (IsRemoval(entry)) return "the record removes a stone no move took";
        const Side colour = PlacedColour(entry);
        if (colour != expected) return "the record's moves do not alternate";
        if (!position.Free(p)) return "the record places a stone where it may not stand";
        const MoveResult move = position.Play(p, colour);
        // A move's removals must follow it at once and in the order Play lists them. If it takes
        // 45 and 46, the next two entries have to be 45 and 46. Comparing floats exactly works
        // because both sides are small whole numbers.
        for (const int taken : move.taken) {
            if (i >= s.record.size() || s.record[i] != static_cast<float>(taken))
                return "the record's removals are not the stones its moves took";
            ++i;
        }
        captured[Opponent(colour)] += static_cast<int>(move.taken.size());
        expected = Opponent(colour);
    }
    if (expected != s.mover) return "the record gives the other player the turn";
    // A point emptied by a removal and one never filled both hold no stone, so the two codes count
    // as equal. The ban's code stays distinct and has to match.
    auto settled = [](int code) { return code == code::kEmptied ? code::kEmpty : code; };
    for (int p = 1; p <= kPoints; ++p)
        if (settled(position.Board[p]) != settled(s.board[p])) return "the record does not give the board";
    if (position.KoPoint != s.koPoint) return "the record does not give the ko ban";
    if (captured != s.captured) return "the record does not give the captures";
    return "";
}

// The snapshot in `text`, checked whole; nothing, with `why`, when it is refused.
std::optional<Snapshot> Checked(std::string_view text, std::string* why) {
    // `why` may be null when the caller has no use for the reason.
    auto refuse = [why](std::string reason) -> std::optional<Snapshot> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    auto object = JsonReader(text).ReadObject();
    if (!object) return refuse("damaged: not a snapshot");
    Fields j(std::move(*object));
    // Tested first, so that some other JSON object is reported as no snapshot rather than as one
    // with a field missing.
    if (!j.Has("kind") || j.Text("kind") != kKind) return refuse("damaged: not a snapshot");
    // Comes before the other fields, because another version may have different ones. The wide
    // range lets odd version numbers through to the message.
    if (const double version = j.Number("version", -1e9, 1e9); !j.Refused() && version != kVersion) {
        char said[32];
        std::snprintf(said, sizeof said, "%g", version);
        return refuse(std::string("of another version (") + said + ")");
    }
    // FinishedText writes nothing beyond the kind, the version and this flag, so it has to be
    // caught before the fields it lacks are asked for.
    if (j.Has("finished") && j.Flag("finished")) return refuse("no game in progress");

    Snapshot s;
    const std::string turn = j.Text("Scene");
    if (!j.Refused() && turn != kTurnNames[kBlack] && turn != kTurnNames[kWhite]) j.Refuse("damaged: Scene");
    s.mover = turn == kTurnNames[kBlack] ? kBlack : kWhite;
    for (const WholeField& f : kWholeFields) s.*f.value = j.Whole(f.name, f.low, f.high);
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideName[side];
        for (const SideWholeField& f : kSideWholeFields) (s.*f.value)[side] = j.Whole(who + f.name, f.low, f.high);
        for (const SideClockField& f : kSideClockFields) (s.*f.value)[side] = j.ClockSeconds(who + f.name);
        s.name[side] = j.Text(who + "Name");
        // A comma in a name would shift the fields after it in the comma-separated GIBO header.
        if (s.name[side].size() > kNameLength || s.name[side].find(',') != std::string::npos)
            j.Refuse("damaged: " + who + "Name");
        // A player in overtime plays on the short clock, so a longer reading contradicts the flag.
        if (s.overtime[side] == 1 && s.clock[side] >= kOvertimeSeconds) j.Refuse("damaged: " + who + "Clock");
    }
    s.timeLimit = j.Text("TimeLimit");
    // The limit must come back from Clock unchanged, so only the spelling that Clock itself writes
    // is accepted.
    if (const auto limit = Clock::Of(s.timeLimit); !limit || limit->Text() != s.timeLimit) j.Refuse("damaged: TimeLimit");
    // Mode 1 goes with no handicap and mode 2 with one, and a single stone is not a handicap: the
    // count is 0 or from 2 to 9.
    if ((s.gameMode == 1) != (s.handicapCount == 0) || s.handicapCount == 1) j.Refuse("damaged: HandicapCount");
    const auto handicapPoints = j.Wholes("HandicapPoints", s.handicapPoints.size(), 0, kPoints);
    std::copy(handicapPoints.begin(), handicapPoints.end(), s.handicapPoints.begin());
    for (const double value : j.Numbers("MoveRecord")) {
        const float entry = EntryOf(value);
        if (entry == 0) j.Refuse("damaged: MoveRecord");
        s.record.push_back(entry);
    }
    if (j.Whole("MoveCount", 0, 1 << 20) != static_cast<int>(s.record.size())) j.Refuse("damaged: MoveCount");
    // Index 0 is part of the list but stands for no point; the checks below begin at 1.
    const auto board = j.Wholes("Board", s.board.size(), 0, code::kKo);
    const auto bans = std::count(board.begin() + 1, board.end(), code::kKo);
    for (int p = 1; p <= kPoints; ++p) {
        // The ban's code must stand on KoPoint and nowhere else. With KoPoint 0 no point matches,
        // so the code may not appear at all.
        const int c = board[p];
        if ((c != code::kEmpty && c != code::kEmptied && c != code::kBlack && c != code::kWhite && c != code::kKo) ||
            (c == code::kKo) != (p == s.koPoint) || bans > 1)
            j.Refuse("damaged: Board");
        s.board[p] = static_cast<std::int16_t>(c);
    }
    // An open cancel needs a last stone to take back.
    if (s.cancelBlocked == 0 && s.lastMovePoint == 0) j.Refuse("damaged: CancelBlocked");
    const Cell cursor{s.cursorX, s.cursorY};
    const int under = BoardIndex(cursor);
    // Going to a point and back must give the same pixels, so the cursor has to stand exactly on a
    // cell's origin, not merely somewhere inside the cell.
    if (under < 1 || under > kPoints || CellOrigin(under) != cursor) j.Refuse("damaged: the cursor");
    if (j.Refused()) return refuse(j.Why());
    // Runs last because it relies on values already in range: the points index the board, and the
    // handicap count indexes the record.
    if (std::string why = RecordRefusal(s); !why.empty()) return refuse(why);
    return s;
}

// The screen of the game as its procedures left it at the start of the mover's turn: what the
// set-up drew, the stones, the ban's cross, the notes of overtime, the cursor.
void DrawResumed(Game& game, Platform& platform) {
    platform.ClearScreen();
    MakeImages(game, platform);
    platform.ClearScreen();
    WriteAt(platform, 1, 1, "Put:[Space]  Cancel:[C]  Game-Over:[ESC]", true);
    if (game.CancelBlocked == 1) {
        // "Cancel:[C]" begins at column 14 of the line above, after 11 characters and two blanks,
        // and is 10 characters long, so this wipes exactly that hint.
        platform.SetTextPosition(1, 14);
        platform.WriteBlanks(10);
    }
    DrawGameScreen(game, platform);
    // Must be taken after the board is drawn and before the stones, or it could hold part of a
    // stone instead of the bare point.
    game.StarPointTile = platform.CaptureImage(96, 41, 104, 49);
    if (game.LastMovePoint != 0) {
        // The tile under the last stone as it was taken: the empty point with the cursor on it.
        const Cell cell = game.LastMoveCell;
        platform.PutImageXor(cell.x, cell.y, game.CursorImage);
        game.LastMoveTile = platform.CaptureImage(cell.x, cell.y, cell.x + 8, cell.y + 8);
        // The same image put by XOR a second time restores the pixels beneath, leaving the point
        // bare for its stone.
        platform.PutImageXor(cell.x, cell.y, game.CursorImage);
    }
    for (int p = 1; p <= kPoints; ++p) {
        const Cell cell = CellOrigin(p);
        if (game.Board[p] == code::kBlack) DrawStone(game, platform, cell, kBlack);
        if (game.Board[p] == code::kWhite) DrawStone(game, platform, cell, kWhite);
        if (game.Board[p] == code::kKo) platform.PutImageXor(cell.x, cell.y, game.CrossImage);
    }
    for (Side side : {kBlack, kWhite}) {
        if (game.OvertimeFlag[side] != 1) continue;
        WriteAt(platform, 23, kPlaces[side].clockColumn, "<Put in");
        WriteAt(platform, 24, kPlaces[side].clockColumn, "60 sec>");
    }
    // Drawn last, over the finished picture: an XOR image comes off cleanly only if what lies
    // under it has not changed in between.
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

void TakeInto(Game& game, const Snapshot& s) {
    game.GameMode = s.gameMode;
    game.BlackFirst = s.gameMode == 1 ? 1 : 0;
    game.Name = s.name;
    game.TimeLimit = s.timeLimit;
    game.HandicapCount = s.handicapCount;
    game.HandicapPoints = s.handicapPoints;
    // Entry i sits at index i, so one slot more than the entries is needed and index 0 stays
    // unused. Assigning also clears what an earlier game left, with zeros after the last entry.
    game.MoveRecord.assign(std::max<std::size_t>(kRecordLines, s.record.size()) + 1, 0.0f);
    std::copy(s.record.begin(), s.record.end(), game.MoveRecord.begin() + 1);
    game.MoveCount = static_cast<int>(s.record.size());
    game.Board = s.board;
    game.KoPoint = s.koPoint;
    game.KoCell = CellOrigin(s.koPoint);
    game.LiftedKoPoint = s.liftedKoPoint;
    game.LiftedKoCell = CellOrigin(s.liftedKoPoint);
    game.LastMovePoint = s.lastMovePoint;
    game.LastMoveCell = CellOrigin(s.lastMovePoint);
    game.LastRemovedPoint = s.lastRemovedPoint;
    game.LastRemovedCell = CellOrigin(s.lastRemovedPoint);
    game.RemovedStoneCode = code::kEmptied;
    game.Captured = s.captured;
    for (Side side : {kBlack, kWhite}) {
        game.PlayerClock[side] = Clock(s.clock[side]);
        game.ClockAtLastMove[side] = Clock(s.clockAtLastMove[side]);
    }
    game.OvertimeFlag = s.overtime;
    game.OvertimeAtTurnStart = s.overtimeAtTurnStart;
    game.CancelBlocked = s.cancelBlocked;
    game.CursorX = s.cursorX;
    game.CursorY = s.cursorY;
    // Results and totals are not in the snapshot, as the game is still open; those of an earlier
    // game must not carry over.
    game.ResultCode.clear();
    game.ResultMessage.clear();
    game.Houses = {0, 0};
    game.Total = {0, 0};
    game.ReplayMode = 0;
    game.Steering = {};
    game.TurnResumed = true;
}


// The snapshot's values as the game holds them, with `mover` to play.
Snapshot SnapshotOf(const Game& game, Side mover) {
    Snapshot s;
    s.mover = mover;
    s.name = game.Name;
    s.timeLimit = game.TimeLimit;
    s.gameMode = game.GameMode;
    s.handicapCount = game.HandicapCount;
    s.handicapPoints = game.HandicapPoints;
    // Bounded by the vector as well as by MoveCount. TextOf writes the number of entries copied
    // here as "MoveCount", so the two agree when read back.
    for (int i = 1; i <= game.MoveCount && i < static_cast<int>(game.MoveRecord.size()); ++i)
        s.record.push_back(game.MoveRecord[i]);
    s.board = game.Board;
    s.koPoint = game.KoPoint;
    s.liftedKoPoint = game.LiftedKoPoint;
    s.lastMovePoint = game.LastMovePoint;
    s.lastRemovedPoint = game.LastRemovedPoint;
    s.captured = game.Captured;
    for (Side side : {kBlack, kWhite}) {
        s.clock[side] = game.PlayerClock[side].Seconds();
        s.clockAtLastMove[side] = game.ClockAtLastMove[side].Seconds();
    }
    s.overtime = game.OvertimeFlag;
    s.overtimeAtTurnStart = game.OvertimeAtTurnStart;
    s.cancelBlocked = game.CancelBlocked;
    s.cursorX = game.CursorX;
    s.cursorY = game.CursorY;
    return s;
}

std::string TextOf(const Snapshot& s) {
    JsonWriter j;
    j.Add("kind", std::string(kKind));
    j.Add("version", kVersion);
    j.Add("Scene", std::string(kTurnNames[s.mover]));
    for (const WholeField& f : kWholeFields) j.Add(f.name, s.*f.value);
    for (Side side : {kBlack, kWhite}) {
        const std::string who = kSideName[side];
        for (const SideWholeField& f : kSideWholeFields) j.Add(who + f.name, (s.*f.value)[side]);
        for (const SideClockField& f : kSideClockFields) j.Add(who + f.name, (s.*f.value)[side]);
        j.Add(who + "Name", s.name[side]);
    }
    j.Add("TimeLimit", s.timeLimit);
    j.AddNumbers("HandicapPoints", s.handicapPoints);
    j.Add("MoveCount", static_cast<int>(s.record.size()));
    std::vector<double> record;
    // The float nearest to 73.1 is about 73.0999985 as a double and would be written
    // "73.09999847"; rounding to tenths first gives "73.1".
    for (const float entry : s.record) record.push_back(Tenths(entry));
    j.AddNumbers("MoveRecord", record);
    j.AddNumbers("Board", s.board);
    return j.Done();
}

}  // namespace

std::string SnapshotText(const Game& game, Side mover) { return TextOf(SnapshotOf(game, mover)); }

std::string FinishedText() {
    JsonWriter j;
    j.Add("kind", std::string(kKind));
    j.Add("version", kVersion);
    j.Add("finished", true);
    return j.Done();
}

std::optional<KeptGame> ReadKeptGame(std::string_view snapshot, std::string* why) {
    // The full check, replay included, so a game offered from this result is one that ResumeGame
    // accepts from the same text.
    const auto s = Checked(snapshot, why);
    if (!s) return std::nullopt;
    KeptGame kept{s->name[kBlack], s->name[kWhite], 0};
    // Counts placements after the handicap stones. Two handicap stones, three moves and one
    // removal make six entries but 3 moves. The handicap count cannot exceed the record here,
    // since RecordRefusal has tested it.
    for (std::size_t i = s->handicapCount; i < s->record.size(); ++i)
        if (!IsRemoval(s->record[i])) ++kept.moves;
    return kept;
}

std::string Describe(const KeptGame& kept) {
    return kept.black + " - " + kept.white + ", " + std::to_string(kept.moves) + (kept.moves == 1 ? " move" : " moves");
}

std::optional<Procedure> ResumeGame(Game& game, Platform& platform, std::string_view snapshot, std::string* why) {
    // Works on a Snapshot of its own, so a refusal leaves the game and the screen as they were.
    const auto s = Checked(snapshot, why);
    if (!s) return std::nullopt;
    TakeInto(game, *s);
    DrawResumed(game, platform);
    // Keys pressed before the board was back must not be taken as moves.
    platform.FlushKeys();
    return TurnOf(s->mover);
}

GameKeeper::GameKeeper(Game& game, Platform& platform, std::string file, Keeps keeps)
    : game_(game), platform_(platform), file_(std::move(file)), keeps_(keeps) {
    // The observer list refers to this very object until the destructor takes it out, and game and
    // platform are held by reference, so both must outlive the keeper.
    game_.Observers.Add(*this);
}

GameKeeper::~GameKeeper() { game_.Observers.Remove(*this); }

// Each write replaces the outcome of the one before, so a later success clears an earlier failure.
void GameKeeper::Write(const std::string& text) { failure_ = platform_.ReplaceFile(file_, text); }

void GameKeeper::Told(const Event& event) {
    if (keeps_ == Keeps::Record) {
        // The record as a save would write it: at each turn, and once more with the result.
        const auto* entered = std::get_if<told::SceneEntered>(&event);
        const bool turn = entered && (entered->scene == Scene::BlackTurn || entered->scene == Scene::WhiteTurn);
        if (turn) {
            // Closed as the end of play closes it, so that the replay takes the game so far.
            Gibo record = GiboOf(game_);
            // Entry i is at index i - 1, so index MoveCount is the first one after the moves: with
            // 12 entries the marker becomes entry 13. It is left out when the list has no room for
            // it.
            if (static_cast<std::size_t>(game_.MoveCount) < record.Entries.size()) record.Entries[game_.MoveCount] = kEndMarker;
            Write(WriteGibo(record));
        } else if (std::holds_alternative<told::GameResult>(event)) {
            Write(WriteGibo(GiboOf(game_)));
        }
        return;
    }
    if (const auto* entered = std::get_if<told::SceneEntered>(&event)) {
        const Scene before = last_;
        // Updated for every scene, not just turns, since the test below needs to know whether the
        // quit question came directly before.
        last_ = entered->scene;
        const bool turn = entered->scene == Scene::BlackTurn || entered->scene == Scene::WhiteTurn;
        // A turn begins: after a stone, the handicap stones or a take-back. The same turn given
        // back by the quit question is no new one: the question may have stood in the middle of
        // a stone's captures, and the last snapshot is the whole one.
        if (turn && before != Scene::QuitQuestion) {
            const Side mover = entered->scene == Scene::BlackTurn ? kBlack : kWhite;
            Snapshot s = SnapshotOf(game_, mover);
            // As the turn keeps it on entering.
            s.overtimeAtTurnStart[mover] = game_.OvertimeFlag[mover];
            Write(TextOf(s));
            // True while the file holds a game to resume. It makes the finished text follow a
            // snapshot once, so a result and then the main menu do not write it twice.
            kept_ = true;
        } else if (entered->scene == Scene::MainMenu && kept_) {
            Write(FinishedText());
            kept_ = false;
        }
        return;
    }
    if (const auto* second = std::get_if<told::ClockSecond>(&event)) {
        // Told just before the clock takes the reading.
        Snapshot s = SnapshotOf(game_, second->side);
        // The game's clock still shows the previous reading at this moment, so the new one is put
        // into the copy; otherwise the file would lag behind the display.
        s.clock[second->side] = static_cast<double>(second->seconds);
        Write(TextOf(s));
        kept_ = true;
        return;
    }
    if (const auto* begun = std::get_if<told::OvertimeBegun>(&event)) {
        // No value needs replacing here, unlike in the two cases above: the game's own state is
        // written as it stands.
        Write(SnapshotText(game_, begun->side));
        kept_ = true;
        return;
    }
    const auto* answered = std::get_if<told::QuestionAnswered>(&event);
    // A result or a confirmed quit ends the game to resume. Answering no, or answering some other
    // question, leaves the last snapshot in place.
    if ((std::holds_alternative<told::GameResult>(event) || (answered && answered->question == told::Question::Quit && answered->yes)) &&
        kept_) {
        Write(FinishedText());
        kept_ = false;
    }
}

}  // namespace kalmiro
