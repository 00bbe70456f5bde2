/*
 * Tests what happens when entities change while a filter pass is running over them. Component
 * changes take effect on the entities at once, but the filter's member list stays fixed until the
 * outermost pass ends, when the collected joins and leaves are applied in the order they came. The
 * tests read members by index during a pass, then compare the filter with the entities' own state
 * after it. They cover ended and reused entities, nested and abandoned passes, held references,
 * and random changes checked against a plain model.
 */
#include "ecs/Filter.h"
#include "ecs/World.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Value serves as a name tag: Make gives cube number i the value i, so a read through the wrong
// index shows up.
struct Cube {
    int Value;
};
struct Moving {
    std::string Path; // non-trivial, so a read of a dead slot shows under the sanitizers
};
struct Frozen {};

using Cubes = Ecs::Filter<Ecs::Inc<Cube>>;
using FreeCubes = Ecs::Filter<Ecs::Inc<Cube, Moving>, Ecs::Exc<Frozen>>;

// A world with a row of cubes, values 0..n-1, all moving; the filters are built first so
// every change below goes through them.
class DeferredPass : public ::testing::Test {
protected:
    // In an empty world cube i also lands at index i of both filters, which several tests rely on.
    // Moving is added second, so a cube joins _free only at that step. Path is 40 equal letters
    // chosen by i % 26, so cube 27 gets the letter b.
    void Make(int count)
    {
        for (int i = 0; i < count; ++i) {
            const Ecs::Entity e = _world.NewEntity();
            e.GetOrEmplace<Cube>().Value = i;
            e.GetOrEmplace<Moving>().Path = std::string(40, static_cast<char>('a' + i % 26));
            _made.push_back(e);
        }
    }

    // Returns a set because the comparison is about who belongs, not in which order.
    std::set<Ecs::Entity> Members(const Ecs::FilterBase& filter) const
    {
        std::set<Ecs::Entity> members;
        for (int i = 0; i < filter.GetCount(); ++i)
            members.insert(filter.GetEntity(i));
        return members;
    }

    // Declared before the two filter references because members are initialised in this order and
    // both are obtained from it.
    Ecs::World _world;
    Cubes& _cubes = _world.GetFilter<Cubes>();
    FreeCubes& _free = _world.GetFilter<FreeCubes>();
    std::vector<Ecs::Entity> _made;
};

TEST_F(DeferredPass, VisitsEveryIndexOnceWhateverEachVisitDoesToItsEntity)
{
    // Each way an entity can leave the filter from inside the pass.
    struct Case {
        const char* Name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*Leave)(const Ecs::Entity&);
    };
    const Case cases[] = {
        {"remove the included type", [](const Ecs::Entity& e) { e.Erase<Moving>(); }},
        {"remove the last included type", [](const Ecs::Entity& e) { e.Erase<Cube>(); }},
        {"destroy", [](const Ecs::Entity& e) { e.Destroy(); }},
        {"add the excluded type", [](const Ecs::Entity& e) { e.GetOrEmplace<Frozen>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        _world.Destroy();
        _made.clear();
        // The world was just destroyed, so the filter is asked for again here and the fixture's
        // _free is left alone.
        FreeCubes& free = _world.GetFilter<FreeCubes>();
        Make(50);
        // A multiset keeps repeats, so its size counts the visits, while the set built from it
        // below counts distinct cubes. Both being 50 means one visit each.
        std::multiset<int> seen;
        for (int i : free.Pass()) {
            ASSERT_EQ(free.GetCount(), 50) << "membership changed inside the pass";
            seen.insert(free.Get<Cube>(i).Value);
            // Done last in the visit, after the index has been read.
            c.Leave(free.GetEntity(i));
        }
        EXPECT_EQ(seen.size(), 50u);
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 50u);
        EXPECT_TRUE(free.IsEmpty());
    }
}

TEST_F(DeferredPass, LaterIndicesStillReadTheirEntitiesWhenOthersEnd)
{
    Make(64);
    for (int i : _free.Pass()) {
        const Ecs::Entity e = _free.GetEntity(i);
        // Index 1 was destroyed, and index 2 lost its Cube but is still alive through Moving, so
        // both tests are needed to skip entities ended by an earlier visit.
        if (!e.IsAlive() || !e.Has<Cube>())
            continue;
        // Every visit ends two entities further on, through two different routes.
        ASSERT_EQ(_free.Get<Cube>(i).Value, e.GetOrEmplace<Cube>().Value);
        ASSERT_EQ(_free.Get<Moving>(i).Path, e.GetOrEmplace<Moving>().Path);
        // GetCount stays at 64 throughout the pass, so it is a valid bound for looking ahead even
        // after many have ended.
        if (i + 1 < _free.GetCount())
            _free.GetEntity(i + 1).Destroy();
        if (i + 2 < _free.GetCount())
            _free.GetEntity(i + 2).Erase<Cube>();
    }
    // Index 0 ends 1 and 2, index 3 ends 4 and 5, and so on up to 63, which has nothing after it.
    // The survivors are 0, 3, ... 63, which makes 22.
    EXPECT_EQ(_free.GetCount(), 22);
}

TEST_F(DeferredPass, IdReusedInsideThePassIsToldApartAndJoinsAfter)
{
    Make(10);
    const Ecs::Entity doomed = _made[7];
    Ecs::Entity newcomer;
    for (int i : _free.Pass()) {
        const Ecs::Entity e = _free.GetEntity(i);
        if (i == 2) {
            doomed.Destroy();
            newcomer = _world.NewEntity();
            // The most recently freed id is handed out first, so the newcomer gets it at once. The
            // rest of the test depends on this, hence the assertion.
            ASSERT_EQ(newcomer.Id, doomed.Id);
            newcomer.GetOrEmplace<Cube>().Value = 1000;
            newcomer.GetOrEmplace<Moving>().Path = std::string(80, 'z');
        }
        // Reached at index 7, five visits after the entity ended. The pass still lists the old
        // handle, and only its generation sets it apart from the newcomer.
        if (e == doomed) {
            EXPECT_FALSE(e.IsAlive());
            EXPECT_NE(e, newcomer);
            // Safe to read, but no longer this entity's: a fresh value or the newcomer's.
            const std::string path = _free.Get<Moving>(i).Path;
            const int value = _free.Get<Cube>(i).Value;
            // The entity's own values, 40 times the letter h and 7, must be gone. The newcomer's
            // path is 80 letters long and its value 1000, so neither can be confused with a made
            // cube.
            EXPECT_TRUE(path.empty() || path == std::string(80, 'z'));
            EXPECT_TRUE(value == 0 || value == 1000);
        } else {
            EXPECT_TRUE(e.IsAlive());
            EXPECT_EQ(_free.Get<Cube>(i).Value, e.GetOrEmplace<Cube>().Value);
        }
        EXPECT_NE(e, newcomer) << "a pass does not visit entities that joined during it";
    }
    std::set<Ecs::Entity> expected(_made.begin(), _made.end());
    expected.erase(doomed);
    expected.insert(newcomer);
    EXPECT_EQ(Members(_free), expected);
    // Equal addresses show that each index leads to the component its entity holds now, including
    // the newcomer on the reused id.
    for (int i = 0; i < _free.GetCount(); ++i)
        EXPECT_EQ(&_free.Get<Cube>(i), &_free.GetEntity(i).GetOrEmplace<Cube>());
}

TEST_F(DeferredPass, NewEntitiesJoinAfterThePassInTheOrderTheyCame)
{
    Make(3);
    std::vector<Ecs::Entity> added;
    for (int i : _cubes.Pass()) {
        const Ecs::Entity e = _world.NewEntity();
        e.GetOrEmplace<Cube>().Value = 100 + i;
        added.push_back(e);
        // The new cube already has its component but is not yet a member, so the loop makes three
        // visits and does not chase its own additions.
        EXPECT_EQ(_cubes.GetCount(), 3);
    }
    ASSERT_EQ(_cubes.GetCount(), 6);
    for (int i = 0; i < 3; ++i) {
        // The joins follow the original three at indices 3, 4 and 5, with the values 100, 101 and
        // 102.
        EXPECT_EQ(_cubes.GetEntity(3 + i), added[static_cast<std::size_t>(i)]);
        EXPECT_EQ(_cubes.Get<Cube>(3 + i).Value, 100 + i);
    }
}

// The same changes made inside a pass and with no pass open must leave the same member
// order: deferral may delay them but not reorder them.
TEST(DeferredOrder, AppliedChangesMatchTheUndeferredOrder)
{
    // Covers a plain leave, a destroy, an id taken again without matching, a leave followed by a
    // rejoin, and a new member. Of 8 members 5 leave and 3 join, so 6 remain: ids 2, 3, 5, 7, the
    // new 8 with value 51, and 4 with value 44.
    auto script = [](Ecs::World& world, std::vector<Ecs::Entity>& entities) {
        entities[4].Erase<Cube>();
        entities[0].Destroy();
        const Ecs::Entity a = world.NewEntity(); // takes id 0 again
        a.GetOrEmplace<Cube>().Value = 50;
        entities[2].GetOrEmplace<Frozen>();
        entities[2].Erase<Frozen>();
        entities[6].GetOrEmplace<Frozen>();
        const Ecs::Entity b = world.NewEntity();
        b.GetOrEmplace<Moving>();
        b.GetOrEmplace<Cube>().Value = 51;
        entities[4].GetOrEmplace<Cube>().Value = 44;
        entities[1].Erase<Moving>();
    };
    auto build = [](Ecs::World& world, std::vector<Ecs::Entity>& entities) {
        // The filter is created before the entities so that it sees the same series of joins in
        // both worlds.
        world.GetFilter<FreeCubes>();
        for (int i = 0; i < 8; ++i) {
            const Ecs::Entity e = world.NewEntity();
            e.GetOrEmplace<Cube>().Value = i;
            e.GetOrEmplace<Moving>();
            entities.push_back(e);
        }
    };
    // Handles carry their world, so the two runs are compared by id and Cube value, taken in index
    // order.
    auto order = [](const FreeCubes& filter) {
        std::vector<std::pair<int, int>> members;
        for (int i = 0; i < filter.GetCount(); ++i)
            members.emplace_back(filter.GetEntity(i).Id, filter.Get<Cube>(i).Value);
        return members;
    };

    Ecs::World direct;
    std::vector<Ecs::Entity> directEntities;
    build(direct, directEntities);
    script(direct, directEntities);

    Ecs::World deferred;
    std::vector<Ecs::Entity> deferredEntities;
    build(deferred, deferredEntities);
    auto& filter = deferred.GetFilter<FreeCubes>();
    for (int i : filter.Pass()) {
        // The whole script runs in the first visit; the other seven visits only keep the pass
        // open.
        if (i == 0)
            script(deferred, deferredEntities);
    }
    EXPECT_EQ(order(filter), order(direct.GetFilter<FreeCubes>()));
}

TEST_F(DeferredPass, NestedPassesApplyOnlyWhenTheOutermostEnds)
{
    Make(4);
    for (int i : _cubes.Pass()) {
        if (i != 0)
            continue;
        // The cubes lose Cube but stay alive through Moving. All four leaves are still waiting
        // when the inner loop finishes.
        for (int j : _cubes.Pass())
            _cubes.GetEntity(j).Erase<Cube>();
        EXPECT_EQ(_cubes.GetCount(), 4) << "the inner end must not apply";
        EXPECT_TRUE(_cubes.IsInPass());
        // Made after the inner pass ended but inside the outer one, so its join has to wait as
        // well.
        const Ecs::Entity late = _world.NewEntity();
        late.GetOrEmplace<Cube>().Value = 9;
    }
    EXPECT_FALSE(_cubes.IsInPass());
    // Four members leave and the late one joins, all at the outer end.
    ASSERT_EQ(_cubes.GetCount(), 1);
    EXPECT_EQ(_cubes.Get<Cube>(0).Value, 9);
}

TEST_F(DeferredPass, BreakAndThrowStillEndThePass)
{
    Make(5);
    for (int i : _cubes.Pass()) {
        _cubes.GetEntity(i).Destroy();
        // A break skips the normal end of the loop, so the pass must be closed by its range object
        // going out of scope, and the one leave must still be applied.
        break;
    }
    EXPECT_FALSE(_cubes.IsInPass());
    EXPECT_EQ(_cubes.GetCount(), 4);

    // Stack unwinding has to close the pass in the same way. The entity destroyed before the throw
    // is then removed too, taking the count from 4 to 3.
    EXPECT_THROW(
        {
            for (int i : _cubes.Pass()) {
                _cubes.GetEntity(i).Destroy();
                throw std::runtime_error("system failed");
            }
        },
        std::runtime_error);
    EXPECT_FALSE(_cubes.IsInPass());
    EXPECT_EQ(_cubes.GetCount(), 3);
}

TEST_F(DeferredPass, ComponentRemovedAndAddedAgainIsReadFreshAfterThePass)
{
    Make(6);
    for (int i : _cubes.Pass()) {
        const Ecs::Entity e = _cubes.GetEntity(i);
        // Moving keeps the entity alive in between; without it the Erase would end the entity and
        // the GetOrEmplace after it would throw.
        e.Erase<Cube>();
        e.GetOrEmplace<Cube>().Value = 500 + i;
    }
    ASSERT_EQ(_cubes.GetCount(), 6);
    for (int i = 0; i < _cubes.GetCount(); ++i) {
        // The new Cube may sit in another place than the erased one, so the filter has to look it
        // up again rather than keep what it knew before the pass.
        EXPECT_EQ(&_cubes.Get<Cube>(i), &_cubes.GetEntity(i).GetOrEmplace<Cube>());
        EXPECT_GE(_cubes.Get<Cube>(i).Value, 500);
    }
}

// What a pass may keep: a reference from Get<Cube> stays on its entity's component while other
// entities gain the same type, inside the pass as outside.
TEST_F(DeferredPass, HeldReferenceSurvivesOthersGainingTheSameType)
{
    Make(3);
    for (int i : _free.Pass()) {
        Cube& held = _free.Get<Cube>(i);
        Moving& path = _free.Get<Moving>(i);
        // A copy, because comparing the reference with itself would prove nothing.
        const std::string before = path.Path;
        // Thousands of additions per visit make the storage of both types grow while the two
        // references are held.
        for (int k = 0; k < 3000; ++k) {
            const Ecs::Entity e = _world.NewEntity();
            e.GetOrEmplace<Cube>().Value = -k;
            e.GetOrEmplace<Moving>().Path = "new";
        }
        EXPECT_EQ(&held, &_free.GetEntity(i).GetOrEmplace<Cube>());
        EXPECT_EQ(held.Value, i);
        EXPECT_EQ(path.Path, before);
    }
    // Three visits add 3000 matching entities each, and all 9000 join only after the pass: 9003 in
    // total.
    EXPECT_EQ(_free.GetCount(), 3 + 3 * 3000);
}

// Random changes inside passes, checked against a plain model after every pass: the
// filter must end each pass holding exactly the entities that match, each reading its
// own components.
TEST(DeferredModel, RandomChangesInsidePassesEndInTheRightState)
{
    Ecs::World world;
    auto& filter = world.GetFilter<FreeCubes>();
    auto& cubes = world.GetFilter<Cubes>();
    std::vector<Ecs::Entity> pool;
    // The fixed seed makes a failing run repeat exactly.
    std::mt19937 random(12345);
    int nextValue = 0;
    // About half of the new entities get Moving and so match the filter. The pool keeps handles of
    // ended entities too, which lets later steps meet stale ones.
    auto spawn = [&] {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Cube>().Value = nextValue++;
        if (random() % 2)
            e.GetOrEmplace<Moving>().Path = std::to_string(e.GetOrEmplace<Cube>().Value);
        pool.push_back(e);
    };
    for (int i = 0; i < 40; ++i)
        spawn();

    for (int round = 0; round < 60; ++round) {
        for (int i : filter.Pass()) {
            const Ecs::Entity e = filter.GetEntity(i);
            // Only an entity that matches right now is compared, since the index of one that has
            // lost a component no longer reads that entity's own data.
            if (e.IsAlive() && e.Has<Cube>() && e.Has<Moving>() && !e.Has<Frozen>()) {
                ASSERT_EQ(filter.Get<Cube>(i).Value, e.GetOrEmplace<Cube>().Value);
                ASSERT_EQ(filter.Get<Moving>(i).Path, e.GetOrEmplace<Moving>().Path);
            }
            for (int k = 0; k < 2; ++k) {
                // Copied out of the pool because spawn may grow the vector and move its elements.
                const Ecs::Entity target = pool[random() % pool.size()];
                // GetOrEmplace throws on an ended entity, so stale handles are passed over.
                if (!target.IsAlive())
                    continue;
                switch (random() % 7) {
                case 0: target.Destroy(); break;
                // If this was the last component the entity ends here, so cases 1, 2 and 5 can end
                // entities just as case 0 does.
                case 1: target.Erase<Cube>(); break;
                case 2: target.Erase<Moving>(); break;
                case 3: target.GetOrEmplace<Moving>().Path = "m" + std::to_string(target.Id); break;
                case 4: target.GetOrEmplace<Frozen>(); break;
                case 5: target.Erase<Frozen>(); break;
                default: spawn(); break;
                }
            }
        }
        // An empty filter would make no visits and so no changes in the next round.
        if (filter.IsEmpty())
            spawn();
        std::set<Ecs::Entity> expectedFree;
        std::set<Ecs::Entity> expectedCubes;
        // The model asks each entity directly and needs no alive test, because Has is false for a
        // stale handle.
        for (const Ecs::Entity& e : pool) {
            if (e.Has<Cube>())
                expectedCubes.insert(e);
            if (e.Has<Cube>() && e.Has<Moving>() && !e.Has<Frozen>())
                expectedFree.insert(e);
        }
        std::set<Ecs::Entity> actualFree;
        for (int i = 0; i < filter.GetCount(); ++i) {
            actualFree.insert(filter.GetEntity(i));
            // Comparing addresses catches an index that leads to another entity's component even
            // when the values happen to agree.
            ASSERT_EQ(&filter.Get<Cube>(i), &filter.GetEntity(i).GetOrEmplace<Cube>()) << "round " << round;
            ASSERT_EQ(&filter.Get<Moving>(i), &filter.GetEntity(i).GetOrEmplace<Moving>()) << "round " << round;
        }
        std::set<Ecs::Entity> actualCubes;
        for (int i = 0; i < cubes.GetCount(); ++i)
            actualCubes.insert(cubes.GetEntity(i));
        ASSERT_EQ(actualFree, expectedFree) << "round " << round;
        ASSERT_EQ(actualCubes, expectedCubes) << "round " << round;
    }
}

} // namespace
