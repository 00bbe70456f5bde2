#include "app/levels/Generator.h"
#include "model/Rules.h"
#include "app/levels/SceneLoader.h"
#include "model/Solver.h"
#include "model/Configuration.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {
using namespace Tandrel::Levels;

// Every shipped level, compiled once: what CI solves on every run.
const std::vector<Rules>& ShippedLevels()
{
    static const std::vector<Rules> levels = [] {
        std::vector<Rules> out;
        SceneLoader loader(TANDREL_SOURCE_ASSETS);
        for (const std::string& name : loader.Settings().Levels)
            out.push_back(Compile(ReadBoard(loader.Load(name), name, false)));
        return out;
    }();
    return levels;
}

// Boards as the generator draws them for the late levels: 6 by 7, a few holes, a long chain
// to 256 and false friends among the cubes. Kept whatever their figures, solvable or not, so
// the search also runs to exhaustion on boards that cannot be won.
const std::vector<Rules>& DrawnBoards()
{
    static const std::vector<Rules> boards = [] {
        std::vector<Rules> out;
        GeneratorSettings settings;
        settings.Width = 6;
        settings.Depth = 7;
        settings.Target = 256;
        settings.Cubes = 14;
        settings.Holes = 0.15;
        std::mt19937_64 random(20240601);
        while (out.size() < 500) {
            const LevelMap map = RandomMap(settings, random);
            if (map.Cubes.empty())
                continue;
            Board board;
            board.Target = map.Target;
            board.Cells = map.Cells;
            for (const LevelMap::Cube& cube : map.Cubes)
                board.Cubes.push_back({cube.Cell, cube.Number, cube.Player});
            out.push_back(Compile(board));
        }
        return out;
    }();
    return boards;
}

// Three player's cubes on an open board: the positions multiply, and every swipe takes the
// stepwise path for several cubes.
const Rules& ThreePlayers()
{
    static const Rules rules = [] {
        Board board;
        board.Target = 64;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 5; ++x)
                if (!(x == 2 && y == 3) && !(x == 1 && y == 1))
                    board.Cells.push_back({x, y});
        board.Cubes = {{{0, 0}, 2, true}, {{4, 5}, 2, true}, {{4, 0}, 4, true}, {{2, 2}, 2, false},
                       {{0, 5}, 4, false}, {{3, 4}, 8, false}, {{1, 3}, 16, false}, {{4, 2}, 32, false}};
        return Compile(board);
    }();
    return rules;
}

void Report(benchmark::State& state, uint64_t states)
{
    state.counters["states"] = static_cast<double>(states);
    state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SolveShippedLevels(benchmark::State& state)
{
    const std::vector<Rules>& levels = ShippedLevels();
    uint64_t states = 0;
    for (auto _ : state) {
        states = 0;
        for (const Rules& rules : levels) {
            const Solution s = Solve(rules);
            states += s.States;
            benchmark::DoNotOptimize(s.Optimal);
        }
    }
    Report(state, states);
}
BENCHMARK(BM_SolveShippedLevels)->Unit(benchmark::kMillisecond);

void BM_SolveDrawnBoards(benchmark::State& state)
{
    const std::vector<Rules>& boards = DrawnBoards();
    uint64_t states = 0;
    for (auto _ : state) {
        states = 0;
        for (const Rules& rules : boards) {
            const Solution s = Solve(rules);
            states += s.States;
            benchmark::DoNotOptimize(s.Optimal);
        }
    }
    Report(state, states);
}
BENCHMARK(BM_SolveDrawnBoards)->Unit(benchmark::kMillisecond);

void BM_SolveThreePlayers(benchmark::State& state)
{
    const Rules& rules = ThreePlayers();
    uint64_t states = 0;
    for (auto _ : state) {
        const Solution s = Solve(rules);
        states = s.States;
        benchmark::DoNotOptimize(s.Optimal);
    }
    Report(state, states);
}
BENCHMARK(BM_SolveThreePlayers)->Unit(benchmark::kMillisecond);

// The hot path alone: one swipe of one cube.
void BM_SwipeOne(benchmark::State& state)
{
    const Rules& rules = ShippedLevels().back();
    State at = rules.Start;
    int m = 0;
    for (auto _ : state) {
        const SwipeResult r = SwipeOne(rules, at, static_cast<Move>(m));
        m = (m + 1) % MoveCount;
        if (r.Moved && !r.Won)
            at = r.Next;
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_SwipeOne);
} // namespace

BENCHMARK_MAIN();
