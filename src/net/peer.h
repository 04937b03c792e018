#pragma once
// What two machines playing one game say to each other: lines in the Go Text Protocol's shape,
// in both directions. GTP's own words where it has them (play, undo, time_left), and words of
// our own (kalmiro-...) for the rest of the game: the keys of the set-up and the questions,
// the cursor's steps. Every act of the game is numbered (GTP's command id) in one sequence for
// both machines, so that a link joined again sends on from where the other stopped, and an act
// that comes twice is known. Pure text in and out: no socket, no game run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"

namespace kalmiro::net {

// The protocol's own version, said in the join.
constexpr int kVersion = 1;

// One act of a player, as the other machine plays it again.
struct Act {
    enum class Kind {
        Key,     // a key of the set-up, a question or the counting, pressed in `scene`
        Cursor,  // `side`'s cursor stepped onto `point`
        Play,    // `side` placed a stone on `point`
        Undo,    // "C": the mover took back the other's last stone
        Clock,    // `side`'s clock: `remaining` seconds to its limit, or of the overtime
                  // minute while `stones` is 1 (GTP's time_left)
        Setting,  // the game as set up, in GTP's words (`words`): boardsize, clear_board, komi,
                  // time_settings, set_free_handicap
    };
    Kind kind = Kind::Key;
    Scene scene = Scene::Start;
    Key key;
    Side side = kBlack;
    int point = 0;
    long remaining = 0;
    int stones = 0;
    std::string words;

    bool operator==(const Act&) const = default;
};

struct Message {
    enum class Kind {
        Act,      // a numbered act
        Join,     // the joining machine's first line: its code and how many acts it has
        Alive,    // nothing to say, the link stands
        Left,     // the player there left the game at the close button
        Answer,   // "=id text": an act taken, or the join accepted
        Refusal,  // "?id text": an act refused, or the join
    };
    Kind kind = Kind::Alive;
    int id = 0;  // an act's number; the act an answer answers (0 for none)
    Act act;
    std::string text;  // the join's code, an answer's text
    int have = 0;      // the join's: the acts it holds
};

// The scenes whose keys go over the link, by the words the lines name them with.
std::optional<Scene> SceneOfWord(std::string_view word);
std::string_view WordOfScene(Scene scene);  // "" for a scene whose keys stay here

std::string ActLine(int id, const Act& act);
std::string JoinLine(std::string_view code, int have);
std::string AnswerLine(int id, std::string_view text = "");
std::string RefusalLine(int id, std::string_view why);
std::string AliveLine();

// The host's answer to a join: the side the joining machine plays, the acts the host holds,
// the first act of the game it plays now ("= white 37 12").
struct JoinAnswer {
    Side side;
    int has;
    int start;
};
std::string JoinAnswerLine(const JoinAnswer& answer);
// An answer's text as the host writes it; none for any other.
std::optional<JoinAnswer> ReadJoinAnswer(std::string_view text);
std::string LeftLine();

// A line as the peer sent it; none, with `why`, for one that is not of the protocol. Bounded:
// a key of at most a character, a code of at most 64 bytes.
std::optional<Message> ParseMessage(std::string_view line, std::string* why);

// The game's set-up in GTP's words, one act each, as the host tells it at the first turn and the
// other machine checks it against its own.
std::vector<std::string> SettingWords(const Game& game);

// A clock as time_left tells it, and back: seconds run of the limit ("hh:mm:ss"), or of the
// overtime minute.
Act ClockAct(Side side, long seconds, bool overtime, const std::string& limit);
long SecondsRun(const Act& clock, const std::string& limit);

}  // namespace kalmiro::net
