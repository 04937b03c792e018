// The readers and converters on the largest files they take, per file: SGF read as one node of
// very many properties, as a long main line, as very many variations, and with brackets to
// mend (many in one comment, or one at the end of a long game, read twice); that long game
// converted to a record and the record back to SGF; a long line of passes converted; and the
// GIBO record file read. Each input at a size and at twice it, so a reader whose time grows
// faster than its input shows at once. Only the reading or converting is timed, never the
// making of the input.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "board/types.h"
#include "game/game.h"
#include "record/gibo.h"
#include "sgf/convert.h"
#include "sgf/sgf.h"

namespace kalmiro {
namespace {

// The largest file the game reads; the inputs are made at half of it and at it.
constexpr std::size_t kLargestFile = 4 << 20;

std::string Letters(int row, int column) { return sgf::PointText(PointAt(row, column)); }

// One root node with properties of distinct names ("AAAAA", "AAAAB", ...) up to `bytes`.
std::string OneNode(std::size_t bytes) {
    std::string text = "(;";
    for (int n = 0; text.size() + 16 < bytes; ++n) {
        std::string ident(5, 'A');
        for (int i = 4, rest = n; i >= 0; --i, rest /= 26) ident[i] = static_cast<char>('A' + rest % 26);
        text += ident + "[aa]";
    }
    return text + ")";
}

// A legal game that never ends: three kos taken in turn, each side always taking the ko its
// opponent did not just take, so no move retakes at once. Each ko is a white stone at P and
// an empty Q beside it (or the other way round), P walled by black stones, Q by white ones.
std::string KoCycleGame(std::size_t bytes) {
    const int rows[3] = {4, 10, 16};
    auto p = [&](int ko) { return Letters(rows[ko], 5); };
    auto q = [&](int ko) { return Letters(rows[ko], 6); };
    std::vector<std::string> black, white;
    for (int ko = 0; ko < 3; ++ko) {
        const int r = rows[ko];
        for (auto [row, column] : {std::pair{r - 1, 5}, {r, 4}, {r + 1, 5}}) black.push_back(Letters(row, column));
        for (auto [row, column] : {std::pair{r - 1, 6}, {r + 1, 6}, {r, 7}}) white.push_back(Letters(row, column));
    }
    // White holds the first and third ko, Black the second; one black stone far off keeps the
    // turns alternating.
    white.push_back(p(0));
    black.push_back(q(1));
    white.push_back(p(2));
    black.push_back(Letters(19, 19));
    std::string text = "(;GM[1]FF[4]SZ[19]";
    for (std::size_t i = 0; i < black.size(); ++i) text += ";B[" + black[i] + "];W[" + white[i] + "]";
    const std::string cycle = ";B[" + q(0) + "];W[" + p(1) + "];B[" + q(2) + "];W[" + p(0) + "];B[" + q(1) +
                              "];W[" + p(2) + "]\n";
    while (text.size() + cycle.size() + 1 < bytes) text += cycle;
    return text + ")";
}

// A game of one move and, after it, a fork of as many one-move variations as fit.
std::string Variations(std::size_t bytes) {
    std::string text = "(;B[aa]";
    while (text.size() + 16 < bytes) text += "(;W[bb];B[cc])";
    return text + ")";
}

// One comment full of brackets without their backslashes, each followed by words and white
// space that the reader looks through before it takes the bracket as text.
std::string Brackets(std::size_t bytes) {
    std::string text = "(;GM[1]C[";
    while (text.size() + 40 < bytes) text += "Kim [2d]  beat Lee [3d]: well   played.\n";
    return text + "];B[aa])";
}

// The long game with one such bracket at its very end: the whole file is read as it is, fails
// at the last byte, and is read once more with the bracket mended.
std::string LateBracket(std::size_t bytes) {
    std::string text = KoCycleGame(bytes - 16);
    return text.substr(0, text.size() - 1) + "C[a [b] c])";
}

// A long main line of passes, every one dropped with a warning.
std::string Passes(std::size_t bytes) {
    std::string text = "(;GM[1]";
    while (text.size() + 12 < bytes) text += ";B[];W[]";
    return text + ")";
}

// A record of the long game, its file just within `bytes`.
Gibo LongRecord(std::size_t bytes) {
    Gibo gibo = sgf::SgfToGibo(KoCycleGame(bytes), nullptr);
    while (WriteGibo(gibo).size() > bytes) gibo.Entries.resize(gibo.Entries.size() * 9 / 10);
    gibo.Entries.push_back(kEndMarker);
    return gibo;
}

void ReportSize(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}

template <std::string (*Make)(std::size_t)>
void SgfRead(benchmark::State& state) {
    const std::string text = Make(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sgf::Parse(text));
    ReportSize(state, text.size());
}

template <std::string (*Make)(std::size_t)>
void SgfConvert(benchmark::State& state) {
    const std::string text = Make(static_cast<std::size_t>(state.range(0)));
    std::vector<sgf::Note> notes;
    for (auto _ : state) {
        notes.clear();
        benchmark::DoNotOptimize(WriteGibo(sgf::SgfToGibo(text, &notes)));
    }
    ReportSize(state, text.size());
    state.counters["notes"] = static_cast<double>(notes.size());
}

void GiboExport(benchmark::State& state) {
    const Gibo gibo = LongRecord(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sgf::GiboToSgf(gibo, nullptr));
    ReportSize(state, WriteGibo(gibo).size());
}

void GiboRead(benchmark::State& state) {
    const std::string text = WriteGibo(LongRecord(static_cast<std::size_t>(state.range(0))));
    std::string why;
    for (auto _ : state)
        if (!ReadGibo(text, &why)) state.SkipWithError(("the record is refused: " + why).c_str());
    ReportSize(state, text.size());
}

constexpr std::int64_t kHalf = kLargestFile / 2;
constexpr std::int64_t kWhole = kLargestFile;

BENCHMARK(SgfRead<OneNode>)->Name("SgfRead/OneNode")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfRead<KoCycleGame>)->Name("SgfRead/MainLine")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfRead<Variations>)->Name("SgfRead/Variations")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfRead<Brackets>)->Name("SgfRead/Brackets")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfRead<LateBracket>)->Name("SgfRead/LateBracket")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfConvert<OneNode>)->Name("SgfToGibo/OneNode")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(SgfConvert<KoCycleGame>)
    ->Name("SgfToGibo/MainLine")
    ->Arg(kHalf)
    ->Arg(kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SgfConvert<Passes>)->Name("SgfToGibo/Passes")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(GiboExport)->Name("GiboToSgf/Record")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(GiboRead)->Name("ReadGibo/Record")->Arg(kHalf)->Arg(kWhole)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalmiro

BENCHMARK_MAIN();
