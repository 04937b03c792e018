// The rules on their worst boards, per call: the capture search after a stone, the whole move
// of the turn loop, and the fill of a claim in the counting. Each walks whole rows and columns
// and rescans the board from point 1, so a large or winding group is what costs. Drawing and
// sound run in the headless backend, as in the game; only the setting up of each board is left
// out of the timing.

#include <benchmark/benchmark.h>

#include <memory>

#include "end/counting.h"
#include "game/screen.h"
#include "headless/headless.h"
#include "rules/rules.h"

namespace kalmiro {
namespace {

using Board = std::array<std::int16_t, kPoints + 1>;

// A game screen with its pictures, as play leaves it.
struct Table {
    Table() { Reset(); }
    void Reset() {
        platform = std::make_unique<HeadlessPlatform>(Script{});
        MakeImages(game, *platform);
        platform->ClearScreen();
        DrawGameScreen(game, *platform);
        game.MoveCount = 0;
        game.Captured = {0, 0};
        game.Houses = {0, 0};
        game.KoPoint = 0;
        game.RemovedStoneCode = code::kEmptied;
    }
    Game game;
    std::unique_ptr<HeadlessPlatform> platform;
};

Board Filled(int stone) {
    Board board{};
    board.fill(static_cast<std::int16_t>(stone));
    board[0] = 0;
    return board;
}

// One white group of 360 stones; Black's stone on the last point takes it all.
Board WholeBoardGroup() {
    Board board = Filled(code::kWhite);
    board[181] = code::kBlack;
    return board;
}

// The same group with one liberty left in the far corner: every neighbour of the new stone
// starts a search of all 359 stones, and each ends at that liberty.
Board WholeBoardGroupWithLiberty() {
    Board board = WholeBoardGroup();
    board[361] = code::kEmpty;
    return board;
}

// A white snake down the odd columns and round their ends, black stones in between: the walks
// along its rows are a stone or two long, so nearly every stone waits for a rescan.
Board Snake() {
    Board board = Filled(code::kBlack);
    for (int column = 1; column <= 19; column += 2)
        for (int row = 1; row <= 19; ++row) board[PointAt(row, column)] = code::kWhite;
    for (int column = 2; column <= 18; column += 2) board[PointAt(column % 4 == 2 ? 19 : 1, column)] = code::kWhite;
    board[PointAt(1, 2)] = code::kBlack;  // the new stone, on the snake's last liberty
    return board;
}

// Many small groups: a checkerboard of single stones, the new black stone taking its four
// white neighbours.
Board Checkerboard() {
    Board board{};
    for (int p = 1; p <= kPoints; ++p)
        board[p] = (RowOf(p) + ColumnOf(p)) % 2 == 0 ? code::kBlack : code::kWhite;
    board[181] = code::kBlack;
    for (int p : {162, 180, 182, 200}) board[p] = code::kWhite;
    return board;
}

void Captures(benchmark::State& state, Board (*make)(), int p) {
    Table table;
    const Board board = make();
    for (auto _ : state) {
        state.PauseTiming();
        table.Reset();
        table.game.Board = board;
        state.ResumeTiming();
        ShowRemovedStones(table.game, *table.platform, kWhite,
                          FindCaptures(table.game.Board, p, kBlack, table.game.RemovedStoneCode));
        benchmark::DoNotOptimize(table.game.Board);
    }
    state.counters["removed"] = table.game.Captured[kWhite];
}

// The same boards through the turn loop's own move: the emptied marks cleared, the capture, the
// stones shown going, the ko checked.
void Move(benchmark::State& state, Board (*make)(), int p) {
    Table table;
    const Board board = make();
    for (auto _ : state) {
        state.PauseTiming();
        table.Reset();
        table.game.Board = board;
        state.ResumeTiming();
        PlayMove(table.game, *table.platform, p, kBlack);
        benchmark::DoNotOptimize(table.game.Board);
    }
    state.counters["removed"] = table.game.Captured[kWhite];
}

void HouseFillOfAnEmptyBoard(benchmark::State& state) {
    Table table;
    for (auto _ : state) {
        state.PauseTiming();
        table.Reset();
        table.game.Board = Board{};
        table.game.CursorX = kCentreCell.x;
        table.game.CursorY = kCentreCell.y;
        table.game.RemovedStoneCode = 34;  // Black's claims
        state.ResumeTiming();
        HouseFill(table.game, *table.platform, kBlack);
        benchmark::DoNotOptimize(table.game.Board);
    }
    state.counters["houses"] = table.game.Houses[kBlack];
}

BENCHMARK_CAPTURE(Captures, GroupOf360Taken, WholeBoardGroup, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Captures, GroupOf359WithALiberty, WholeBoardGroupWithLiberty, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Captures, SnakeOf199Taken, Snake, PointAt(1, 2))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Captures, CheckerboardFourTaken, Checkerboard, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Move, GroupOf360Taken, WholeBoardGroup, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Move, GroupOf359WithALiberty, WholeBoardGroupWithLiberty, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Move, SnakeOf199Taken, Snake, PointAt(1, 2))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Move, CheckerboardFourTaken, Checkerboard, 181)->Unit(benchmark::kMicrosecond);
BENCHMARK(HouseFillOfAnEmptyBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kalmiro

BENCHMARK_MAIN();
