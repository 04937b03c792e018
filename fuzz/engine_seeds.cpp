// Makes the engine fuzzer's seeds (fuzz/engine_corpus/) from plans: each plan says what each
// side's engine answers to a kind of command (its moves to genmove, a refusal of a play, what
// it finds dead), and every command it does not name is answered "=" ("= GNU Go" for name).
// The game of two engines is played with the player as it is, and the replies are kept in the
// order it asked for them, so a seed follows the commands the player really sends; a plan
// whose replies are not all asked for, or whose game does not reach its stones, is a fault.
//
// Usage: engine_seeds FOLDER           writes FOLDER/NAME.gtp for every plan
//        engine_seeds --check FOLDER   replays the seeds FOLDER holds, says the stones each
//                                      reaches, and fails (status 1) where one is not what
//                                      its plan makes now: then they are to be made again

#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_game.h"

namespace kalmiro {
namespace {

using Answers = std::map<std::string, std::vector<std::string>>;  // by the command's first word

struct Plan {
    std::string name;
    std::string aim;
    Answers answers[2];  // Black's engine, White's
    int stones;          // the most the game comes to hold
};

std::string Ok(const std::string& text) { return "=@ " + text + "\n\n"; }

std::vector<Plan> Plans() {
    return {
        {"few-moves",
         "four moves of the opening, then Black passes, which ends the game",
         {{{"genmove", {Ok("D4"), Ok("Q4"), Ok("pass")}}}, {{"genmove", {Ok("Q16"), Ok("D16")}}}},
         4},
        {"counting",
         "two stones, Black passes, and each engine counts the other's stone dead",
         {{{"genmove", {Ok("C3"), Ok("pass")}}, {"final_status_list", {Ok("R17")}}, {"final_score", {Ok("B+1")}}},
          {{"genmove", {Ok("R17")}}, {"final_status_list", {Ok("C3")}}, {"final_score", {Ok("W+5.5")}}}},
         2},
        {"resign", "one move, and White resigns", {{{"genmove", {Ok("K10")}}}, {{"genmove", {Ok("resign")}}}}, 1},
        {"long-answer",
         "an answer of 60 000 letters, no move: asked again, Black plays A1",
         {{{"genmove", {Ok(std::string(60000, 'x')), Ok("A1")}}}, {}},
         1},
        {"out-of-step",
         "answers out of step: one without its number, one followed by a stale one, White refusing "
         "Black's move, an answer to another number before its own, nonsense",
         {{{"genmove", {"= C3\n\n", Ok("C3") + Ok("D3"), "nonsense\n\n", Ok("T19")}}},
          {{"play", {"? illegal move\n\n"}}, {"genmove", {"=99 A1\n\n" + Ok("B2")}}}},
         3},
        {"clock",
         "Black's engine lists kgs-time_settings and is told Canadian overtime; White's refuses "
         "the clock's commands and plays on",
         {{{"list_commands",
            {Ok("boardsize\nkgs-time_settings\ngenmove"), Ok("boardsize\n kgs-time_settings \ngenmove")}},
           {"kgs-time_settings", {Ok("")}},
           {"genmove", {Ok("D4"), Ok("Q4")}}},
          {{"time_settings", {"?@ unknown command\n\n"}},
           {"time_left", {"?@ unknown command\n\n", "?@ unknown command\n\n"}},
           {"genmove", {Ok("Q16"), Ok("D16")}}}},
         4},
    };
}

// Replies by the command asked, from a plan, kept in the order they are given.
class PlannedReplies : public Replies {
public:
    explicit PlannedReplies(const Plan& plan) {
        for (Side side : {kBlack, kWhite})
            for (const auto& [word, replies] : plan.answers[side]) {
                left_[side][word].assign(replies.begin(), replies.end());
                unasked_ += static_cast<int>(replies.size());
            }
    }
    bool Empty() const override { return unasked_ == 0; }
    std::string Next(Side side, std::string_view command) override {
        if (unasked_ == 0) return "";
        const std::string word(command.substr(0, command.find(' ')));
        std::string reply = word == "name" ? Ok("GNU Go") : Ok("");
        if (auto& left = left_[side][word]; !left.empty()) {
            reply = left.front();
            left.pop_front();
            --unasked_;
        }
        if (!given_.empty()) given_ += '\x01';
        given_ += reply;
        return reply;
    }
    // What no command asked for, as "SIDE WORD" each.
    std::string Unasked() const {
        std::string unasked;
        for (Side side : {kBlack, kWhite})
            for (const auto& [word, left] : left_[side])
                if (!left.empty()) unasked += std::string(side == kBlack ? " black " : " white ") + word;
        return unasked;
    }
    const std::string& Given() const { return given_; }

private:
    std::map<std::string, std::deque<std::string>> left_[2];
    int unasked_ = 0;
    std::string given_;
};

// The seed of a plan; exits (status 2) where the game does not do what the plan is for.
std::string Made(const Plan& plan) {
    PlannedReplies replies(plan);
    const int stones = PlayEngines(replies);
    if (!replies.Empty() || stones != plan.stones) {
        std::cerr << "engine_seeds: " << plan.name << " (" << plan.aim << "): the game came to " << stones
                  << " stones of " << plan.stones << (replies.Empty() ? "" : "; never asked:" + replies.Unasked())
                  << "\n";
        std::exit(2);
    }
    return replies.Given();
}

int Main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: engine_seeds [--check] FOLDER\n";
        return 2;
    }
    const std::string folder = argv[argc - 1];
    int status = 0;
    for (const Plan& plan : Plans()) {
        const std::string seed = Made(plan), file = folder + "/" + plan.name + ".gtp";
        if (!check) {
            std::ofstream out(file, std::ios::binary);
            if (!(out << seed)) {
                std::cerr << "engine_seeds: cannot write " << file << "\n";
                return 2;
            }
            std::cout << file << ": " << plan.aim << ": " << plan.stones << " stones\n";
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string held = text.str();
        RepliesInOrder replay(held);
        const int stones = in ? PlayEngines(replay) : 0;
        const bool same = in && held == seed;
        std::cout << file << ": " << (in ? "" : "missing, ") << "reaches " << stones << " stones of "
                  << plan.stones << (same ? "" : "; not the seed its plan makes now") << "\n";
        if (!same) status = 1;
    }
    if (status != 0)
        std::cout << "engine_seeds: the player's commands have changed; make the seeds again: engine_seeds "
                  << folder << "\n";
    return status;
}

}  // namespace
}  // namespace kalmiro

int main(int argc, char** argv) { return kalmiro::Main(argc, argv); }
