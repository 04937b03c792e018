/*
 * Plays scripts on the headless platform and turns what they leave behind, board codes, pixels,
 * record and sound log, into text and lists a test can compare. Play runs the program from its
 * menu, while Table prepares a game screen directly and Run then enters a chosen procedure on that
 * same game and platform. Diagrams go in through Setup and come out through Diagram.
 * ScreenMismatches redraws the board from the codes, which shows where codes and screen have
 * drifted apart. The script builders only make text; nothing is played until it reaches Play or
 * Run.
 */
#include "support/support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kalmiro::test {

namespace {
// KALMIRO_KEEP_SCRIPTS names a folder that keeps every script played whole, as 1.txt, 2.txt ...:
// the corpus of recorded games takes the scripted games of the tests from there.
void Keep(std::string_view script) {
    const char* folder = std::getenv("KALMIRO_KEEP_SCRIPTS");
    if (!folder || !*folder) return;
    static int played = 0;
    std::ofstream(std::filesystem::path(folder) / (std::to_string(++played) + ".txt"), std::ios::binary) << script;
}
}  // namespace

std::unique_ptr<HeadlessSession> Play(std::string_view script) {
    auto session = std::make_unique<HeadlessSession>(script);
    // Kept before the run, so a script that crashes or fails the program is still in the folder.
    Keep(script);
    session->Run();
    return session;
}

std::string EvenGame(std::string_view black, std::string_view white, std::string_view limit) {
    return "keys 1\nline \"" + std::string(black) + "\"\nline \"" + std::string(white) + "\"\nline \"" +
           std::string(limit) + "\"\n";
}

// The count is passed on unchecked: one outside 2 to 9 leaves the program at the count question
// instead of White's turn.
std::string HandicapGame(int stones, std::string_view limit) {
    return "keys 2\nline \"BLACK\"\nline \"WHITE\"\nline \"" + std::string(limit) + "\"\nline \"" +
           std::to_string(stones) + "\"\n";
}

std::string TextRow(const Screen& screen, int row) { return screen.TextRow(row); }

// Both corners belong to the picture, so adding 8 gives 9 pixels each way.
Image CellPicture(const Screen& screen, Cell cell) { return screen.Capture(cell.x, cell.y, cell.x + 8, cell.y + 8); }

std::string Text(const Screen& screen, int row, int column, int width) {
    return TextRow(screen, row).substr(column - 1, width);
}

}  // namespace kalmiro::test

#include <algorithm>
#include <sstream>

#include "game/screen.h"
#include "rules/rules.h"

namespace kalmiro::test {

namespace {
// A letter not listed reads as an empty point, '.' among them. The '?' that LetterOf writes for
// other codes therefore doesn't survive a way back through here.
int CodeOf(char c) {
    switch (c) {
        case 'X': return code::kBlack;
        case 'O': return code::kWhite;
        case '7': return code::kEmptied;
        case 'K': return code::kKo;
        case '#': return code::kCounted;
        default: return code::kEmpty;
    }
}
char LetterOf(int c) {
    switch (c) {
        case code::kEmpty: return '.';
        case code::kBlack: return 'X';
        case code::kWhite: return 'O';
        case code::kEmptied: return '7';
        case code::kKo: return 'K';
        case code::kCounted: return '#';
        default: return '?';
    }
}
}  // namespace

Table::Table() : platform({}) {
    platform.OpenGraphicsScreen();
    MakeImages(game, platform);
    // MakeImages works with the same platform, so the screen is cleared before the game screen is
    // drawn.
    platform.ClearScreen();
    game.Name = {"BLACK", "WHITE"};
    game.TimeLimit = "09:00:00";  // no overtime unless a test asks for it
    DrawGameScreen(game, platform);
    // Taken from the fourth cell across and down (66 + 30, 11 + 30) while the board is still bare;
    // a stone or the cursor there would become part of the tile.
    game.StarPointTile = platform.CaptureImage(96, 41, 104, 49);
    game.CursorX = kCentreCell.x;
    game.CursorY = kCentreCell.y;
    platform.PutImageXor(game.CursorX, game.CursorY, game.CursorImage);
}

// Sets only the points the diagram covers. Empty letters change the code but draw nothing, so
// those cells must still show the bare grid. Blank lines are dropped, so an empty row has to be
// written out in dots.
void Table::Setup(std::string_view diagram) {
    const auto lines = Lines(diagram);
    for (size_t r = 0; r < lines.size(); ++r)
        for (size_t c = 0; c < lines[r].size(); ++c) {
            const int p = PointAt(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
            const int value = CodeOf(lines[r][c]);
            game.Board[p] = static_cast<std::int16_t>(value);
            if (value == code::kBlack || value == code::kWhite) {
                const Cell cell = CellOrigin(p);
                const bool cursorHere = cell == Cell{game.CursorX, game.CursorY};
                DrawStone(game, platform, cell, value == code::kBlack ? kBlack : kWhite);
                // Drawing the stone replaces the cell's picture, cursor included, so the cursor is
                // put back. This matters for diagrams that reach the centre, where a new table has
                // its cursor.
                if (cursorHere) platform.PutImageXor(cell.x, cell.y, game.CursorImage);
            } else if (value == code::kKo || value == code::kCounted) {
                const Cell cell = CellOrigin(p);
                // XOR leaves a cursor on this cell in place, so nothing needs putting back here.
                platform.PutImageXor(cell.x, cell.y, game.CrossImage);
                if (value == code::kKo) {
                    // The ko is kept both as a point and as a cell, and the two must agree. With
                    // several 'K's the last one read counts.
                    game.KoPoint = p;
                    game.KoCell = cell;
                }
            }
        }
}

std::vector<std::string> Lines(std::string_view diagram) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(diagram)};
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t");
        lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}
std::string Normalized(std::string_view diagram) {
    std::string text;
    for (const std::string& line : Lines(diagram)) text += line + "\n";
    return text;
}

std::vector<float> Record(const Game& game) {
    // Entry 0 is not used: with MoveCount 2 this copies entries 1 and 2.
    return {game.MoveRecord.begin() + 1, game.MoveRecord.begin() + 1 + game.MoveCount};
}

std::vector<std::string> Sounds(const HeadlessPlatform& platform) {
    std::vector<std::string> sounds;
    // "1.5 tone 80 1" becomes "tone 80 1". In a line without a blank, npos + 1 wraps to 0 and the
    // whole line is kept.
    for (const auto& line : platform.SoundLog()) sounds.push_back(line.substr(line.find(' ') + 1));
    return sounds;
}

int Count(const HeadlessPlatform& platform, std::string_view what) {
    int n = 0;
    for (const std::string& sound : Sounds(platform))
        n += sound == what || (sound.starts_with(what) && sound[what.size()] == ' ');
    return n;
}

std::vector<double> SoundTimes(const HeadlessPlatform& platform, std::string_view what) {
    std::vector<double> times;
    for (const auto& line : platform.SoundLog()) {
        const auto space = line.find(' ');
        // An exact match, unlike Count: asking for "tone" does not find "tone 80 1".
        if (std::string_view(line).substr(space + 1) == what) times.push_back(std::stod(line.substr(0, space)));
    }
    return times;
}

std::vector<int> Table::Captures(int p, Side mover) {
    const std::vector<int> taken = FindCaptures(game.Board, p, mover, game.RemovedStoneCode);
    // FindCaptures has no platform and so draws nothing; this call brings the screen into line.
    // The stones taken are the opponent's, hence the side passed.
    ShowRemovedStones(game, platform, Opponent(mover), taken);
    return taken;
}

std::string Table::Run(std::string_view script, Procedure from) {
    // Appended to the table's own platform, so a later Run goes on with the screen, sounds and
    // game the earlier one left.
    platform.AppendScript(ParseScript(script));
    try {
        RunFrom(from, game, platform);
    } catch (const StopRun&) {
    }
    return SceneName(game.Scene);
}

std::string Diagram(const Game& game, int rows, int columns) {
    std::string text;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) text.push_back(LetterOf(game.Board[PointAt(r, c)]));
        text.push_back('\n');
    }
    return text;
}

std::string Diagram(const Game& game, std::string_view sameShapeAs) {
    const auto lines = Lines(sameShapeAs);
    // The width is that of the first line, so the lines should be equally long. An empty diagram
    // gives "".
    return Diagram(game, static_cast<int>(lines.size()), lines.empty() ? 0 : static_cast<int>(lines[0].size()));
}

std::string WalkMarksLeft(const Game& game) {
    std::string marks;
    for (int p = 1; p <= kPoints; ++p) {
        const int c = game.Board[p];
        // Splits the code into its digits: 21 is 2 and 1, a mark; 13 is not, for its unit 3. The
        // ko code is left out because it belongs on the board after a walk.
        const int unit = c % 10, tens = c / 10;
        if (tens >= 1 && tens <= 4 && (unit == 1 || unit == 2 || unit == 4) && c != code::kKo)
            marks += " point " + std::to_string(p) + " code " + std::to_string(c);
    }
    return marks;
}

namespace {
// The board as DrawGameScreen leaves it, and every point's cell as EmptyPointDrawing draws it on
// a blanked cell. Neither depends on the game, so both are drawn once: the random play compares
// the screen after every key.
struct FreshBoard {
    HeadlessPlatform platform{{}};
    std::array<Image, kPoints + 1> emptyCells;
    FreshBoard() {
        Game game;
        game.ReplayMode = 1;  // the grid and panels only
        platform.ClearScreen();
        DrawGameScreen(game, platform);
        // The single cells are drawn on a second platform, so the complete board stays untouched
        // for the check between cells.
        HeadlessPlatform cells({});
        for (int p = 1; p <= kPoints; ++p) {
            const Cell cell = CellOrigin(p);
            EmptyPointDrawing(cells, cell);
            emptyCells[p] = CellPicture(cells.screen(), cell);
        }
    }
};

void PutXor(Image& cell, const Image& image) {
    for (int y = 0; y < std::min(cell.height, image.height); ++y)
        for (int x = 0; x < std::min(cell.width, image.width); ++x)
            cell.pixels[y * cell.width + x] ^= image.pixels[y * image.width + x] & 3;
}
}  // namespace

std::string ScreenMismatches(const Game& game, const Screen& screen, bool cursorShown) {
    // The expected picture, drawn afresh from the codes alone.
    static const FreshBoard fresh;
    std::string problems;
    Image expected;
    for (int p = 1; p <= kPoints; ++p) {
        const Cell cell = CellOrigin(p);
        const int c = game.Board[p];
        expected = fresh.emptyCells[p];
        if (c == code::kBlack || c == code::kWhite) {
            // A stone lies on a blanked cell, with no grid under it; a cross is laid over the
            // grid.
            std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
            PutXor(expected, StoneImage(game, c == code::kBlack ? kBlack : kWhite));
        } else if (c == code::kKo || c == code::kCounted) {
            PutXor(expected, game.CrossImage);
        }
        if (cursorShown && cell == Cell{game.CursorX, game.CursorY}) PutXor(expected, game.CursorImage);
        bool same = true;
        for (int y = 0; y < expected.height && same; ++y)
            same = std::equal(expected.pixels.begin() + y * expected.width, expected.pixels.begin() + (y + 1) * expected.width,
                              screen.Pixels() + (cell.y + y) * Screen::kWidth + cell.x);
        // The length is tested before adding, so the list stops soon after 200 characters and a
        // wholly wrong screen still gives a readable failure.
        if (!same && problems.size() < 200) problems += " point " + std::to_string(p) + " (code " + std::to_string(c) + ")";
    }
    const std::uint8_t* want = fresh.platform.screen().Pixels();
    const std::uint8_t* shown = screen.Pixels();
    for (int y = 11; y <= 199; ++y) {
        // Cells are 9 pixels at a pitch of 10, so remainder 9 is the gap row: y = 20, 30 and so
        // on. There every x is compared; in other rows only the gap columns 75, 85 up to 245.
        const bool betweenRows = (y - 11) % 10 > 8;
        for (int x = betweenRows ? 66 : 75; x <= 254; x += betweenRows ? 1 : 10) {
            const int i = y * Screen::kWidth + x;
            if (want[i] != shown[i] && problems.size() < 200)
                problems += " pixel (" + std::to_string(x) + "," + std::to_string(y) + ") between cells";
        }
    }
    return problems;
}

}  // namespace kalmiro::test

namespace kalmiro::test {

// Each row of keys is in the order up, left, right, down. From (156, 101) to a cell at (96, 41)
// Black gets six W, six A and SPACE. Of two opposite directions at most one adds keys.
std::string MoveKeys(Cell from, int point, Side side) {
    static constexpr const char* kKeys[2][4] = {{"W", "A", "S", "Z"}, {"8", "4", "6", "2"}};
    const Cell to = CellOrigin(point);
    std::string keys = "keys";
    for (int y = from.y; y > to.y; y -= 10) keys += std::string(" ") + kKeys[side][0];
    for (int y = from.y; y < to.y; y += 10) keys += std::string(" ") + kKeys[side][3];
    for (int x = from.x; x > to.x; x -= 10) keys += std::string(" ") + kKeys[side][1];
    for (int x = from.x; x < to.x; x += 10) keys += std::string(" ") + kKeys[side][2];
    return keys + " SPACE\n";
}

std::string MovesScript(const std::vector<int>& points, Side first) {
    std::string script;
    Cell at = kCentreCell;
    Side side = first;
    for (int p : points) {
        script += MoveKeys(at, p, side);
        // The next player starts from the stone just placed, as both share one cursor. Nothing
        // here checks the moves, so each point must be playable in its turn or the later keys no
        // longer fit.
        at = CellOrigin(p);
        side = Opponent(side);
    }
    return script;
}

}  // namespace kalmiro::test
