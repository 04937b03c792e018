// Whole programs played with random keys: new games of both kinds, moves, take-backs, ESC, the
// answers, claims in the counting, saving under good and bad names, loading and replaying what
// was saved. After every key the game must still make sense: the board holds only the codes the
// scene allows, no walk mark survives a search, the record replayed on an empty board gives the
// board and the capture counts, the screen shows the board, a saved game loads back whole and
// replays to the position it was saved in.
//
// KALMIRO_RANDOM_GAMES sets the games each shard plays (default 500) and KALMIRO_RANDOM_SEED the
// first seed (default 1); a run's seed is printed with its key script when it fails, and the
// script replays the run with `kalmiro --headless --script FILE` in an empty folder (with a
// folder `sub` in it, the name a save is refused as). KALMIRO_RANDOM_SCRIPTS names a folder that
// keeps every run's script as random-SEED.txt: the recorded games of the corpus come from there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "board/board.h"
#include "dispatch/dispatch.h"
#include "headless/headless.h"
#include "record/gibo.h"
#include "record/record.h"
#include "robust/invariants.h"
#include "support/support.h"

namespace kalmiro::robust {
namespace {

namespace fs = std::filesystem;

constexpr int kShards = 4;
constexpr long kKeysBeforeWindingDown = 30000;  // then the keys lead straight to the exit
// Passing this limit fails the run. The 30000 keys between the two limits are the room a run has
// to find its way out once it winds down.
constexpr long kKeysAtMost = 60000;

// An unset or empty variable gives the fallback; text that does not begin with a number gives 0,
// as strtol does.
long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Thrown by Fail from inside PollKey, so it unwinds the running game; PlayRun catches it by this
// type and turns it into the report.
struct Fault {
    std::string what;
};

struct Statistics {
    long runs = 0, games = 0, keys = 0, saves = 0, failedSaves = 0, loads = 0, replaysToEnd = 0, takeBacks = 0,
         counted = 0, resigned = 0, timeLost = 0, handicap = 0, longestRecord = 0;
    void Add(const Statistics& o) {
        runs += o.runs, games += o.games, keys += o.keys, saves += o.saves, failedSaves += o.failedSaves;
        loads += o.loads, replaysToEnd += o.replaysToEnd, takeBacks += o.takeBacks, counted += o.counted;
        resigned += o.resigned, timeLost += o.timeLost, handicap += o.handicap;
        // The one figure that is not a sum: a shard reports its longest game, not the length of
        // all games together.
        longestRecord = std::max(longestRecord, o.longestRecord);
    }
};

// The key script as the headless driver reads it.
class ScriptText {
public:
    // Plain tokens gather on one "keys" line; a hash, quote or backslash goes on a quoted "type"
    // line of its own. The flush before it keeps the order: a, #, b becomes keys a, then type "#",
    // then keys b.
    void Keys(const std::vector<std::string>& tokens) {
        std::string line;
        auto flush = [&] {
            if (!line.empty()) text_ += "keys" + line + "\n";
            line.clear();
        };
        for (const auto& token : tokens) {
            if (token == "#" || token == "\"" || token == "\\") {
                flush();
                text_ += std::string("type \"") + (token == "#" ? "" : "\\") + token + "\"\n";
            } else {
                line += " " + token;
            }
        }
        flush();
    }
    void Raw(const std::string& line) { text_ += line + "\n"; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Random keys for the scene the game is in, and the checks after every key.
class RandomPlatform : public HeadlessPlatform {
public:
    // The base starts with an empty script, which makes the first poll generate a key. The game is
    // held by reference and must outlive the platform. A run wants one to four games.
    RandomPlatform(Game& game, std::uint32_t seed) : HeadlessPlatform({}), game_(game), random_(seed) {
        gamesWanted_ = 1 + Pick(4);
    }

    Key PollKey() override {
        // The scene change is handled before a key is generated, because the choice of key depends
        // on counters that SceneChanged resets.
        if (SceneName(game_.Scene) != lastScene_) {
            SceneChanged(lastScene_, SceneName(game_.Scene));
            lastScene_ = SceneName(game_.Scene);
        }
        // The script counts as used up while its last wait is still running, so the clock is asked
        // too; otherwise each poll of a wait would add another key.
        if (ScriptUsedUp() && Micros() >= waitEnds_) Generate();
        const Key key = HeadlessPlatform::PollKey();
        if (!key.empty()) {
            // Check runs before Delivered because the state now visible is the result of the key
            // before. In the other order an ENTER at the save name would set `savePending_` while
            // the scene is still SaveRecord, and Check would drop the flag before the save had
            // happened.
            Check();
            Delivered(key);
        }
        return key;
    }

    const std::string& Script() const { return script_.Text(); }
    Statistics stats;

private:
    enum class Mode { None, Playing, Replaying };

    // Whole microseconds, so that the end of a wait is compared without floating-point noise.
    long long Micros() { return std::llround(Now() * kMicroseconds); }
    // Gives 0 to n - 1 and needs n of at least 1, which is why callers test `saved_` for emptiness
    // first.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    template <class T>
    const T& OneOf(const std::vector<T>& items) {
        return items[Pick(static_cast<int>(items.size()))];
    }
    // Once true it stays true for the run, since both counts only grow. The game count rises at
    // the save prompt, so the last wanted game is finished but not saved.
    bool WindingDown() const { return stats.keys > kKeysBeforeWindingDown || stats.games >= gamesWanted_; }

    // Does not return; the checks below rely on that, for instance when they use a file's contents
    // right after testing that it was read.
    void Fail(const std::string& what) {
        throw Fault{what + " (scene " + SceneName(game_.Scene) + ", key " + std::to_string(stats.keys) + ")"};
    }
    void Expect(const std::string& problem, const char* what) {
        if (!problem.empty()) Fail(std::string(what) + ":" + problem);
    }

    // ---- Keys ----------------------------------------------------------------------------

    void Send(const std::vector<std::string>& tokens) {
        // Keys reach the platform by way of the script text: only the part beyond `sent_` is
        // parsed and appended. What PlayRun writes out is therefore the very input the run was
        // played with.
        script_.Keys(tokens);
        AppendScript(ParseScript(script_.Text().substr(sent_)));
        sent_ = script_.Text().size();
    }
    // The tokens are written bare, without the quoting ScriptText::Keys does, so only plain key
    // names may be passed.
    void SendAhead(const std::vector<std::string>& tokens) {
        std::string line = "ahead";
        for (const auto& t : tokens) line += " " + t;
        Raw(line);
    }
    void SendWait(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "wait %.3f", seconds);
        Raw(text);
        // A little early rather than late: past its wait a script that is used up ends the run.
        waitEnds_ = Micros() + std::llround(seconds * kMicroseconds) - 10;
    }
    void Raw(const std::string& line) {
        script_.Raw(line);
        AppendScript(ParseScript(script_.Text().substr(sent_)));
        sent_ = script_.Text().size();
    }
    // A line of text and ENTER.
    void SendLine(const std::string& text) {
        // Empty text sends ENTER alone, which is how an empty name or the default answer is given.
        std::vector<std::string> tokens;
        for (char c : text) tokens.push_back(c == ' ' ? "SPACE" : std::string(1, c));
        tokens.push_back("ENTER");
        Send(tokens);
    }

    std::string Junk() {
        static const std::vector<std::string> kJunk = {"y", "n", "c", "w", "ENTER", "TAB", "BACKSPACE", "UP", "LEFT",
                                                       "F1", "DEL", "KP5", "KP8", "KP2", "0", "9", ",", "#", "\"",
                                                       "Q", "X", "1", "5", "ESC", "SPACE", "A", "Y", "N", "C"};
        return OneOf(kJunk);
    }

    // Picks the next input from the scene alone. When winding down each scene has one fixed
    // answer: ESC leaves a turn or a counting, Y answers the end of the game, N declines the save,
    // SPACE leaves the result and 4 is chosen at the menu.
    void Generate() {
        const std::string& scene = SceneName(game_.Scene);
        const bool down = WindingDown();
        if (scene == "MainMenu") {
            if (down) return Send({"4"});
            if (Chance(0.05)) return Send({Junk()});
            // Of a hundred picks 45 start the first kind of game, 20 the second and 35 go to
            // loading, whether or not anything has been saved yet.
            const int choice = Pick(100);
            if (choice < 45) return Send({"1"});
            if (choice < 65) return Send({"2"});
            return Send({"3"});
        }
        if (scene == "NewGameSetup") return SetupField(down);
        if (scene == "BlackTurn" || scene == "WhiteTurn") return TurnKey(scene == "BlackTurn" ? kBlack : kWhite, down);
        if (scene == "EndOfGameDialogue") {
            if (down) return Send({"Y"});
            const int choice = Pick(100);
            return Send({choice < 25 ? "Y" : choice < 90 ? "N" : Junk()});
        }
        if (scene == "BlackCounting" || scene == "WhiteCounting")
            return CountingKey(scene == "BlackCounting" ? kBlack : kWhite, down);
        if (scene == "SavePrompt") {
            if (down) return Send({"N"});
            const int choice = Pick(100);
            return Send({choice < 60 ? "Y" : choice < 92 ? "N" : Junk()});
        }
        if (scene == "SaveRecord") return SaveName(down);
        if (scene == "LoadAndReplay") return ReplayKey(down);
        // MenuReturn and anything else: any key.
        return Send({down ? "SPACE" : Junk()});
    }

    void SetupField(bool down) {
        // The number of ENTERs delivered since the scene began tells which question is open: 0 and
        // 1 take free text, 2 the time limit, and anything later the number of stones.
        const int field = linesInScene_;
        if (field <= 1) {
            if (down) return SendLine("");
            std::vector<std::string> tokens;
            // Zero to seven characters, so an empty line occurs as well. About one character in
            // ten is erased again at once.
            const int length = Pick(8);
            for (int i = 0; i < length; ++i) {
                static const std::string kChars = "ABCKLMabz09 ,.-#";
                const char c = kChars[Pick(static_cast<int>(kChars.size()))];
                tokens.push_back(c == ' ' ? "SPACE" : std::string(1, c));
                if (Chance(0.1)) tokens.push_back("BACKSPACE");
            }
            tokens.push_back("ENTER");
            return Send(tokens);
        }
        // Ordinary limits are mixed with zero, with a few seconds, so that games are also lost on
        // time, and with malformed text. The repeated entry is drawn twice as often, 2 times in
        // 15.
        if (field == 2) {
            static const std::vector<std::string> kLimits = {
                "01:00:00", "01:00:00", "00:30:00", "", "00:00:00", "00:00:02", "00:00:20", "00:01:00",
                "0:0:5",    "23:59:59", "99:99:99", "12", "soon", "00:00:61", "1:2:3:4"};
            return SendLine(down ? "01:00:00" : OneOf(kLimits));
        }
        // 6, 8 and 9 stand twice among the 20 entries and so come up twice as often. The last
        // value does not fit a 32-bit integer.
        static const std::vector<std::string> kCounts = {"2", "3", "4", "5", "6", "7", "8", "9", "9", "6",
                                                         "8", "0", "1", "10", "", "x", "+5", " 3", "-2", "99999999999"};
        return SendLine(down ? "2" : OneOf(kCounts));
    }

    void TurnKey(Side side, bool down) {
        static const std::vector<std::string> kOwn[2] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};
        if (down) return Send({"ESC"});
        // ESC is drawn apart from the other keys because its rate sets the length of the game: at
        // 1/150 a game sees about 150 turn keys before it is ended.
        const double roll = std::uniform_real_distribution<double>(0, 1)(random_);
        if (roll < escRate_) return Send({"ESC"});
        // Per thousand: 560 cursor keys of the side to move, 260 SPACE, 30 cursor keys of the
        // other side, 50 C, 30 junk, 10 keys ahead, 35 short waits of 0.1 to 2.0 seconds, 24 more
        // cursor keys and 1 long wait.
        const int choice = Pick(1000);
        if (choice < 560) return Send({OneOf(kOwn[side])});
        if (choice < 820) return Send({"SPACE"});
        if (choice < 850) return Send({OneOf(kOwn[Opponent(side)])});
        if (choice < 900) return Send({"C"});
        if (choice < 930) {
            std::string junk = Junk();
            return Send({junk == "ESC" ? "SPACE" : junk});  // ESC has its own rate
        }
        if (choice < 940) {
            std::vector<std::string> ahead;
            for (int i = Pick(4) + 1; i > 0; --i) ahead.push_back(Chance(0.5) ? "SPACE" : OneOf(kOwn[side]));
            return SendAhead(ahead);
        }
        // Waits are costly: each virtual millisecond is a poll of the turn loop.
        if (choice < 975) return SendWait(0.1 + Pick(20) / 10.0);
        if (choice < 999) return Send({OneOf(kOwn[side])});
        // Either 5 to 24 seconds or 58 to 62, the latter to carry the clock across a full minute.
        return SendWait(Chance(0.5) ? 5 + Pick(20) : 58 + Pick(5));
    }

    void CountingKey(Side side, bool down) {
        static const std::vector<std::string> kOwn[2] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};
        if (down) return Send({"ESC"});
        // ESC at one key in ten, with the odd one from Junk, keeps a side's counting to about ten
        // keys on average.
        const int choice = Pick(100);
        if (choice < 62) return Send({OneOf(kOwn[side])});
        if (choice < 82) return Send({"SPACE"});
        if (choice < 92) return Send({"ESC"});
        return Send({Junk()});
    }

    void SaveName(bool down) {
        if (down) return SendLine("last");
        const int choice = Pick(100);
        // The counter makes the name new within the run. Picks from 70 to 79 write over an earlier
        // save instead, or fall through to the bad names while there is none.
        if (choice < 70) return SendLine("g" + std::to_string(++fileNumber_));
        if (choice < 80 && !saved_.empty()) {
            auto it = saved_.begin();
            std::advance(it, Pick(static_cast<int>(saved_.size())));
            return SendLine(it->first);
        }
        // Names CheckSaved expects not to be saved: `sub` is a folder PlayRun made, and `nodir`
        // does not exist.
        static const std::vector<std::string> kBad = {"", ".", "sub", "nodir/g", "sub/"};
        return SendLine(OneOf(kBad));
    }

    void ReplayKey(bool down) {
        // Both conditions are needed: after the ENTER the count is 1 but CheckLoaded has not run
        // yet, and during a replay no name may be typed again.
        if (!replayStarted_ && linesInScene_ == 0) {
            // The file name.
            if (down) return SendLine("nofile");
            const int choice = Pick(100);
            if (choice < 80 && !saved_.empty()) {
                auto it = saved_.begin();
                std::advance(it, Pick(static_cast<int>(saved_.size())));
                return SendLine(it->first);
            }
            static const std::vector<std::string> kBad = {"", ".", "sub", "nofile", "nodir/g"};
            return SendLine(OneOf(kBad));
        }
        if (down) return Send({"ESC"});
        const int choice = Pick(100);
        if (choice < 75) return Send({"SPACE"});
        if (choice < 83) {
            // The wait of 0.5 to 10 seconds lets the replay run on by itself before the next key.
            Send({"A"});
            return SendWait((1 + Pick(20)) / 2.0);
        }
        if (choice < 85) return Send({"ESC"});
        return Send({Junk()});
    }

    // ---- What a key leads to -----------------------------------------------------------

    // Runs when `key` is handed to the game: the scene it was asked in is the current one.
    void Delivered(const Key& key) {
        ++stats.keys;
        if (stats.keys > kKeysAtMost) Fail("the run did not end in " + std::to_string(kKeysAtMost) + " keys");
        const std::string& scene = SceneName(game_.Scene);
        if (key == "\r") {
            // ENTER only raises a flag here, as the game has not acted on it yet; the check
            // follows when the next key is about to be handed over.
            ++linesInScene_;
            if (scene == "SaveRecord") savePending_ = true;
            if (scene == "LoadAndReplay" && !replayStarted_) loadPending_ = true;
        }
        // CancelBlocked is read before the game handles the key, so a C pressed while it is 1 is
        // left out of the count.
        if (key == "C" && game_.CancelBlocked != 1 && (scene == "BlackTurn" || scene == "WhiteTurn")) ++stats.takeBacks;
    }

    void SceneChanged(const std::string& from, const std::string& to) {
        linesInScene_ = 0;
        if (to == "NewGameSetup") {
            mode_ = Mode::Playing;
            blackClaimsEnd_ = 0;
            // Mostly short games; now and then one long enough to pass the file's 500 entries.
            escRate_ = Chance(0.03) ? 1 / 8000.0 : OneOf(std::vector<double>{1 / 40.0, 1 / 150.0, 1 / 400.0, 1 / 1500.0});
        }
        if (to == "MainMenu") {
            mode_ = Mode::None;
            replayStarted_ = false;
        }
        if (to == "LoadAndReplay") mode_ = Mode::Replaying;
        // When White's counting begins, the last entry so far is Black's last claim. With
        // MoveCount 43 here, removals from entry 44 on are White's claims.
        if (to == "WhiteCounting") blackClaimsEnd_ = game_.MoveCount;
        // A game is counted on its first arrival at the save prompt. Coming back from SaveRecord
        // or FileFailure after a refused name is the same game and must not count twice.
        if (mode_ == Mode::Playing && to == "SavePrompt" && from != "SaveRecord" && from != "FileFailure") {
            ++stats.games;
            stats.longestRecord = std::max<long>(stats.longestRecord, game_.MoveCount);
            if (game_.GameMode == 2) ++stats.handicap;
            const std::string& result = game_.ResultCode;
            if (result == "BC" || result == "WC") ++stats.counted;
            else if (result == "BB" || result == "WB") ++stats.resigned;
            else ++stats.timeLost;
        }
    }

    // ---- The checks ----------------------------------------------------------------------

    void Check() {
        const std::string& scene = SceneName(game_.Scene);
        Expect(UnexpectedCodes(game_), "board codes");
        Expect(test::WalkMarksLeft(game_), "walk marks left");
        if (savePending_ && scene != "SaveRecord") CheckSaved();
        if (savePending_ && scene == "SaveRecord") savePending_ = false;  // an empty name: asked again
        // Before the replay check, because CheckLoaded sets `replayStarted_`; the freshly loaded
        // game is then compared with the screen at this same key.
        if (loadPending_) CheckLoaded();
        if (mode_ == Mode::Playing) CheckPlay();
        if (mode_ == Mode::Replaying && replayStarted_) CheckReplay();
    }

    void CheckPlay() {
        const std::string& scene = SceneName(game_.Scene);
        const bool turn = scene == "BlackTurn" || scene == "WhiteTurn";
        const bool counting = scene == "BlackCounting" || scene == "WhiteCounting";
        if (scene == "NewGameSetup") return;
        // While Black is counting, all claims so far are Black's. A zero means White's counting
        // was not reached, as after a resignation, and then too the whole record is taken.
        const int blackClaimsEnd = scene == "BlackCounting" || blackClaimsEnd_ == 0 ? game_.MoveCount : blackClaimsEnd_;
        const RecordBoard record = ReadPlayedRecord(game_.MoveRecord, game_.MoveCount, blackClaimsEnd);
        Expect(record.problems, "record");
        Expect(BoardDiffers(game_, record), "board against its record");
        // Claims made in the counting are removals in the record and are part of Captured too, so
        // the two must agree during and after the counting as well as in play.
        if (record.removed[kBlack] != game_.Captured[kBlack] || record.removed[kWhite] != game_.Captured[kWhite])
            Fail("captured " + std::to_string(game_.Captured[kBlack]) + " black and " +
                 std::to_string(game_.Captured[kWhite]) + " white stones, the record removed " +
                 std::to_string(record.removed[kBlack]) + " and " + std::to_string(record.removed[kWhite]));
        if (turn) {
            Expect(KoProblems(game_), "ko");
            if (record.endMarker != 0) Fail("a turn after the end marker");
            if (!CursorOnBoard(game_)) Fail("the cursor is off the board");
            Expect(test::ScreenMismatches(game_, screen(), true), "screen in the turn");
        } else if (counting) {
            if (!CursorOnBoard(game_)) Fail("the cursor is off the board");
            // With position 0, rfind asks whether the row begins with "Move"; while it does, the
            // screen is not compared.
            if (test::TextRow(screen(), 1).rfind("Move", 0) != 0)
                Expect(test::ScreenMismatches(game_, screen(), true), "screen in the counting");
        } else if (scene == "EndOfGameDialogue") {
            Expect(test::ScreenMismatches(game_, screen(), false), "screen in the dialogue");
        }
        // The set-up has returned above, so whatever scene is left besides a turn lies after the
        // end of the game.
        if (!turn && record.endMarker == 0) Fail("the game is over but its record has no end marker");
    }

    // After a file name was typed at the save prompt.
    void CheckSaved() {
        savePending_ = false;
        const std::string name = game_.FileSpec;
        // Matches the names SaveName makes up: "g12" and "last" must save, while a dot, a slash,
        // an empty name or the folder `sub` must be refused.
        const bool good = !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos &&
                          name != "sub";
        // A refused name: the reason waits for a key, then the question comes again.
        if (SceneName(game_.Scene) == "FileFailure") {
            ++stats.failedSaves;
            if (good) Fail("saving as \"" + name + "\" failed");
            return;
        }
        if (SceneName(game_.Scene) != "MenuReturn") Fail("saving led to " + SceneName(game_.Scene));
        if (!good) Fail("saving as \"" + name + "\" claims to have worked");
        ++stats.saves;
        std::string why;
        const auto text = ReadWholeFile(name, &why);
        if (!text) Fail("the saved file " + name + " cannot be read: " + why);
        const auto gibo = ReadGibo(*text, &why);
        if (!gibo) Fail("the saved file " + name + " does not load: " + why);
        const Gibo wanted = GiboOf(game_);
        if (gibo->Name != wanted.Name || gibo->ResultCode != wanted.ResultCode ||
            gibo->ResultMessage != wanted.ResultMessage || gibo->Houses != wanted.Houses ||
            gibo->Total != wanted.Total || gibo->GameMode != wanted.GameMode)
            Fail("the header of " + name + " reads back differently");
        // The file of a short game is still expected to hold kRecordLines entries, and a longer
        // game must have all its moves in it.
        if (static_cast<int>(gibo->Entries.size()) < std::max(kRecordLines, game_.MoveCount))
            Fail("the file " + name + " holds only " + std::to_string(gibo->Entries.size()) + " entries");
        // The file's entries count from 0 and the game's from 1, so move i is Entries[i - 1].
        for (int i = 1; i <= game_.MoveCount; ++i)
            if (gibo->Entries[i - 1] != game_.MoveRecord[i])
                Fail("entry " + std::to_string(i) + " of " + name + " reads back as " + std::to_string(gibo->Entries[i - 1]));
        // Saving under a used name replaces the entries here as well, so a later load is compared
        // with the newest save.
        saved_[name] = gibo->Entries;
    }

    // After a file name was typed at the load prompt.
    void CheckLoaded() {
        loadPending_ = false;
        const std::string name = game_.FileSpec;
        const auto it = saved_.find(name);
        // A name this run has not saved must be refused. The mode is cleared so that no replay
        // check runs on a game that was not loaded.
        if (it == saved_.end()) {
            if (SceneName(game_.Scene) != "FileFailure") Fail("loading \"" + name + "\", no saved game, led to " + SceneName(game_.Scene));
            mode_ = Mode::None;
            return;
        }
        ++stats.loads;
        // The extra 0 in front stands for the unused entry 0 of MoveRecord, so the whole lists can
        // be compared, the entries beyond the last move included.
        std::vector<float> entries(1, 0.0f);
        entries.insert(entries.end(), it->second.begin(), it->second.end());
        if (game_.MoveRecord != entries) Fail("the saved game " + name + " did not load");
        replayStarted_ = true;
        int endMarker = 1;
        while (endMarker < static_cast<int>(entries.size()) && entries[endMarker] != kEndMarker) ++endMarker;
        const RecordBoard replayed = ReadReplayedRecord(entries, static_cast<int>(entries.size()) - 1, game_.GameMode == 2);
        // Entries after the end marker belong to the counting, which a replay does not show.
        const RecordBoard atEnd = ReadPlayedRecord(entries, std::min<int>(endMarker, entries.size() - 1), 0);
        // The same entries read by the lenient and by the strict rules must give one board. If
        // not, the game wrote something its own replay would show differently.
        if (replayed.board != atEnd.board) {
            std::string differences;
            for (int p = 1; p <= kPoints; ++p)
                if (replayed.board[p] != atEnd.board[p])
                    differences += " point " + std::to_string(p) + " replayed " + std::to_string(replayed.board[p]) +
                                   ", played " + std::to_string(atEnd.board[p]) + ";";
            Fail("the replay reads " + name + " differently from the game that wrote it:" + differences);
        }
    }

    void CheckReplay() {
        const std::string& scene = SceneName(game_.Scene);
        if (scene != "LoadAndReplay" && scene != "MenuReturn") return;
        if (!CursorOnBoard(game_)) Fail("the cursor is off the board in the replay");
        const bool atResult = scene == "MenuReturn";
        // Several keys can be pressed at the result, but the number of loads stays the same
        // meanwhile, so the replay is counted once.
        if (atResult && lastReplayChecked_ != stats.loads) {
            ++stats.replaysToEnd;
            lastReplayChecked_ = stats.loads;
        }
        // ReplayIndex is the next entry to show: at 6 the screen holds entries 1 to 5.
        const RecordBoard shown = ReadReplayedRecord(game_.MoveRecord, game_.ReplayIndex - 1, game_.GameMode == 2);
        Expect(shown.problems, "replayed record");
        const bool counted = game_.ResultCode == "BC" || game_.ResultCode == "WC";
        // At the result of a counted game Captured includes the claims of the counting, which the
        // replay does not put on the board, so the numbers may differ there.
        if (!(atResult && counted) &&
            (shown.removed[kBlack] != game_.Captured[kBlack] || shown.removed[kWhite] != game_.Captured[kWhite]))
            Fail("the replay counts other captures than it showed");
        // An even game shows no cursor until its first entry has been replayed; a handicap game
        // shows it from the start.
        const bool cursorShown = game_.GameMode == 2 || game_.ReplayIndex > 1;
        // The game's own board holds no stones during the replay, so a copy carrying the record's
        // board is compared with the screen.
        Expect(test::ScreenMismatches(WithBoard(game_, shown), screen(), cursorShown), "screen in the replay");
    }

    Game& game_;
    std::mt19937 random_;
    ScriptText script_;
    std::size_t sent_ = 0;
    long long waitEnds_ = 0;
    long gamesWanted_ = 1;
    double escRate_ = 0.01;
    // Empty at first, which equals no scene name, so the first poll runs SceneChanged.
    std::string lastScene_;
    int linesInScene_ = 0;
    Mode mode_ = Mode::None;
    int blackClaimsEnd_ = 0;
    bool savePending_ = false, loadPending_ = false, replayStarted_ = false;
    long lastReplayChecked_ = -1;
    int fileNumber_ = 0;
    // The entries of each saved game by file name, as read back from the file.
    std::map<std::string, std::vector<float>> saved_;
};

// One run of the program in a folder of its own; "" or what went wrong with the script to show it.
std::string PlayRun(std::uint32_t seed, Statistics& total) {
    const fs::path previous = fs::current_path();
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // mkdtemp replaces the X's inside this string, so `name` holds the real path only after the
    // call.
    std::string name = (base / "kalmiro-random-XXXXXX").string();
    if (!::mkdtemp(name.data())) return "cannot make a folder in " + base.string();
    const fs::path folder = name;
    fs::current_path(folder);
    fs::create_directory("sub");

    // Declared before the platform, which refers to it and is destroyed first.
    Game game;
    RandomPlatform platform(game, seed);
    std::string failure;
    try {
        RunGame(game, platform);
    } catch (const Fault& fault) {
        failure = fault.what;
    } catch (const StopRun&) {
        failure = "the run stopped without reaching the exit";
    } catch (const std::exception& e) {
        failure = std::string("the game threw: ") + e.what();
    }
    // Back before anything else is done with files: the folder is removed from outside, and a
    // relative KALMIRO_RANDOM_SCRIPTS is taken from where the test was started. After a failure
    // the folder stays, with the saved games and the script in it.
    fs::current_path(previous);
    ++platform.stats.runs;
    total.Add(platform.stats);
    if (failure.empty()) {
        fs::remove_all(folder);
        if (const char* keep = std::getenv("KALMIRO_RANDOM_SCRIPTS"); keep && *keep) {
            const Statistics& s = platform.stats;
            std::ofstream(fs::path(keep) / ("random-" + std::to_string(seed) + ".txt"))
                << "# random play, seed " << seed << ": " << s.games << " games, " << s.keys << " keys; " << s.counted
                << " counted, " << s.resigned << " resigned, " << s.timeLost << " lost on time, " << s.handicap
                << " handicap; " << s.takeBacks << " take-backs, " << s.saves << " saves (" << s.failedSaves
                << " refused), " << s.loads << " loads, " << s.replaysToEnd << " replays to the end\n"
                << platform.Script();
        }
        return "";
    }
    const fs::path scriptFile = folder / "script.txt";
    std::ofstream(scriptFile) << platform.Script();
    std::ostringstream report;
    report << "seed " << seed << ": " << failure << "\n"
           << "The key script is in " << scriptFile.string() << "; replay it in an empty folder with\n"
           << "  kalmiro --headless --script script.txt --screenshot shot.png --dump-state state.json\n";
    const std::string& script = platform.Script();
    // A script of more than 400 lines is left to the file, so that the report stays readable.
    if (std::count(script.begin(), script.end(), '\n') <= 400) report << "---- script ----\n" << script;
    return report.str();
}

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, EveryKeyLeavesAGameThatMakesSense) {
    const long games = EnvNumber("KALMIRO_RANDOM_GAMES", 500);
    const long first = EnvNumber("KALMIRO_RANDOM_SEED", 1);
    Statistics total;
    // The target is games, not runs. A run plays up to four or so, hence the total can pass the
    // target a little.
    for (long run = 0; total.games < games; ++run) {
        // The shards take interleaved seeds and share none: with first seed 1, shard 2 plays 3, 7,
        // 11 and so on.
        const auto seed = static_cast<std::uint32_t>(first + GetParam() + run * kShards);
        const std::string failure = PlayRun(seed, total);
        if (!failure.empty()) {
            ADD_FAILURE() << failure;
            return;
        }
    }
    std::cout << "shard " << GetParam() << ": " << total.games << " games in " << total.runs << " runs, " << total.keys
              << " keys; " << total.counted << " counted, " << total.resigned << " resigned, " << total.timeLost
              << " lost on time, " << total.handicap << " handicap; " << total.takeBacks << " take-backs, "
              << total.saves << " saves (" << total.failedSaves << " refused), " << total.loads << " loads, "
              << total.replaysToEnd << " replays to the end; longest record " << total.longestRecord << " entries\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomPlay, ::testing::Range(0, kShards));

}  // namespace
}  // namespace kalmiro::robust
