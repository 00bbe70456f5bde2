/*
 * Checks with an allocation counter that ending entities, and running filter passes once warm,
 * leave the heap alone. The world and its entities are built before the counter starts, and the
 * count is read before any check that follows, so only the work under test is measured. The
 * fixture's filter exists before its entities, which therefore join it one by one as they gain
 * components.
 */
#include "ecs/Filter.h"
#include "ecs/World.h"

#include "alloc/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

using AllocationCounting::AllocationCounter;

namespace {

struct Position {
    float X, Y;
};
struct Speed {
    float Value;
};
struct Frozen {};

using Moving = Ecs::Filter<Ecs::Inc<Position, Speed>, Ecs::Exc<Frozen>>;

TEST(AllocationCounter, SeesAnAllocation)
{
    AllocationCounter counter;
    auto* probe = new std::vector<int>(100);
    // Two allocations are expected: the vector object and its buffer of 100 ints. A counter that
    // saw nothing would let the zero checks below pass for the wrong reason.
    const long counted = counter.Stop();
    delete probe;
    EXPECT_EQ(counted, 2);
}

// Steady state is the per-frame case: the filter is built and any queue has grown once.
class SteadyPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 5000; ++i) {
            const Ecs::Entity e = _world.NewEntity();
            _entities.push_back(e);
            e.GetOrEmplace<Position>().X = static_cast<float>(i);
            e.GetOrEmplace<Speed>().Value = 1.0f;
            // Indices 0, 7, ... 4998 get Frozen, 715 of them, which leaves 4285 entities in the
            // filter.
            if (i % 7 == 0)
                e.GetOrEmplace<Frozen>();
        }
    }

    Ecs::World _world;
    Moving& _moving = _world.GetFilter<Moving>();
    std::vector<Ecs::Entity> _entities;
};

// Ending entities must not allocate even the first time, with nothing warmed: the free
// lists are reserved as ids and slots are first made.
TEST(Allocation, RemovingAndDestroyingOutsideAPassNeverAllocate)
{
    Ecs::World world;
    world.GetFilter<Moving>();
    std::vector<Ecs::Entity> entities;
    for (int i = 0; i < 3000; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Position>();
        e.GetOrEmplace<Speed>();
        entities.push_back(e);
    }
    AllocationCounter counter;
    // Entities at even indices leave the filter but live on through Position, so the next loop
    // destroys members and non-members alike.
    for (std::size_t i = 0; i < entities.size(); i += 2)
        entities[i].Erase<Speed>();
    for (const Ecs::Entity& e : entities)
        e.Destroy();
    EXPECT_EQ(counter.Stop(), 0);
    EXPECT_FALSE(entities.back().IsAlive());
}

TEST_F(SteadyPass, ReadingAndWritingComponentsDoesNotAllocate)
{
    float sum = 0;
    AllocationCounter counter;
    for (int i : _moving.Pass()) {
        _moving.Get<Position>(i).Y += _moving.Get<Speed>(i).Value;
        sum += _moving.Get<Position>(i).X;
    }
    EXPECT_EQ(counter.Stop(), 0);
    // The X values are never negative, so a positive sum shows that the pass really visited
    // entities.
    EXPECT_GT(sum, 0.0f);
}

TEST_F(SteadyPass, RemovingFromATenthDoesNotAllocateOnceWarm)
{
    const int count = _moving.GetCount();
    for (int round = 0; round < 3; ++round) {
        AllocationCounter counter;
        for (int i : _moving.Pass()) {
            if (i % 10 == 0)
                _moving.GetEntity(i).Erase<Speed>();
        }
        const long counted = counter.Stop();
        // Round 0 may grow the queue of delayed changes, so only rounds 1 and 2 must count zero.
        if (round > 0) {
            EXPECT_EQ(counted, 0) << "round " << round;
        }
        // Indices 0, 10, 20 and so on leave, which is count / 10 rounded up: 4285 members lose 429
        // and keep 3856.
        EXPECT_EQ(_moving.GetCount(), count - (count + 9) / 10);
        for (const Ecs::Entity& e : _entities) {
            if (!e.Has<Frozen>())
                e.GetOrEmplace<Speed>().Value = 1.0f;
        }
        ASSERT_EQ(_moving.GetCount(), count);
    }
}

TEST_F(SteadyPass, EndingAndMakingEntitiesInAPassDoesNotAllocateOnceWarm)
{
    for (int round = 0; round < 3; ++round) {
        AllocationCounter counter;
        for (int i : _moving.Pass()) {
            if (i % 10 != 0)
                continue;
            _moving.GetEntity(i).Destroy();
            // Coming right after the Destroy, this can take the id just freed, so the number of
            // entities stays level from round to round.
            const Ecs::Entity e = _world.NewEntity();
            e.GetOrEmplace<Position>();
            e.GetOrEmplace<Speed>();
        }
        const long counted = counter.Stop();
        if (round > 0) {
            EXPECT_EQ(counted, 0) << "round " << round;
        }
    }
}

} // namespace
