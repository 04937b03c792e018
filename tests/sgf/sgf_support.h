#pragma once
// Shared by the SGF tests: a folder of their own, the built program, records of games played
// in the real game, and the board a record leaves.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/screen.h"
#include "record/gibo.h"
#include "record/record.h"
#include "sgf/sgf.h"
#include "support/files.h"
#include "support/support.h"

namespace kalmiro::test {

inline std::filesystem::path SgfData(const std::string& name) {
    return std::filesystem::path(KALMIRO_TEST_DATA) / "sgf" / name;
}

// Each test works in a fresh folder of its own.
using SgfFolder = InTempFolder;

struct Ran {
    int exitCode = -1;
    std::string out, err;
};

// Runs a command line through the shell in the current folder, keeping both outputs.
inline Ran RunCommand(const std::string& command) {
    Ran ran;
    const int status = std::system((command + " >ran.out 2>ran.err").c_str());
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = ReadFile("ran.out");
    ran.err = ReadFile("ran.err");
    std::filesystem::remove("ran.out");
    std::filesystem::remove("ran.err");
    return ran;
}

// The program under test, as the test registration names it.
inline std::string Program() {
    const char* path = std::getenv("KALMIRO");
    return path ? std::string("'") + path + "'" : "";
}

// A game played in the real game from its set-up keys and moves, ended with ESC: the record
// as the game saves it, with the header values still to be set by the test.
inline Gibo PlayedRecord(const std::string& setup, const std::vector<int>& moves, Side first) {
    auto session = Play(setup + MovesScript(moves, first) + "keys ESC\n");
    EXPECT_EQ(SceneName(session->game.Scene), "EndOfGameDialogue");
    return GiboOf(session->game);
}

// The entries up to and with the first end marker: what belongs to the game as played.
inline std::vector<float> PlayedEntries(const Gibo& gibo) {
    std::vector<float> played;
    for (float entry : gibo.Entries) {
        played.push_back(entry);
        if (entry == kEndMarker) break;
    }
    return played;
}

// The board the record leaves, as its entries draw it: 'X' black, 'O' white, '.' empty.
inline std::string RecordBoard(const Gibo& gibo) {
    std::string board(kPoints + 1, '.');
    for (float entry : PlayedEntries(gibo)) {
        if (entry == kEndMarker) break;
        const int p = static_cast<int>(std::floor(entry));
        const double fraction = entry - std::floor(static_cast<double>(entry));
        board[p] = fraction == 0 ? '.' : fraction > 0.19 && fraction < 0.21 ? 'O' : 'X';
    }
    return board.substr(1);
}

// A board of RecordBoard's form, one line a row, so that a failure shows where it differs.
inline std::string Rows(const std::string& board) {
    std::string rows;
    for (std::size_t row = 0; row * 19 < board.size(); ++row) rows += board.substr(row * 19, 19) + "\n";
    return rows;
}

// GNU Go, a Go program of Debian, loads an SGF file we wrote and lists the stones it then sees,
// as a board like RecordBoard's. It follows the rules of Go on its own, so it checks our
// points, our order and our captures at once. "" when it is not installed; `complaint` gets
// what it refused or warned about.
inline const char* kGnuGo = "/usr/games/gnugo";

inline std::string GnuGoBoard(const std::string& sgfFile, std::string* complaint) {
    if (!std::filesystem::exists(kGnuGo)) return "";
    WriteFile("gtp.in", "loadsgf " + sgfFile + "\nlist_stones black\nlist_stones white\nquit\n");
    const Ran ran = RunCommand(std::string(kGnuGo) + " --mode gtp <gtp.in");
    if (ran.exitCode != 0 || !ran.err.empty() || ran.out.rfind("=", 0) != 0) {
        *complaint = "gnugo: exit " + std::to_string(ran.exitCode) + ": " + ran.err + ran.out;
        return "";
    }
    // Answers are "= vertices" lines in the order asked, each followed by an empty line.
    std::vector<std::string> answers;
    std::istringstream lines(ran.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("=", 0) == 0) answers.push_back(line.substr(1));
    std::string board(kPoints, '.');
    static const std::string kColumns = "ABCDEFGHJKLMNOPQRST";  // no I
    for (int colour = 0; colour < 2 && colour + 1 < static_cast<int>(answers.size()); ++colour) {
        std::istringstream vertices(answers[colour + 1]);
        for (std::string vertex; vertices >> vertex;) {
            const int column = static_cast<int>(kColumns.find(vertex[0])) + 1;
            const int row = 20 - std::stoi(vertex.substr(1));  // GTP counts rows from the bottom
            board[(row - 1) * 19 + column - 1] = colour == 0 ? 'X' : 'O';
        }
    }
    return board;
}

// A stone as the replay leaves it, the cursor on the last one shown.
inline Image StonePicture(const Game& game, Side side, bool cursor) {
    Image picture = StoneImage(game, side);
    if (cursor)
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] ^= game.CursorImage.pixels[i];
    return picture;
}

inline Image EmptyPicture(int point) {
    HeadlessPlatform fresh({});
    Game game;
    game.ReplayMode = 1;
    DrawGameScreen(game, fresh);
    return CellPicture(fresh.screen(), CellOrigin(point));
}

// The points where the replay's screen does not show `board` (RecordBoard's form), the cursor
// on `last`; "" when every cell agrees.
inline std::string ReplayMismatches(const Game& game, const Screen& screen, const std::string& board, int last) {
    std::string mismatches;
    for (int p = 1; p <= kPoints; ++p) {
        const char stone = board[p - 1];
        const Image want =
            stone == '.' ? EmptyPicture(p) : StonePicture(game, stone == 'X' ? kBlack : kWhite, p == last);
        if (CellPicture(screen, CellOrigin(p)) != want) mismatches += sgf::PointText(p) + " ";
    }
    return mismatches;
}

}  // namespace kalmiro::test
