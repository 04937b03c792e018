// A whole game played by ear: a player who chooses each key from what it has heard, never from
// the screen or the game's values, sets up the game, steers the cursor by its spoken points,
// plays, is refused, takes back, runs into overtime, counts, saves and hears the replay.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/screen.h"
#include "game/seat.h"
#include "headless/session.h"
#include "speech/narration.h"
#include "support/files.h"

namespace kalmiro::test {
namespace {

constexpr const char* kSpace = " ";
constexpr const char* kEscape = "\x1b";
constexpr const char* kEnter = "\r";

// The player at both sides' seats and at this keyboard. It is told only the sentences said;
// its plan is a list of steps, each giving the next key ("" to listen on) until it is done.
class EarPlayer : public Seat {
public:
    using Step = std::function<std::optional<Key>(EarPlayer&)>;
    explicit EarPlayer(HeadlessPlatform& keyboard) : keyboard_(keyboard) {}

    void Hear(const std::string& text) {
        heard.push_back(text);
        // A cursor step: a point as GTP writes it, then ", " and what stands there.
        const std::size_t comma = text.find(", ");
        const bool letter = !text.empty() && text[0] >= 'A' && text[0] <= 'T' && text[0] != 'I';
        const bool digits = comma >= 2 && comma <= 3 &&
                            std::all_of(text.begin() + 1, text.begin() + static_cast<long>(comma),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (comma != std::string::npos && letter && digits) {
            cursor = text.substr(0, comma);
            ++cursorTexts;
        }
    }
    // The keyboard is asked (a load, a replay): the plan's key is typed there.
    void Polled(bool asked) override {
        if (asked || !keyboard_.ScriptUsedUp() || keyboard_.Now() > 600) return;
        const Key key = Next();
        if (key.empty()) return;
        const std::string token = key == kSpace ? "SPACE" : key == kEscape ? "ESC" : key == kEnter ? "ENTER" : key;
        keyboard_.AppendScript(ParseScript("keys " + token + "\n"));
    }
    // A player left waiting ends the run after ten minutes of the game's time.
    Key NextKey(Side, double now, double) override {
        if (now > 600) throw StopRun{1};
        return Next();
    }

    // The first text heard from the unread ones on that `matches`; the reading moves past it.
    bool Heard(const std::function<bool(const std::string&)>& matches) {
        for (std::size_t i = read; i < heard.size(); ++i)
            if (matches(heard[i])) {
                read = i + 1;
                return true;
            }
        return false;
    }

    std::vector<std::string> heard;
    std::size_t read = 0;
    std::optional<std::string> cursor;  // the point last heard under the cursor
    int cursorTexts = 0;
    std::deque<Step> plan;

private:
    Key Next() {
        while (!plan.empty()) {
            if (std::optional<Key> key = plan.front()(*this)) return *key;
            plan.pop_front();
        }
        return "";
    }
    HeadlessPlatform& keyboard_;
};

using Step = EarPlayer::Step;

Step Hear(const std::string& text) {
    return [text](EarPlayer& ear) -> std::optional<Key> {
        if (ear.Heard([&](const std::string& t) { return t == text; })) return std::nullopt;
        return Key();
    };
}
Step Press(const std::string& key) {
    return [key, done = false](EarPlayer&) mutable -> std::optional<Key> {
        if (done) return std::nullopt;
        done = true;
        return key;
    };
}
// Types a line at a prompt, each character once its echo of the one before is heard.
void Type(std::deque<Step>& plan, const std::string& line) {
    for (char c : line) {
        plan.push_back(Press(std::string(1, c)));
        plan.push_back(Hear(std::string(1, c)));
    }
    plan.push_back(Press(kEnter));
}
// Steers `side`'s cursor by ear to `target` ("C18"), one step each time a point is heard.
Step SteerTo(Side side, const std::string& target) {
    static constexpr const char* kKeys[2][4] = {{"W", "Z", "A", "S"}, {"8", "2", "4", "6"}};  // up down left right
    return [side, target, pressedAt = -1](EarPlayer& ear) mutable -> std::optional<Key> {
        if (pressedAt == ear.cursorTexts) return Key();  // its step not heard yet
        pressedAt = ear.cursorTexts;
        if (!ear.cursor) return Key(kKeys[side][0]);
        if (*ear.cursor == target) return std::nullopt;
        static const std::string kColumns = "ABCDEFGHJKLMNOPQRST";
        const auto column = [](const std::string& p) { return static_cast<int>(kColumns.find(p[0])); };
        const auto row = [](const std::string& p) { return std::stoi(p.substr(1)); };
        if (row(*ear.cursor) < row(target)) return Key(kKeys[side][0]);
        if (row(*ear.cursor) > row(target)) return Key(kKeys[side][1]);
        return Key(kKeys[side][column(*ear.cursor) > column(target) ? 2 : 3]);
    };
}
// A stone of `side` on `target`, the turn heard first and `heardAfter` after.
void Play(std::deque<Step>& plan, Side side, const std::string& target, const std::string& heardAfter) {
    plan.push_back(SteerTo(side, target));
    plan.push_back(Press(kSpace));
    plan.push_back(Hear(heardAfter));
}
std::string Turn(Side side) { return side == kBlack ? "Black to play" : "White to play"; }
void SetUpGame(std::deque<Step>& plan, const std::string& limit) {
    plan.push_back(Hear("Menu: 1 a game, 2 a handicap game, 3 load a record, 4 exit"));
    plan.push_back(Press("1"));
    plan.push_back(Hear("Black's name?"));
    Type(plan, "Kim");
    plan.push_back(Hear("White's name?"));
    Type(plan, "Lee");
    plan.push_back(Hear("Time limit, hours:minutes:seconds?"));
    Type(plan, limit);
}

struct ByEar : InTempFolder {
    // Plays with `ear` in both chairs; every text said goes to the speech log and to its ear.
    void Run(const std::function<void(std::deque<Step>&)>& makePlan) {
        session = std::make_unique<HeadlessSession>(ParseScript(""));
        ear = std::make_unique<EarPlayer>(session->platform);
        makePlan(ear->plan);
        HeadlessPlatform& platform = session->platform;
        platform.KeepSpeechLog(true);
        Narration narration(session->game, [&](const std::string& text, bool passing) {
            ear->Hear(text);
            return platform.Say(text, passing);
        });
        session->game.Observers.Add(narration);
        session->game.TakesKeys = &narration;
        session->game.Seats = {ear.get(), ear.get()};
        session->Run();
        session->game.Seats = {nullptr, nullptr};
        session->game.TakesKeys = nullptr;
        session->game.Observers.Remove(narration);
    }
    std::unique_ptr<HeadlessSession> session;
    std::unique_ptr<EarPlayer> ear;
};

TEST_F(ByEar, AWholeGameIsPlayedHeardAndReplayed) {
    std::string result;  // the result as heard
    Run([&](std::deque<Step>& plan) {
        SetUpGame(plan, "00:00:05");
        // A ko in the corner: Black's C18 takes B18.
        const std::vector<std::string> moves = {"B19", "C19", "B17", "C17", "A18", "D18", "K10", "B18"};
        Side side = kBlack;
        for (const std::string& move : moves) {
            plan.push_back(Hear(Turn(side)));
            Play(plan, side, move, std::string(side == kBlack ? "Black " : "White ") + move);
            side = Opponent(side);
        }
        plan.push_back(Hear("Black to play"));
        Play(plan, kBlack, "C18", "Black C18, takes 1 stone, ko at B18");
        // White may not take back at once, nor play on a stone.
        plan.push_back(Hear("White to play"));
        Play(plan, kWhite, "B18", "B18: ko, not now");
        Play(plan, kWhite, "K10", "K10: a stone is there");
        Play(plan, kWhite, "P5", "White P5");
        // Black takes White's stone back, and asks what stands.
        plan.push_back(Press("C"));
        plan.push_back(Hear("White P5 taken back"));
        plan.push_back(Hear("White to play"));
        Play(plan, kWhite, "Q4", "White Q4");
        plan.push_back(Hear("Black to play"));
        plan.push_back(Press(keys::Extended(keys::kF1)));
        // Black lets the limit pass, hears overtime and its last seconds, and ends play.
        plan.push_back(Hear("Black: overtime, one minute a move"));
        for (int s = 10; s >= 3; --s) plan.push_back(Hear(std::to_string(s)));
        plan.push_back(Press(kEscape));
        plan.push_back(Hear("Black ends play"));
        plan.push_back(Hear("Does Black abandon the game? Y or N"));
        plan.push_back(Press("N"));
        plan.push_back(Hear("Does White abandon the game? Y or N"));
        plan.push_back(Press("N"));
        plan.push_back(Hear("Black counts: move the cursor into Black's houses and press Space; Escape when done"));
        Play(plan, kBlack, "A19", "Black claims A19: 1 house");
        plan.push_back(Press(kEscape));
        plan.push_back(Hear("White counts: move the cursor into White's houses and press Space; Escape when done"));
        plan.push_back(Press(kEscape));
        plan.push_back([&result](EarPlayer& ear) -> std::optional<Key> {
            if (ear.Heard([&](const std::string& t) { return t.starts_with("White wins by ") || t.starts_with("Black wins by "); })) {
                result = ear.heard[ear.read - 1];
                return std::nullopt;
            }
            return Key();
        });
        plan.push_back(Hear("Save the record of this game? Y or N"));
        plan.push_back(Press("Y"));
        plan.push_back(Hear("File name to save the record under?"));
        Type(plan, "g.gib");
        plan.push_back(Hear("Saved as g.gib"));
        plan.push_back(Hear("Press any key for the menu"));
        plan.push_back(Press(kSpace));
        // The replay, heard move by move: the load and its steps are typed at this keyboard.
        plan.push_back(Hear("Menu: 1 a game, 2 a handicap game, 3 load a record, 4 exit"));
        plan.push_back(Press("3"));
        plan.push_back(Hear("File name of the record to load?"));
        Type(plan, "g.gib");
        plan.push_back(Hear("Loaded g.gib"));
        const std::vector<std::string> kept = {"Black B19", "White C19", "Black B17", "White C17", "Black A18",
                                               "White D18", "Black K10", "White B18", "Black C18", "B18 taken off",
                                               "White Q4"};
        for (const std::string& step : kept) {
            plan.push_back(Press(kSpace));
            plan.push_back(Hear(step));
        }
    });
    ASSERT_TRUE(ear->plan.empty()) << "the player was left waiting; last heard: \""
                                   << (ear->heard.empty() ? "" : ear->heard.back()) << "\"";
    // The result heard is the record's: its figures as the replay read them from the file.
    const Game& game = session->game;
    told::GameResult recorded{game.ResultCode, game.ResultMessage, game.ResultCode.starts_with("B") ? kBlack : kWhite,
                              true, game.Total};
    EXPECT_EQ(result, ResultWords(recorded));
    EXPECT_TRUE(result.starts_with("White wins by ")) << result;
    // The replay ends with the result read from the file: heard the same.
    EXPECT_EQ(std::count(ear->heard.begin(), ear->heard.end(), result), 2);
    // F1 asked, heard with the clocks; the log holds every text the ear heard, stamped.
    const auto& log = session->platform.SpeechLog();
    ASSERT_EQ(log.size(), ear->heard.size());
    for (std::size_t i = 0; i < log.size(); ++i) EXPECT_TRUE(log[i].ends_with(" " + ear->heard[i])) << log[i];
    EXPECT_TRUE(std::any_of(ear->heard.begin(), ear->heard.end(),
                            [](const std::string& t) { return t.starts_with("Black to play. Black 00:00:0"); }));
}

TEST_F(ByEar, ALossOnTimeIsHeard) {
    Run([](std::deque<Step>& plan) {
        SetUpGame(plan, "00:00:01");
        plan.push_back(Hear("Black to play"));
        plan.push_back(Hear("Black: overtime, one minute a move"));
        for (int s = 10; s >= 1; --s) plan.push_back(Hear(std::to_string(s)));
        plan.push_back(Hear("Black has lost on time"));
        plan.push_back(Hear("White wins on time"));
    });
    EXPECT_TRUE(ear->plan.empty()) << "the player was left waiting; last heard: \""
                                   << (ear->heard.empty() ? "" : ear->heard.back()) << "\"";
}

}  // namespace
}  // namespace kalmiro::test
