#include "ecs/Filter.h"
#include "ecs/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct A {
    int Value;
};
struct B {
    int Value;
};
struct C {
    std::string Text;
};
struct D {
    int Value;
};
struct X {};
struct Y {};

template <class F> std::set<Ecs::Entity> Members(const F& filter)
{
    std::set<Ecs::Entity> members;
    for (int i = 0; i < filter.GetCount(); ++i)
        members.insert(filter.GetEntity(i));
    return members;
}

// What a component set is, as bits, so one table row can say which filters should hold it.
enum Has : unsigned { HasA = 1, HasB = 2, HasC = 4, HasD = 8, HasX = 16, HasY = 32 };

void Give(const Ecs::Entity& e, unsigned set)
{
    if (set & HasA) e.GetOrEmplace<A>();
    if (set & HasB) e.GetOrEmplace<B>();
    if (set & HasC) e.GetOrEmplace<C>();
    if (set & HasD) e.GetOrEmplace<D>();
    if (set & HasX) e.GetOrEmplace<X>();
    if (set & HasY) e.GetOrEmplace<Y>();
}

using OnlyA = Ecs::Filter<Ecs::Inc<A>>;
using AB = Ecs::Filter<Ecs::Inc<A, B>>;
using ANotX = Ecs::Filter<Ecs::Inc<A>, Ecs::Exc<X>>;
using AllFour = Ecs::Filter<Ecs::Inc<A, B, C, D>>;
using ANeitherXY = Ecs::Filter<Ecs::Inc<A>, Ecs::Exc<X, Y>>;
using BDNotY = Ecs::Filter<Ecs::Inc<B, D>, Ecs::Exc<Y>>;

// A filter with an independent statement of what belongs in it. Get returns the common base, so
// filters of different types share one table; Wants decides from the mask alone.
struct FilterRule {
    const char* Name;
    std::function<const Ecs::FilterBase&(Ecs::World&)> Get;
    std::function<bool(unsigned)> Wants;
};

const std::vector<FilterRule>& Rules()
{
    // Built on the first call and kept, so the returned reference stays valid. For "B,D not Y",
    // mask 10 (2 + 8) is wanted and 42 (with Y, 32) is not.
    static const std::vector<FilterRule> rules = {
        {"A", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<OnlyA>(); },
         [](unsigned s) { return (s & HasA) != 0; }},
        {"A,B", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<AB>(); },
         [](unsigned s) { return (s & (HasA | HasB)) == (HasA | HasB); }},
        {"A not X", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<ANotX>(); },
         [](unsigned s) { return (s & HasA) && !(s & HasX); }},
        {"A,B,C,D", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<AllFour>(); },
         [](unsigned s) { return (s & (HasA | HasB | HasC | HasD)) == (HasA | HasB | HasC | HasD); }},
        {"A not X,Y", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<ANeitherXY>(); },
         [](unsigned s) { return (s & HasA) && !(s & (HasX | HasY)); }},
        {"B,D not Y", [](Ecs::World& w) -> const Ecs::FilterBase& { return w.GetFilter<BDNotY>(); },
         [](unsigned s) { return (s & HasB) && (s & HasD) && !(s & HasY); }},
    };
    return rules;
}

// Near misses sit beside matches: 15 (A, B, C, D) belongs to both "A,B,C,D" and "A not X", while
// 31 adds X and drops out of the second but not the first.
const unsigned Sets[] = {HasA, HasB, HasX, HasA | HasB, HasA | HasX, HasA | HasY, HasA | HasB | HasC | HasD,
                         HasA | HasB | HasC | HasD | HasX, HasB | HasD, HasB | HasD | HasY, HasA | HasX | HasY,
                         HasC};

// Works out the expected members afresh and compares whole sets, so a missing entity and one too
// many both fail. Asking for a filter the world does not have yet also creates it here.
void ExpectMembership(Ecs::World& world, const std::map<Ecs::Entity, unsigned>& sets)
{
    for (const FilterRule& rule : Rules()) {
        std::set<Ecs::Entity> expected;
        for (const auto& [entity, set] : sets) {
            if (rule.Wants(set))
                expected.insert(entity);
        }
        EXPECT_EQ(Members(rule.Get(world)), expected) << "filter " << rule.Name;
    }
}

TEST(FilterMembership, HoldsExactlyTheMatchingEntitiesWhetherBuiltBeforeOrAfter)
{
    // With true, existing filters have to pick up entities as components arrive. With false, the
    // first request comes from ExpectMembership, so a new filter has to find the entities that are
    // already there.
    for (const bool filtersFirst : {true, false}) {
        SCOPED_TRACE(filtersFirst ? "filters built first" : "filters built last");
        Ecs::World world;
        if (filtersFirst) {
            for (const FilterRule& rule : Rules())
                rule.Get(world);
        }
        std::map<Ecs::Entity, unsigned> sets;
        for (const unsigned set : Sets) {
            const Ecs::Entity e = world.NewEntity();
            Give(e, set);
            sets[e] = set;
        }
        world.NewEntity(); // never gets a component: in no filter
        ExpectMembership(world, sets);
    }
}

TEST(FilterMembership, FollowsEveryAdditionAndRemoval)
{
    Ecs::World world;
    for (const FilterRule& rule : Rules())
        rule.Get(world);
    std::map<Ecs::Entity, unsigned> sets;
    std::vector<Ecs::Entity> entities;
    for (const unsigned set : Sets) {
        const Ecs::Entity e = world.NewEntity();
        Give(e, set);
        sets[e] = set;
        entities.push_back(e);
    }

    // Each step flips one component on one entity; the filters must agree after each.
    const std::function<void(const Ecs::Entity&, bool)> flips[] = {
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<A>()) : e.Erase<A>(); },
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<B>()) : e.Erase<B>(); },
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<C>()) : e.Erase<C>(); },
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<D>()) : e.Erase<D>(); },
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<X>()) : e.Erase<X>(); },
        [](const Ecs::Entity& e, bool add) { add ? void(e.GetOrEmplace<Y>()) : e.Erase<Y>(); },
    };
    std::mt19937 random(7);
    for (int step = 0; step < 400; ++step) {
        const Ecs::Entity e = entities[random() % entities.size()];
        const unsigned bit = static_cast<unsigned>(random() % 6);
        unsigned& set = sets[e];
        const bool add = (set & (1u << bit)) == 0;
        flips[bit](e, add);
        set ^= 1u << bit;
        if (set == 0) { // it ended; a new one takes its place in the table
            sets.erase(e);
            const Ecs::Entity replacement = world.NewEntity();
            Give(replacement, HasA | HasX);
            sets[replacement] = HasA | HasX;
            for (Ecs::Entity& slot : entities) {
                if (slot == e)
                    slot = replacement;
            }
        }
        ExpectMembership(world, sets);
        if (HasFailure())
            FAIL() << "at step " << step;
    }
}

TEST(FilterMembership, DestroyedEntityLeavesEveryFilter)
{
    Ecs::World world;
    const Ecs::Entity e = world.NewEntity();
    Give(e, HasA | HasB | HasC | HasD);
    const Ecs::Entity keep = world.NewEntity();
    Give(keep, HasA | HasB | HasC | HasD);
    ASSERT_EQ(world.GetFilter<AllFour>().GetCount(), 2);
    e.Destroy();
    // AllFour existed before the destruction and has to drop the entity; the other filters are
    // first asked for here and must not pick it up.
    ExpectMembership(world, {{keep, HasA | HasB | HasC | HasD}});
}

TEST(FilterInstance, OnePerTypePerWorld)
{
    Ecs::World world;
    Ecs::World other;
    auto& first = world.GetFilter<AB>();
    EXPECT_EQ(&first, &world.GetFilter<AB>());
    // Inc<B, A> is another type than Inc<A, B>, so it has its own instance although both match the
    // same entities. Pointers to unrelated types do not compare directly, hence the casts.
    EXPECT_NE(static_cast<const void*>(&first), static_cast<const void*>(&world.GetFilter<Ecs::Filter<Ecs::Inc<B, A>>>()));
    EXPECT_NE(&first, &other.GetFilter<AB>());
    using SpelledOut = Ecs::Filter<Ecs::Inc<A>, Ecs::Exc<>>;
    EXPECT_EQ(&world.GetFilter<SpelledOut>(), &world.GetFilter<OnlyA>());
}

// Reading a type the filter does not include must not compile, or a pass could read
// another component's slot as it.
template <class F, class T> constexpr bool CanGet = requires(F& f) { f.template Get<T>(0); };
static_assert(CanGet<AB, A> && CanGet<AB, B>);
static_assert(!CanGet<AB, C> && !CanGet<ANotX, X>);

TEST(FilterAccess, GetByTypeReturnsThatComponentWhateverTheIncludedOrder)
{
    Ecs::World world;
    auto& filter = world.GetFilter<Ecs::Filter<Ecs::Inc<D, C, B, A>>>();
    auto& swapped = world.GetFilter<Ecs::Filter<Ecs::Inc<B, A>>>();
    for (int i = 0; i < 50; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<A>().Value = i;
        e.GetOrEmplace<B>().Value = 100 + i;
        e.GetOrEmplace<C>().Text = std::to_string(200 + i);
        e.GetOrEmplace<D>().Value = 300 + i;
    }
    ASSERT_EQ(filter.GetCount(), 50);
    for (int i : filter.Pass()) {
        const Ecs::Entity e = filter.GetEntity(i);
        EXPECT_EQ(&filter.Get<D>(i), &e.GetOrEmplace<D>());
        EXPECT_EQ(&filter.Get<C>(i), &e.GetOrEmplace<C>());
        EXPECT_EQ(&filter.Get<B>(i), &e.GetOrEmplace<B>());
        EXPECT_EQ(&filter.Get<A>(i), &e.GetOrEmplace<A>());
        EXPECT_EQ(filter.Get<C>(i).Text, std::to_string(200 + e.GetOrEmplace<A>().Value));
    }
    for (int i : swapped.Pass()) {
        EXPECT_EQ(swapped.Get<B>(i).Value, swapped.Get<A>(i).Value + 100);
    }
}

TEST(FilterAccess, ReadsTheCurrentComponentAfterItWasRemovedAndAddedAgain)
{
    Ecs::World world;
    auto& filter = world.GetFilter<ANotX>();
    std::vector<Ecs::Entity> entities;
    for (int i = 0; i < 8; ++i) {
        const Ecs::Entity e = world.NewEntity();
        e.GetOrEmplace<A>().Value = i;
        e.GetOrEmplace<B>();
        entities.push_back(e);
    }
    // Shuffle the storage: slots freed here are taken in another order below.
    for (const Ecs::Entity& e : entities)
        e.Erase<A>();
    for (auto it = entities.begin(); it != entities.end(); it += 2)
        it->GetOrEmplace<A>().Value = 10 + it->Id;
    entities[1].GetOrEmplace<X>();
    entities[1].GetOrEmplace<A>().Value = 99;
    entities[1].Erase<X>(); // joins again through the exclusion, with its current A
    for (int i : filter.Pass())
        EXPECT_EQ(&filter.Get<A>(i), &filter.GetEntity(i).GetOrEmplace<A>());
    EXPECT_EQ(filter.GetCount(), 5);
}

TEST(FilterAccess, EmptyFilterHasNoPass)
{
    Ecs::World world;
    auto& filter = world.GetFilter<AB>();
    EXPECT_TRUE(filter.IsEmpty());
    int visits = 0;
    for (int i : filter.Pass())
        visits += 1 + i;
    EXPECT_EQ(visits, 0);
    const Ecs::Entity e = world.NewEntity();
    e.GetOrEmplace<A>();
    EXPECT_TRUE(filter.IsEmpty());
    e.GetOrEmplace<B>();
    EXPECT_FALSE(filter.IsEmpty());
}

} // namespace
