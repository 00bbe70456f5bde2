/*
 * Tests the entity handle: when it counts as alive, and how id, generation and world together tell
 * one entity from another. Ids are handed out again after an entity ends, so most tests end one
 * entity, let a newer one take its id, and check that the old handle neither matches nor affects
 * it. Handles that are empty, stale or from another world must be ignored by Erase and Destroy and
 * refused with an exception by GetOrEmplace.
 */
#include "ecs/World.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace {

struct Marker {
    int Value;
};
// A second type, so that an entity can lose one component and live on through the other.
struct Other {
    int Value;
};

TEST(EntityHandle, NullHandleIsNeverAliveNorEqualToARealEntity)
{
    Ecs::World world;
    const Ecs::Entity null;
    EXPECT_FALSE(null.IsAlive());
    EXPECT_FALSE(null.Has<Marker>());
    EXPECT_THROW(null.GetOrEmplace<Marker>(), std::logic_error);
    // Neither call may throw or do anything, as the handle belongs to no world.
    null.Erase<Marker>();
    null.Destroy();

    const Ecs::Entity first = world.NewEntity(); // id 0, the null handle's id
    first.GetOrEmplace<Marker>();
    EXPECT_EQ(first.Id, 0);
    EXPECT_GE(first.Gen, 1);
    EXPECT_NE(first, null);
    // Id 0 is in use and the world is the right one, so only the generation 0 gives this handle
    // away.
    EXPECT_FALSE(world.IsAlive(Ecs::Entity{0, 0, &world}));
}

TEST(EntityHandle, IsAliveOnlyFromFirstComponentToLast)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    // NewEntity hands out an id, but the entity is not alive before it has a component.
    EXPECT_FALSE(e.IsAlive());
    e.GetOrEmplace<Marker>();
    EXPECT_TRUE(e.IsAlive());
    e.GetOrEmplace<Other>();
    e.Erase<Marker>();
    EXPECT_TRUE(e.IsAlive());
    e.Erase<Other>();
    EXPECT_FALSE(e.IsAlive());
}

TEST(EntityHandle, FreedIdsComeBackMostRecentFirstUnderANewGeneration)
{
    Ecs::World world;
    Ecs::Entity made[4];
    for (Ecs::Entity& e : made) {
        e = world.NewEntity();
        e.GetOrEmplace<Marker>();
    }
    // The ids are freed in the order 1, 3, 0, so they come back as 0, 3, 1. The fourth request
    // finds none left and gets the unused id 4 at generation 1.
    made[1].Destroy();
    made[3].Erase<Marker>(); // last component: ends the entity too
    made[0].Destroy();

    const Ecs::Entity a = world.NewEntity();
    const Ecs::Entity b = world.NewEntity();
    const Ecs::Entity c = world.NewEntity();
    const Ecs::Entity d = world.NewEntity();
    EXPECT_EQ(a.Id, made[0].Id);
    EXPECT_EQ(b.Id, made[3].Id);
    EXPECT_EQ(c.Id, made[1].Id);
    EXPECT_EQ(d.Id, 4);
    EXPECT_NE(a.Gen, made[0].Gen);
    EXPECT_NE(b.Gen, made[3].Gen);
    EXPECT_NE(c.Gen, made[1].Gen);
    EXPECT_EQ(d.Gen, 1);

    // Another round on the same id keeps moving the generation on.
    a.GetOrEmplace<Marker>();
    a.Destroy();
    const Ecs::Entity again = world.NewEntity();
    EXPECT_EQ(again.Id, a.Id);
    EXPECT_NE(again.Gen, a.Gen);
    // Also compared with the first holder of the id, which rules out a generation that merely
    // swaps between two values.
    EXPECT_NE(again.Gen, made[0].Gen);
}

// The fixture is an entity that ended and a newer one that took its id: every operation
// through the old handle must leave the newcomer alone.
class StaleHandle : public ::testing::Test {
protected:
    void SetUp() override
    {
        _old = _world.NewEntity();
        _old.GetOrEmplace<Marker>().Value = 1;
        _old.Destroy();
        _new = _world.NewEntity();
        _new.GetOrEmplace<Marker>().Value = 2;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // shared id.
        ASSERT_EQ(_old.Id, _new.Id);
    }

    Ecs::World _world;
    Ecs::Entity _old;
    Ecs::Entity _new;
};

TEST_F(StaleHandle, IsNotAliveAndNotEqualToTheNewcomer)
{
    EXPECT_FALSE(_old.IsAlive());
    EXPECT_TRUE(_new.IsAlive());
    EXPECT_NE(_old, _new);
    EXPECT_FALSE(_old.Has<Marker>());
    EXPECT_EQ(_world.TryGet<Marker>(_old), nullptr);
}

TEST_F(StaleHandle, CannotTouchTheNewcomer)
{
    // Erase and both ways of calling Destroy do nothing on a stale handle, whereas adding a
    // component throws.
    _old.Erase<Marker>();
    _old.Destroy();
    _world.Destroy(_old);
    EXPECT_THROW(_old.GetOrEmplace<Other>(), std::logic_error);
    EXPECT_TRUE(_new.IsAlive());
    EXPECT_EQ(_new.GetOrEmplace<Marker>().Value, 2);
    EXPECT_FALSE(_new.Has<Other>());
}

TEST(EntityHandle, HandleOfAnotherWorldIsRejected)
{
    Ecs::World first;
    Ecs::World second;
    const Ecs::Entity inFirst = first.NewEntity();
    inFirst.GetOrEmplace<Marker>();
    const Ecs::Entity inSecond = second.NewEntity();
    inSecond.GetOrEmplace<Marker>();
    // Each is the first entity of its world and has the same id, so only the world kept in the
    // handle can tell them apart.
    ASSERT_EQ(inFirst.Id, inSecond.Id);

    EXPECT_FALSE(second.Has<Marker>(inFirst));
    EXPECT_FALSE(second.IsAlive(inFirst));
    EXPECT_THROW(second.GetOrEmplace<Other>(inFirst), std::logic_error);
    // Ignored without an exception, and the entity of the second world with that id must survive
    // it.
    second.Destroy(inFirst);
    EXPECT_TRUE(inSecond.IsAlive());
}

TEST(EntityHandle, OldAndNewGenerationsAreDistinctKeys)
{
    Ecs::World world;
    const Ecs::Entity old = world.NewEntity();
    old.GetOrEmplace<Marker>();
    old.Destroy();
    const Ecs::Entity renewed = world.NewEntity();
    renewed.GetOrEmplace<Marker>();
    const Ecs::Entity other = world.NewEntity();
    other.GetOrEmplace<Marker>();

    std::unordered_map<Ecs::Entity, int> hashed{{old, 1}, {renewed, 2}, {other, 3}};
    std::map<Ecs::Entity, int> ordered{{old, 1}, {renewed, 2}, {other, 3}};
    // The first two keys share an id. If equality or ordering looked at the id alone, one would
    // swallow the other and the size would be 2.
    EXPECT_EQ(hashed.size(), 3u);
    EXPECT_EQ(ordered.size(), 3u);
    EXPECT_EQ(hashed.at(renewed), 2);
    EXPECT_EQ(ordered.at(old), 1);
    // A copy found through its value, as the game does when a handle comes back from a map.
    const Ecs::Entity copy = renewed;
    EXPECT_EQ(hashed.at(copy), 2);
    // Equal keys must hash alike, or the unordered map could not find a copy.
    EXPECT_EQ(std::hash<Ecs::Entity>{}(copy), std::hash<Ecs::Entity>{}(renewed));
}

} // namespace
