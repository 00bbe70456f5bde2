/*
 * Tests how components are added, read, erased and destroyed through entity handles and through
 * the world. Small component types each expose one kind of mistake: stale bytes, leaked or doubled
 * instances, lost alignment, or references that were not let go. Many tests end an entity and then
 * check what the next one sees, because ids and storage are used again. The later tests go past 64
 * component types and restart a world after destroying it.
 */
#include "ecs/Filter.h"
#include "ecs/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// No member has a default value, so the fields are zero only if the storage value-initialises the
// component. The mix of int, float, pointer and array lets IsZero notice a partial reset.
struct Stats {
    int Count;
    float Speed;
    const void* Link;
    int Cells[4];
};
struct Tag {};
struct Name {
    std::string Text;
};
struct Link {
    std::weak_ptr<int> Target;
};
struct Owner {
    std::shared_ptr<int> Held;
};
// Its alignment is stricter than plain new usually gives, so the component storage has to honour
// alignas itself.
struct alignas(64) Wide {
    float Lanes[16];
};

// Counts live instances, so a missing or doubled construction or destruction shows.
struct Tracked {
    // Shared by all tests in the program, so a test compares it with the number it read at its
    // start rather than with zero.
    static inline int Live = 0;
    Tracked() { ++Live; }
    // Value is not copied and falls back to 0, so a component that was relocated by copying would
    // also fail a later check of its value.
    Tracked(const Tracked&) { ++Live; }
    // Assignment neither makes nor ends an instance, so Live stays as it is.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --Live; }
    int Value = 0;
};

bool IsZero(const Stats& s)
{
    return s.Count == 0 && s.Speed == 0.0f && s.Link == nullptr && s.Cells[0] == 0 && s.Cells[1] == 0
        && s.Cells[2] == 0 && s.Cells[3] == 0;
}

TEST(GetOrEmplace, AddsAValueInitialisedComponentOnce)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    EXPECT_FALSE(e.Has<Stats>());
    Stats& first = e.GetOrEmplace<Stats>();
    EXPECT_TRUE(IsZero(first));
    EXPECT_TRUE(e.Has<Stats>());
    first.Count = 7;
    Stats& second = world.GetOrEmplace<Stats>(e);
    // The same address, and the 7 still in place, show that the second call found the component
    // instead of making or resetting one.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.Count, 7);
}

TEST(GetOrEmplace, ReusedStorageStartsFromZeroAgain)
{
    Ecs::World world;
    std::vector<Ecs::Entity> used;
    for (int i = 0; i < 3; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Tag>(); // keeps the entity alive once Stats goes
        Stats& stats = e.GetOrEmplace<Stats>();
        stats.Count = 5;
        stats.Speed = 2.5f;
        // Any non-null address will do; it only has to dirty the pointer field.
        stats.Link = &stats;
        stats.Cells[3] = 9;
        used.push_back(e);
    }
    // All three are erased before any is added again, so the additions below can land on storage
    // still holding old values.
    for (const Ecs::Entity& e : used)
        e.Erase<Stats>();
    for (const Ecs::Entity& e : used)
        EXPECT_TRUE(IsZero(e.GetOrEmplace<Stats>()));
    // A fourth Stats is one more than ever lived at once, so it cannot rest on a place given up
    // earlier and checks first-time storage as well.
    const Ecs::Entity fresh = world.NewEntity();
    EXPECT_TRUE(IsZero(fresh.GetOrEmplace<Stats>()));
}

TEST(GetOrEmplace, EmptyTagsAndOverAlignedTypesAreComponentsToo)
{
    Ecs::World world;
    std::vector<Ecs::Entity> entities;
    for (int i = 0; i < 100; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Tag>();
        Wide& wide = e.GetOrEmplace<Wide>();
        // Tested on each of 100 instances, because a first element can be aligned while those
        // after it are not.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&wide) % 64, 0u);
        EXPECT_EQ(wide.Lanes[15], 0.0f);
        entities.push_back(e);
    }
    for (const Ecs::Entity& e : entities) {
        EXPECT_TRUE(e.Has<Tag>());
        // With Wide gone the empty Tag is the only component left, and it must still count as one
        // that keeps the entity alive.
        e.Erase<Wide>();
        EXPECT_TRUE(e.IsAlive());
        e.Erase<Tag>();
        EXPECT_FALSE(e.IsAlive());
    }
}

// Only Emplace and GetOrEmplace add: a Get or TryGet of a missing component must leave the
// entity as it was (a Get that added would revive a dead cube or make a tag appear).
TEST(Verbs, OnlyEmplaceAndGetOrEmplaceAdd)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    // The entity has an id but no component yet. Its handle already accepts reads and additions,
    // though IsAlive is false until the first component arrives.
    EXPECT_EQ(e.TryGet<Stats>(), nullptr);
    EXPECT_THROW(e.Get<Stats>(), std::logic_error);
    EXPECT_THROW(world.Get<Stats>(e), std::logic_error);
    EXPECT_FALSE(e.Has<Stats>());
    // An entity is alive from its first component on, so this also shows that neither failed Get
    // left anything behind.
    EXPECT_FALSE(e.IsAlive());

    Stats& made = e.Emplace<Stats>();
    EXPECT_TRUE(IsZero(made));
    made.Count = 3;
    EXPECT_EQ(&e.Get<Stats>(), &made);
    EXPECT_EQ(e.TryGet<Stats>(), &made);
    EXPECT_EQ(&e.GetOrEmplace<Stats>(), &made);
    // A second Emplace is a fault of the caller, not a silent reset of what the entity holds.
    EXPECT_THROW(e.Emplace<Stats>(), std::logic_error);
    EXPECT_EQ(e.Get<Stats>().Count, 3);

    // Stats was the only component, so this ends the entity, and the two checks after it go
    // through a handle that is now stale.
    e.Erase<Stats>();
    EXPECT_EQ(e.TryGet<Stats>(), nullptr);
    EXPECT_THROW(e.Get<Stats>(), std::logic_error);
}

TEST(Verbs, EveryVerbRefusesOrIgnoresAStaleOrEmptyHandle)
{
    Ecs::World world;
    const Ecs::Entity gone = world.NewEntity();
    gone.Emplace<Tag>();
    gone.Destroy();
    const Ecs::Entity none;
    // The stale handle and the empty one must behave alike: adding and Get throw, TryGet and Has
    // report nothing, and Erase is silently ignored.
    for (const Ecs::Entity& handle : {gone, none}) {
        EXPECT_THROW(handle.Emplace<Stats>(), std::logic_error);
        EXPECT_THROW(handle.GetOrEmplace<Stats>(), std::logic_error);
        EXPECT_THROW(handle.Get<Tag>(), std::logic_error);
        EXPECT_EQ(handle.TryGet<Tag>(), nullptr);
        EXPECT_FALSE(handle.Has<Tag>());
        handle.Erase<Tag>();
        EXPECT_FALSE(handle.IsAlive());
    }
}

TEST(Components, RemovalAndDestructionLetGoOfWhatTheyHeld)
{
    Ecs::World world;
    const auto shared = std::make_shared<int>(1);
    std::weak_ptr<int> watch;
    const Ecs::Entity removed = world.NewEntity();
    const Ecs::Entity destroyed = world.NewEntity();
    {
        auto target = std::make_shared<int>(2);
        watch = target;
        // Moving the pointer in leaves the component as sole owner, so watch expires exactly when
        // the component is destroyed.
        removed.GetOrEmplace<Owner>().Held = std::move(target);
        removed.GetOrEmplace<Name>().Text = std::string(200, 'r'); // past any small-string buffer
        removed.GetOrEmplace<Link>().Target = shared;
        destroyed.GetOrEmplace<Owner>().Held = shared;
        destroyed.GetOrEmplace<Name>().Text = std::string(200, 'd');
    }
    // One count is the local variable and one is the Owner of destroyed. The weak pointer in Link
    // adds none.
    EXPECT_EQ(shared.use_count(), 2);
    EXPECT_FALSE(watch.expired());
    EXPECT_FALSE(removed.GetOrEmplace<Link>().Target.expired());

    removed.Erase<Owner>();
    EXPECT_TRUE(watch.expired());
    // Name and Link remain, so the entity lives on, and erasing Owner must not disturb its
    // neighbours.
    EXPECT_EQ(removed.GetOrEmplace<Name>().Text.size(), 200u);

    destroyed.Destroy();
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(Components, EveryInstanceIsDestroyedExactlyOnce)
{
    const int before = Tracked::Live;
    {
        Ecs::World world;
        std::vector<Ecs::Entity> entities;
        for (int i = 0; i < 1000; ++i) {
            const Ecs::Entity e = world.NewEntity();
            e.GetOrEmplace<Tracked>().Value = i;
            entities.push_back(e);
        }
        for (int i = 0; i < 1000; i += 3)
            entities[static_cast<std::size_t>(i)].Destroy();
        for (int i = 1; i < 1000; i += 3)
            entities[static_cast<std::size_t>(i)].Erase<Tracked>();
        // The loops above ended 334 and 333 entities, so these 500 can all move into freed places.
        // Their value of -1 would show if one were laid over a survivor.
        for (int i = 0; i < 500; ++i)
            world.NewEntity().GetOrEmplace<Tracked>().Value = -1;
        // The 333 entities whose index leaves 2 when divided by 3 were not touched and must still
        // hold their own index.
        for (int i = 2; i < 1000; i += 3)
            ASSERT_EQ(entities[static_cast<std::size_t>(i)].GetOrEmplace<Tracked>().Value, i);
    }
    EXPECT_EQ(Tracked::Live, before);
}

TEST(Components, RemovingAnAbsentTypeChangesNothing)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    e.GetOrEmplace<Stats>().Count = 3;
    e.Erase<Name>(); // a type the world has never seen
    e.GetOrEmplace<Tag>();
    e.Erase<Tag>();
    e.Erase<Tag>(); // twice: the second must not count as a removal
    // Stats is the one component left. Had the second Erase been counted as well, the entity would
    // have ended here.
    EXPECT_TRUE(e.IsAlive());
    EXPECT_EQ(e.GetOrEmplace<Stats>().Count, 3);
}

TEST(Components, RemovingTheLastComponentEndsTheEntityAndFreesItsId)
{
    Ecs::World world;
    const Ecs::Entity shot = world.NewEntity();
    shot.GetOrEmplace<Name>().Text = "one-shot";
    shot.Erase<Name>();
    EXPECT_FALSE(shot.IsAlive());
    // Adding through the old handle must throw, not bring the ended entity back.
    EXPECT_THROW(shot.GetOrEmplace<Name>(), std::logic_error);
    const Ecs::Entity next = world.NewEntity();
    EXPECT_EQ(next.Id, shot.Id);
    // Both the id and the storage may be second-hand, yet the text of the earlier entity must not
    // show through.
    EXPECT_TRUE(next.GetOrEmplace<Name>().Text.empty());
}

TEST(Components, DestroyRemovesEveryComponent)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    e.GetOrEmplace<Stats>().Count = 1;
    e.GetOrEmplace<Name>().Text = "x";
    e.GetOrEmplace<Tag>();
    world.Destroy(e);
    EXPECT_FALSE(e.IsAlive());
    const Ecs::Entity next = world.NewEntity();
    // The checks below mean something only if the id was really taken over, hence an assertion
    // that stops the test.
    ASSERT_EQ(next.Id, e.Id);
    EXPECT_FALSE(next.Has<Stats>());
    EXPECT_FALSE(next.Has<Name>());
    EXPECT_FALSE(next.Has<Tag>());
}

TEST(Components, DestroyingAnEntityThatNeverGotAComponentFreesItsId)
{
    Ecs::World world;
    const Ecs::Entity empty = world.NewEntity();
    // This entity was never alive, so Destroy cannot go by IsAlive alone; it still has to give the
    // id back under a new generation.
    empty.Destroy();
    const Ecs::Entity next = world.NewEntity();
    EXPECT_EQ(next.Id, empty.Id);
    EXPECT_NE(next.Gen, empty.Gen);
}

TEST(Components, ReferenceStaysValidWhileOthersGainAndLoseTheSameType)
{
    Ecs::World world;
    const Ecs::Entity keeper = world.NewEntity();
    Stats& kept = keeper.GetOrEmplace<Stats>();
    kept.Count = 42;
    std::vector<Ecs::Entity> others;
    for (int i = 0; i < 20000; ++i) { // many storage chunks' worth
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Stats>().Count = i;
        others.push_back(e);
        // The halved index has been pushed already and strictly grows over the multiples of 3, so
        // no entity is destroyed twice: i = 3 ends number 1, i = 6 ends number 3. In all 6667 end
        // while the rest of the type keeps growing.
        if (i % 3 == 0)
            others[static_cast<std::size_t>(i / 2)].Destroy();
    }
    EXPECT_EQ(&keeper.GetOrEmplace<Stats>(), &kept);
    EXPECT_EQ(kept.Count, 42);
    // Each survivor must still read the number it was given, so no two entities ended up sharing a
    // place.
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (others[i].IsAlive()) {
            ASSERT_EQ(others[i].GetOrEmplace<Stats>().Count, static_cast<int>(i));
        }
    }
}

// A world with more component types than one 64-bit mask word holds; the types are
// numbered in the order the world first meets them, so Numbered<N> gets bit N here.
template <int N> struct Numbered {
    // Set to N by AddAll, so HasAll can tell when one type is read from the storage of another.
    int Value;
};

// The comma fold runs from left to right, so the types are met in rising N. Emplace throws on a
// type already present, so the entity must hold none of them.
template <int... N> void AddAll(const Ecs::Entity& e, std::integer_sequence<int, N...>)
{
    ((e.Emplace<Numbered<N>>().Value = N), ...);
}
template <int... N> bool HasAll(const Ecs::Entity& e, std::integer_sequence<int, N...>)
{
    // Has comes first because Get throws on a missing component; the fold stops at the first type
    // that fails.
    return (... && (e.Has<Numbered<N>>() && e.Get<Numbered<N>>().Value == N));
}
template <int... N> bool HasAny(const Ecs::Entity& e, std::integer_sequence<int, N...>)
{
    return (... || e.Has<Numbered<N>>());
}

TEST(Components, MoreTypesThanOneMaskWordHolds)
{
    Ecs::World world;
    // Built while masks are one word wide; must keep working once they widen.
    using Early = Ecs::Filter<Ecs::Inc<Numbered<0>>, Ecs::Exc<Numbered<1>>>;
    auto& early = world.GetFilter<Early>();
    const Ecs::Entity full = world.NewEntity();
    // Bits 0 to 129 need three 64-bit words. On the way the entity matches the early filter after
    // Numbered<0> and must leave it again at Numbered<1>.
    AddAll(full, std::make_integer_sequence<int, 130>());
    EXPECT_TRUE(HasAll(full, std::make_integer_sequence<int, 130>()));
    const Ecs::Entity plain = world.NewEntity();
    plain.Emplace<Numbered<0>>();

    using HighExcluded = Ecs::Filter<Ecs::Inc<Numbered<0>>, Ecs::Exc<Numbered<100>>>;
    using HighIncluded = Ecs::Filter<Ecs::Inc<Numbered<129>, Numbered<64>>>;
    auto& highExcluded = world.GetFilter<HighExcluded>();
    // Bit 129 lies in the third word and bit 64 is the first of the second. They are listed out of
    // order, so Get has to go by type and not by number.
    auto& highIncluded = world.GetFilter<HighIncluded>();
    ASSERT_EQ(highIncluded.GetCount(), 1);
    EXPECT_EQ(highIncluded.GetEntity(0), full);
    EXPECT_EQ(highIncluded.Get<Numbered<129>>(0).Value, 129);
    EXPECT_EQ(highIncluded.Get<Numbered<64>>(0).Value, 64);
    ASSERT_EQ(highExcluded.GetCount(), 1);
    EXPECT_EQ(highExcluded.GetEntity(0), plain);
    // The entity with all the types is kept out by Numbered<1>, even though this filter was made
    // while the masks were narrow.
    ASSERT_EQ(early.GetCount(), 1);
    EXPECT_EQ(early.GetEntity(0), plain);

    plain.Emplace<Numbered<100>>();
    // Bit 100 is in the second word, so membership has to follow changes beyond the first one, for
    // excluded types here and for included types below.
    EXPECT_TRUE(highExcluded.IsEmpty());
    plain.Erase<Numbered<100>>();
    EXPECT_EQ(highExcluded.GetCount(), 1);
    full.Erase<Numbered<64>>();
    EXPECT_TRUE(highIncluded.IsEmpty());
    full.Emplace<Numbered<64>>();
    EXPECT_EQ(highIncluded.GetCount(), 1);

    full.Destroy();
    EXPECT_TRUE(highIncluded.IsEmpty());
    const Ecs::Entity reused = world.NewEntity();
    ASSERT_EQ(reused.Id, full.Id);
    // No bit may be left over in any of the three words when the id is used again.
    EXPECT_FALSE(HasAny(reused, std::make_integer_sequence<int, 130>()));
    reused.Emplace<Numbered<0>>();
    // The members are now the plain entity and the reused one, in both filters.
    EXPECT_EQ(highExcluded.GetCount(), 2);
    EXPECT_EQ(early.GetCount(), 2);

    // Starting over drops the wide masks; the next entities must fit the narrow ones.
    world.Destroy();
    std::vector<Ecs::Entity> again;
    for (int i = 0; i < 4; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.Emplace<Numbered<7>>().Value = i;
        again.push_back(e);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(again[static_cast<std::size_t>(i)].Get<Numbered<7>>().Value, i);
        EXPECT_FALSE(again[static_cast<std::size_t>(i)].Has<Numbered<0>>());
    }
    // This filter is first asked for when the four entities already exist, so it has to gather
    // them at that point.
    EXPECT_EQ(world.GetFilter<Ecs::Filter<Ecs::Inc<Numbered<7>>>>().GetCount(), 4);
}

TEST(WorldDestroy, EndsEveryEntityAndFilterAndCanStartAgain)
{
    const int before = Tracked::Live;
    Ecs::World world;
    using Both = Ecs::Filter<Ecs::Inc<Tracked, Name>>;
    std::vector<Ecs::Entity> entities;
    for (int i = 0; i < 10; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<Tracked>();
        e.GetOrEmplace<Name>().Text = std::string(100, 'n');
        entities.push_back(e);
    }
    // Built after the entities, the filter must start out with all ten.
    EXPECT_EQ(world.GetFilter<Both>().GetCount(), 10);

    world.Destroy();
    EXPECT_EQ(Tracked::Live, before);
    for (const Ecs::Entity& e : entities)
        EXPECT_FALSE(e.IsAlive());

    const Ecs::Entity again = world.NewEntity();
    again.GetOrEmplace<Tracked>();
    again.GetOrEmplace<Name>();
    // The filter is asked for again after the world's Destroy instead of keeping a reference from
    // before it.
    EXPECT_EQ(world.GetFilter<Both>().GetCount(), 1);
    // Even where an id is handed out again, a handle from before the restart must not equal the
    // new one.
    for (const Ecs::Entity& e : entities)
        EXPECT_NE(e, again);
}

} // namespace
