#pragma once
// What happened, told as values to whoever watches the game: a view that speaks, the engine
// that follows the moves, a player at another machine, a test. The procedures tell each thing
// in the order they do it; an observer is told and changes nothing. The screen stays the
// procedures' own drawing: nothing here is drawn.

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "board/types.h"

namespace kalmiro {

enum class Scene;

namespace told {

// A procedure began waiting for something new (or the quit question gave a scene back).
struct SceneEntered {
    Scene scene;
};
// The shared cursor stepped onto `point` by `side`'s keys.
struct CursorMoved {
    Side side;
    int point;
};
// The handicap stones on the board, Black's, before White's first move.
struct HandicapPlaced {
    std::vector<int> points;
};
// A stone of `colour` on `point`, with what it took in the order they came off, the ban it
// lifted and the ban it set (0 for none).
struct StonePlaced {
    Side colour;
    int point;
    std::vector<int> taken;
    int liftedKo = 0;
    int koSet = 0;
};
enum class Refusal { Occupied, Ko };
struct MoveRefused {
    Side colour;
    int point;
    Refusal why;
};
// "C": `canceller` took back the other side's stone at `point`; `restored` are the stones of
// the canceller that came back, `koRestored` the ban that stands again (0 for none).
struct TakenBack {
    Side canceller;
    int point;
    std::vector<int> restored;
    int koRestored = 0;
};
// ESC in `side`'s turn: play is over, the end-of-game question follows.
struct PlayEnded {
    Side side;
};
// The questions the game asks and waits a Y or N for.
enum class Question { Abandon, Save, Quit, QuitUnsaved };
struct QuestionAsked {
    Question question;
    Side asked = kBlack;  // for the abandon question; the others are the players'
};
struct QuestionAnswered {
    Question question;
    bool yes;
    Side asked = kBlack;
};
struct Resigned {
    Side side;
};
// A second of the mover's clock: `seconds` read (of the overtime minute once in overtime).
struct ClockSecond {
    Side side;
    long seconds;
    bool overtime;
};
struct OvertimeBegun {
    Side side;
};
// One of the last ten seconds' tones.
struct WarningTone {
    Side side;
    long secondsLeft;
};
struct LostOnTime {
    Side side;
};
// A house claimed in the counting: `start` the point claimed from, `dead` the stones the fill
// took off, `houses` the claimant's houses now; refused (no wall closed it) when !filled.
struct HouseClaimed {
    Side claimant;
    int start;
    bool filled;
    std::vector<int> dead;
    int houses;
};
// How the game ended: the result code and message, and the counting's figures where it was
// counted.
struct GameResult {
    std::string code;
    std::string message;
    Side winner;
    bool counted;
    std::array<float, 2> total;  // Black's, White's
};
enum class FileAct { Saved, Loaded, SaveRefused, LoadRefused };
struct FileTold {
    FileAct act;
    std::string name;
    std::string reason;  // why it was refused, as row 1 says it
};
// A replay step: the record's entry `index` shown (a stone placed, or one taken off).
struct ReplayStep {
    int index;
    int point;
    Side colour;
    bool removal;
};
// A key the game took: from a seat (`bySeat`) or from this keyboard.
struct KeyTaken {
    std::string key;
    bool bySeat;
};
// A line typed at a prompt: each character taken (or taken back with Backspace, `character`
// empty), and the line once Enter ends it.
struct CharacterTyped {
    std::string prompt;
    std::string character;
    std::string line;  // the line so far
};
struct LineEntered {
    std::string prompt;
    std::string line;
};

// The link to the other machine, in a game between two: `side` is the other machine's.
enum class LinkAct { Waiting, Joined, Broken, Left };
struct LinkTold {
    LinkAct act;
    Side side;
};

}  // namespace told

using Event = std::variant<told::SceneEntered, told::CursorMoved, told::StonePlaced, told::MoveRefused,
                           told::TakenBack, told::PlayEnded, told::QuestionAsked, told::QuestionAnswered,
                           told::Resigned, told::ClockSecond, told::OvertimeBegun, told::WarningTone,
                           told::LostOnTime, told::HouseClaimed, told::GameResult, told::FileTold,
                           told::ReplayStep, told::CharacterTyped, told::LineEntered, told::KeyTaken, told::HandicapPlaced,
                           told::LinkTold>;

class Observer {
public:
    virtual ~Observer() = default;
    virtual void Told(const Event& event) = 0;
};

// The game's observers, told in the order they were added. One that is told must not change the
// game: it may only look.
class Observers {
public:
    void Add(Observer& observer) { list_.push_back(&observer); }
    void Remove(Observer& observer) { std::erase(list_, &observer); }
    // Out of line, so that the page's build knows it never waits (an observer only looks).
    void Tell(const Event& event) const;
    bool Empty() const { return list_.empty(); }

private:
    std::vector<Observer*> list_;
};

}  // namespace kalmiro
