#include "ecs/Filter.h"
#include "ecs/World.h"

#include "alloc/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

// Allocation counting (tests/alloc): the benchmarks below count only around their timed
// work, so the "allocs" counter says what the measured code itself allocated per iteration.
namespace {
long g_allocations = 0;
} // namespace

namespace {

struct Position {
    float X, Y;
};
struct Velocity {
    float X, Y;
};
struct Health {
    int Value;
};
struct Power {
    int Value;
};
struct Frozen {};

using Positions = Ecs::Filter<Ecs::Inc<Position>>;
using Healths = Ecs::Filter<Ecs::Inc<Health>>;
using Movers = Ecs::Filter<Ecs::Inc<Position, Velocity>>;
using Fighters = Ecs::Filter<Ecs::Inc<Position, Velocity, Health, Power>, Ecs::Exc<Frozen>>;

// Times only the part of an iteration between Start and Stop, with the steady clock, and
// counts allocations over the same part. Benchmarks that must put the world back between
// rounds use this rather than PauseTiming, whose CPU-time clock costs a system call per
// pause and would be charged to the entities of the small runs.
class Measured {
public:
    explicit Measured(benchmark::State& state) : _state(state) { g_allocations = 0; }
    ~Measured() { AllocationCounting::CountInto(nullptr); }
    Measured(const Measured&) = delete;
    Measured& operator=(const Measured&) = delete;

    void Start()
    {
        AllocationCounting::CountInto(&g_allocations);
        _start = std::chrono::steady_clock::now();
    }
    void Stop()
    {
        const auto end = std::chrono::steady_clock::now();
        AllocationCounting::CountInto(nullptr);
        _state.SetIterationTime(std::chrono::duration<double>(end - _start).count());
    }

    // ns_per_entity reads directly as nanoseconds per entity (benchmark prints it with an
    // SI prefix: "5.1n" is 5.1 ns); allocs is per iteration of the timed part.
    void Report(long entitiesPerIteration)
    {
        _state.SetItemsProcessed(_state.iterations() * entitiesPerIteration);
        _state.counters["ns_per_entity"] = benchmark::Counter(static_cast<double>(entitiesPerIteration),
                                                              benchmark::Counter::kIsIterationInvariantRate
                                                                  | benchmark::Counter::kInvert);
        _state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations),
                                                       benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& _state;
    std::chrono::steady_clock::time_point _start;
};

std::vector<Ecs::Entity> MakeMovers(Ecs::World& world, int count)
{
    std::vector<Ecs::Entity> entities;
    entities.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Ecs::Entity e = world.NewEntity();
        world.GetOrEmplace<Position>(e).X = static_cast<float>(i);
        world.GetOrEmplace<Velocity>(e).X = 1.0f;
        entities.push_back(e);
    }
    return entities;
}

// Entities come from the free list after the first round, as they do in a running game.
void BM_CreateWithTwoComponents(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    if (state.range(1) != 0)
        world.GetFilter<Movers>();
    std::vector<Ecs::Entity> made(static_cast<std::size_t>(count));
    auto create = [&] {
        for (int i = 0; i < count; ++i) {
            const Ecs::Entity e = world.NewEntity();
            world.GetOrEmplace<Position>(e).X = 1.0f;
            world.GetOrEmplace<Velocity>(e).Y = 2.0f;
            made[static_cast<std::size_t>(i)] = e;
        }
    };
    auto destroy = [&] {
        for (const Ecs::Entity& e : made)
            world.Destroy(e);
    };
    create(); // warm: storage and ids exist, as after the first level
    destroy();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        create();
        measured.Stop();
        destroy();
    }
    measured.Report(count);
}

void BM_GetOrEmplaceExisting(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    const std::vector<Ecs::Entity> entities = MakeMovers(world, count);
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        float sum = 0;
        for (const Ecs::Entity& e : entities)
            sum += world.GetOrEmplace<Velocity>(e).X;
        benchmark::DoNotOptimize(sum);
        measured.Stop();
    }
    measured.Report(count);
}

void BM_GetOrEmplaceAdding(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    world.GetFilter<Fighters>();
    const std::vector<Ecs::Entity> entities = MakeMovers(world, count);
    auto add = [&] {
        for (const Ecs::Entity& e : entities)
            world.GetOrEmplace<Health>(e).Value = 3;
    };
    auto remove = [&] {
        for (const Ecs::Entity& e : entities)
            world.Erase<Health>(e);
    };
    add();
    remove();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        add();
        measured.Stop();
        remove();
    }
    measured.Report(count);
}

void BM_Remove(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    if (state.range(1) != 0)
        world.GetFilter<Movers>();
    const std::vector<Ecs::Entity> entities = MakeMovers(world, count);
    auto remove = [&] {
        for (const Ecs::Entity& e : entities)
            world.Erase<Velocity>(e);
    };
    auto restore = [&] {
        for (const Ecs::Entity& e : entities)
            world.GetOrEmplace<Velocity>(e);
    };
    remove();
    restore();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        remove();
        measured.Stop();
        restore();
    }
    measured.Report(count);
}

void BM_Destroy(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    world.GetFilter<Movers>();
    std::vector<Ecs::Entity> entities = MakeMovers(world, count);
    auto destroy = [&] {
        for (const Ecs::Entity& e : entities)
            world.Destroy(e);
    };
    auto remake = [&] {
        for (Ecs::Entity& e : entities) {
            e = world.NewEntity();
            world.GetOrEmplace<Position>(e);
            world.GetOrEmplace<Velocity>(e);
        }
    };
    destroy();
    remake();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        destroy();
        measured.Stop();
        remake();
    }
    measured.Report(count);
}

void BM_PassOneType(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    for (const Ecs::Entity& e : MakeMovers(world, count))
        world.GetOrEmplace<Health>(e).Value = e.Id & 7;
    auto& filter = world.GetFilter<Healths>();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        int sum = 0;
        for (int i : filter.Pass())
            sum += filter.Get<Health>(i).Value;
        benchmark::DoNotOptimize(sum);
        measured.Stop();
    }
    measured.Report(filter.GetCount());
}

// The same pass summing a float: without fast-math every addition waits for the previous
// one, so this measures the add's latency more than the filter; kept to show the gap.
void BM_PassOneTypeFloatSum(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    MakeMovers(world, count);
    auto& filter = world.GetFilter<Positions>();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        float sum = 0;
        for (int i : filter.Pass())
            sum += filter.Get<Position>(i).X;
        benchmark::DoNotOptimize(sum);
        measured.Stop();
    }
    measured.Report(filter.GetCount());
}

void BM_PassFourTypesOneExcluded(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    auto& filter = world.GetFilter<Fighters>();
    const std::vector<Ecs::Entity> entities = MakeMovers(world, count + count / 10);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        world.GetOrEmplace<Health>(entities[i]).Value = 2;
        world.GetOrEmplace<Power>(entities[i]).Value = 1;
        if (i % 11 == 5)
            world.GetOrEmplace<Frozen>(entities[i]); // a tenth of the filter's size, shut out
    }
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        for (int i : filter.Pass()) {
            Position& position = filter.Get<Position>(i);
            const Velocity& velocity = filter.Get<Velocity>(i);
            const float scale = static_cast<float>(filter.Get<Health>(i).Value * filter.Get<Power>(i).Value);
            position.X += velocity.X * scale;
            position.Y += velocity.Y * scale;
        }
        benchmark::ClobberMemory();
        measured.Stop();
    }
    measured.Report(filter.GetCount());
}

// A pass that stops a tenth of the movers, the removals queued and applied at its end;
// the stopped ones get their velocity back outside the timed part.
void BM_PassRemovingTenPercent(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Ecs::World world;
    auto& filter = world.GetFilter<Movers>();
    MakeMovers(world, count);
    std::vector<Ecs::Entity> stopped;
    stopped.reserve(static_cast<std::size_t>(count));
    auto pass = [&] {
        stopped.clear();
        for (int i : filter.Pass()) {
            Position& position = filter.Get<Position>(i);
            position.X += filter.Get<Velocity>(i).X;
            if (i % 10 == 0) {
                const Ecs::Entity e = filter.GetEntity(i);
                stopped.push_back(e);
                world.Erase<Velocity>(e);
            }
        }
    };
    auto restore = [&] {
        for (const Ecs::Entity& e : stopped)
            world.GetOrEmplace<Velocity>(e).X = 1.0f;
    };
    pass(); // warms the filter's queue
    restore();
    Measured measured(state);
    for (auto _ : state) {
        measured.Start();
        pass();
        measured.Stop();
        restore();
    }
    measured.Report(count);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->UseManualTime();
}

BENCHMARK(BM_CreateWithTwoComponents)->ArgNames({"n", "filter"})->ArgsProduct({{1000, 100000}, {0, 1}})->UseManualTime();
BENCHMARK(BM_GetOrEmplaceExisting)->Apply(Sizes);
BENCHMARK(BM_GetOrEmplaceAdding)->Apply(Sizes);
BENCHMARK(BM_Remove)->ArgNames({"n", "filter"})->ArgsProduct({{1000, 100000}, {0, 1}})->UseManualTime();
BENCHMARK(BM_Destroy)->Apply(Sizes);
BENCHMARK(BM_PassOneType)->Apply(Sizes);
BENCHMARK(BM_PassOneTypeFloatSum)->Apply(Sizes);
BENCHMARK(BM_PassFourTypesOneExcluded)->Apply(Sizes);
BENCHMARK(BM_PassRemovingTenPercent)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
