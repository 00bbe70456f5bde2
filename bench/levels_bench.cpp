#include "app/levels/Generator.h"
#include "model/Rules.h"
#include "app/levels/SceneLoader.h"
#include "model/Solver.h"
#include "model/Configuration.h"
#include "model/WinSearch.h"
#include "systems/CheckLostSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

// Four player's cubes on the largest board the generator draws, every cube a small number:
// the slowest swipes (stepwise, several cubes) over the most positions.
const Rules& FourPlayers()
{
    static const Rules rules = [] {
        Board board;
        board.Target = 256;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 6; ++x)
                if (!(x == 2 && y == 3) && !(x == 4 && y == 1) && !(x == 1 && y == 5))
                    board.Cells.push_back({x, y});
        board.Cubes = {{{0, 0}, 2, true},   {{5, 6}, 2, true},   {{5, 0}, 4, true},   {{0, 6}, 4, true},
                       {{2, 2}, 2, false},  {{3, 4}, 8, false},  {{1, 3}, 16, false}, {{4, 2}, 32, false},
                       {{2, 6}, 2, false},  {{3, 0}, 4, false},  {{5, 3}, 8, false},  {{0, 4}, 64, false},
                       {{1, 1}, 2, false},  {{4, 5}, 128, false}};
        return Compile(board);
    }();
    return rules;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One player's cube on the whole 6 by 7 board among cubes it can merge with in many orders:
// thousands of positions, none of them a win.
const Rules& WideOpen()
{
    static const Rules rules = [] {
        Board board;
        board.Target = Tandrel::Limits::LargestTarget;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 6; ++x)
                board.Cells.push_back({x, y});
        board.Cubes = {{{0, 0}, 2, true},  {{2, 1}, 2, false}, {{4, 2}, 4, false}, {{1, 4}, 2, false},
                       {{5, 5}, 4, false}, {{3, 6}, 8, false}, {{0, 3}, 2, false}, {{2, 5}, 16, false},
                       {{5, 1}, 8, false}, {{3, 3}, 4, false}, {{1, 6}, 2, false}, {{4, 4}, 32, false}};
        return Compile(board);
    }();
    return rules;
}

// The game's check of a position at rest, in the slices it runs one per frame: the longest
// slice and the longest whole check, over the drawn 6 by 7 boards and the many-player boards.
void BM_StuckCheckSlices(benchmark::State& state)
{
    // The same drawn boards once more with a target no cube can make: the check then runs
    // through every reachable position, or to its cap.
    static const std::vector<Rules> hopeless = [] {
        std::vector<Rules> out;
        for (Rules rules : DrawnBoards()) {
            rules.Target = Tandrel::Limits::LargestTarget;
            std::fill(rules.PlayerGoal.begin(), rules.PlayerGoal.end(), -1);
            out.push_back(std::move(rules));
        }
        return out;
    }();
    std::vector<const Rules*> boards;
    for (const Rules& rules : DrawnBoards())
        boards.push_back(&rules);
    for (const Rules& rules : hopeless)
        boards.push_back(&rules);
    boards.push_back(&ThreePlayers());
    boards.push_back(&FourPlayers());
    boards.push_back(&WideOpen());
    WinSearch search;
    double worstSlice = 0.0;
    double worstCheck = 0.0;
    int worstFrames = 0;
    uint64_t unknown = 0;
    uint64_t slices = 0;
    uint64_t overOneMs = 0;
    double allSlices = 0.0;
    for (auto _ : state) {
        unknown = 0;
        for (const Rules* rules : boards) {
            search.Begin(*rules, rules->Start, Tandrel::CheckLostSystem::MaxStates);
            double check = 0.0;
            int frames = 0;
            while (search.Result() == WinSearch::Verdict::Searching) {
                // This thread's own time: a shared machine's other work is not the check's.
                const double started = ThreadSeconds();
                search.Step(Tandrel::CheckLostSystem::SliceBudget);
                const double seconds = ThreadSeconds() - started;
                worstSlice = std::max(worstSlice, seconds);
                ++slices;
                allSlices += seconds;
                overOneMs += seconds > 1e-3 ? 1 : 0;
                check += seconds;
                ++frames;
            }
            worstCheck = std::max(worstCheck, check);
            worstFrames = std::max(worstFrames, frames);
            unknown += search.Result() == WinSearch::Verdict::Unknown ? 1 : 0;
        }
    }
    state.counters["worst_slice_ms"] = worstSlice * 1e3;
    state.counters["worst_check_ms"] = worstCheck * 1e3;
    state.counters["worst_frames"] = worstFrames;
    state.counters["mean_slice_ms"] = slices ? allSlices / static_cast<double>(slices) * 1e3 : 0.0;
    state.counters["slices_over_1ms"] = static_cast<double>(overOneMs);
    state.counters["slices"] = static_cast<double>(slices);
    state.counters["unknown"] = static_cast<double>(unknown);
    state.counters["boards"] = static_cast<double>(boards.size());
}
BENCHMARK(BM_StuckCheckSlices)->Unit(benchmark::kMillisecond);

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
