/*
 * Checks which box colliders a ray reports through RaycastNonAlloc, and with what distance, point,
 * order and count. The ray call takes no runtime: it searches the one that is current, so the
 * fixture's runtime serves the tests that build their scene through Box, while a runtime made
 * inside a test takes over until it goes out of scope. A test therefore sets up its objects first,
 * casts into a caller-owned array and reads only as many entries as the returned count. The last
 * part counts heap allocations during the casts, where the build allows it.
 */
#include "engine/Physics.h"

#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Under the address sanitizer its allocator can report every allocation to us; other builds
// have no hook that sees malloc and operator new alike, and skip the allocation check.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#define TANDREL_CAN_COUNT_ALLOCATIONS 1
#endif

namespace {

using Engine::BoxCollider;
using Engine::RaycastHit;
using Engine::SceneObject;
using Engine::Vector3;
using Engine::Physics::RaycastNonAlloc;

// As a maximum distance this puts no limit on the ray's reach.
constexpr float Infinity = std::numeric_limits<float>::infinity();
const Vector3 Down{0.0f, -1.0f, 0.0f};
const Vector3 Right{1.0f, 0.0f, 0.0f};
const Vector3 One{1.0f, 1.0f, 1.0f};

// Carries no data: the tests look it up by type and compare its address.
struct CubeView : Engine::Component {};

class PhysicsTest : public ::testing::Test {
protected:
    // The collider keeps its default shape, which the expected distances take to be a unit cube
    // centred on the object: at height 0 its top face is at 0.5. Without a parent the local
    // position is also the world position.
    BoxCollider& Box(const std::string& name, Vector3 position, SceneObject* parent = nullptr)
    {
        SceneObject& o = runtime.CreateObject(name, parent);
        o.GetTransform().LocalPosition = position;
        return o.AddComponent<BoxCollider>();
    }
    // Every collider the ray hits, by object name, in the order reported.
    std::vector<std::string> Hits(Vector3 origin, Vector3 direction, float maxDistance = Infinity)
    {
        // Sixteen slots bound the answer, so a scene with more boxes on one ray would lose the
        // rest without notice.
        std::array<RaycastHit, 16> hits{};
        const int count = RaycastNonAlloc(origin, direction, hits.data(), static_cast<int>(hits.size()), maxDistance);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(hits[static_cast<std::size_t>(i)].Collider->Object().Name());
        return names;
    }

    // GoogleTest builds a new fixture for each test, so no box outlives the test that made it.
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
};

TEST_F(PhysicsTest, StraightDownOntoAGridHitsOnlyTheCellUnderneath)
{
    // The board: unit cells 1.2 apart, as the level builder lays them out.
    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 3; ++z)
            Box("cell_" + std::to_string(x) + "_" + std::to_string(z), {1.2f * x, 0.0f, 1.2f * z});

    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 3; ++z) {
            const std::string name = "cell_" + std::to_string(x) + "_" + std::to_string(z);
            SCOPED_TRACE(name);
            // The offsets 0.3 and -0.4 stay within the cell's half width of 0.5, while the next
            // cell begins 1.2 - 0.5 = 0.7 from this one's centre. The ray is thus off centre but
            // over one cell only.
            const Vector3 origin{1.2f * x + 0.3f, 10.0f, 1.2f * z - 0.4f};
            // There is room for more than the one expected hit, so a wrong extra hit raises the
            // count instead of being cut off by the capacity.
            std::array<RaycastHit, 4> hits{};
            ASSERT_EQ(RaycastNonAlloc(origin, Down, hits.data(), 4), 1);
            EXPECT_EQ(hits[0].Collider->Object().Name(), name);
            // From height 10 down to the top face at 0.5.
            EXPECT_FLOAT_EQ(hits[0].Distance, 9.5f);
            EXPECT_NEAR(glm::length(hits[0].Point - Vector3{origin.x, 0.5f, origin.z}), 0.0f, 1e-5f);
        }
    // Along x the first cell ends at 0.5 and the second starts at 0.7, so 0.6 is over neither.
    EXPECT_TRUE(Hits({0.6f, 10.0f, 0.0f}, Down).empty()) << "the gap between two cells";
}

TEST_F(PhysicsTest, OrientedBoxesUnderTheirWholeTransform)
{
    // The cases fill this by position, so reordering the fields changes their meaning. Distance is
    // left out of the cases that expect a miss, where it is not read.
    struct Case {
        const char* Name;
        Vector3 Euler{};           // degrees, of the collider's object
        Vector3 Scale = One;      // of the collider's object
        Vector3 ParentScale = One; // of a parent at the origin
        Vector3 Center{};
        Vector3 Size = One;
        Vector3 Origin;
        Vector3 Direction;
        float MaxDistance = Infinity;
        bool Hit = true;
        float Distance = 0.0f;
    };
    // Turned 45 degrees about y, the unit box has a corner at x = -0.707, so a ray from x = -10
    // meets it after 9.293. At z = 0.6 the slanted face has receded by as much, to x = -0.107,
    // which gives 9.893; the unturned box ends at z = 0.5 and would be missed.
    const float diagonal = std::sqrt(0.5f); // half the diagonal of a unit square
    // Distances follow from the half extent along the ray: scale 3 gives 10 - 1.5 = 8.5, and a
    // parent scale of 2 gives 10 - 1 = 9. Turned 90 degrees, the axis scaled by 3 lies across the
    // ray, so 9.5 remains. Centre 1 with height 2 puts the top at 2, hence 8. An origin inside the
    // box counts as a hit at distance 0, but a zero direction hits nothing even from there.
    const std::vector<Case> cases = {
        {"plain box from the side", {}, One, One, {}, One, {-10.0f, 0.0f, 0.0f}, Right, Infinity, true, 9.5f},
        {"long direction still measures world units", {}, One, One, {}, One, {0.0f, 10.0f, 0.0f},
         {0.0f, -7.0f, 0.0f}, Infinity, true, 9.5f},
        {"origin inside", {}, One, One, {}, One, {0.1f, 0.2f, 0.0f}, Right, Infinity, true, 0.0f},
        {"pointing away", {}, One, One, {}, One, {-10.0f, 0.0f, 0.0f}, -Right, Infinity, false},
        {"parallel outside a slab", {}, One, One, {}, One, {-10.0f, 0.6f, 0.0f}, Right, Infinity, false},
        {"zero direction from inside", {}, One, One, {}, One, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
         Infinity, false},
        {"rotated: the corner comes nearer", {0.0f, 45.0f, 0.0f}, One, One, {}, One,
         {-10.0f, 0.0f, 0.0f}, Right, Infinity, true, 10.0f - diagonal},
        {"rotated: a ray that misses the unrotated box", {0.0f, 45.0f, 0.0f}, One, One, {}, One,
         {-10.0f, 0.0f, 0.6f}, Right, Infinity, true, 10.0f - (diagonal - 0.6f)},
        {"scaled along the ray", {}, {3.0f, 1.0f, 1.0f}, One, {}, One, {-10.0f, 0.0f, 0.0f}, Right, Infinity,
         true, 8.5f},
        {"scaled across the ray", {}, {3.0f, 1.0f, 1.0f}, One, {}, One, {1.2f, 10.0f, 0.0f}, Down, Infinity,
         true, 9.5f},
        {"parent scale applies", {}, One, {2.0f, 2.0f, 2.0f}, {}, One, {-10.0f, 0.0f, 0.0f}, Right, Infinity, true,
         9.0f},
        {"rotated then scaled: scale is along the object's axes", {0.0f, 90.0f, 0.0f}, {3.0f, 1.0f, 1.0f}, One,
         {}, One, {-10.0f, 0.0f, 0.0f}, Right, Infinity, true, 9.5f},
        {"offset centre and size", {}, One, One, {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, {0.0f, 10.0f, 0.0f},
         Down, Infinity, true, 8.0f},
        {"just within reach", {}, One, One, {}, One, {-10.0f, 0.0f, 0.0f}, Right, 9.5f, true, 9.5f},
        {"out of reach", {}, One, One, {}, One, {-10.0f, 0.0f, 0.0f}, Right, 9.0f, false},
        {"flattened to nothing by a zero scale", {}, {1.0f, 0.0f, 1.0f}, One, {}, One, {0.0f, 10.0f, 0.0f},
         Down, Infinity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new runtime for each case keeps the boxes of earlier cases out of the ray's way.
        Engine::Runtime rt{Engine::RuntimeOptions{}};
        SceneObject& parent = rt.CreateObject("parent");
        parent.GetTransform().LocalScale = c.ParentScale;
        SceneObject& object = rt.CreateObject("box", &parent);
        object.GetTransform().LocalRotation = Engine::Quaternion(glm::radians(c.Euler));
        object.GetTransform().LocalScale = c.Scale;
        auto& box = object.AddComponent<BoxCollider>();
        box.Center = c.Center;
        box.Size = c.Size;

        std::array<RaycastHit, 2> hits{};
        const int count = RaycastNonAlloc(c.Origin, c.Direction, hits.data(), 2, c.MaxDistance);
        ASSERT_EQ(count, c.Hit ? 1 : 0);
        // Leaving here also keeps the zero direction away from the normalize below, which would
        // divide by its length of 0.
        if (!c.Hit)
            continue;
        EXPECT_EQ(hits[0].Collider, &box);
        EXPECT_NEAR(hits[0].Distance, c.Distance, 1e-5f);
        // Distance is in world units whatever the direction's length: with a direction of length 7
        // the expected value is still 9.5, so the direction is normalised before it is scaled.
        const Vector3 expectedPoint = c.Origin + glm::normalize(c.Direction) * c.Distance;
        EXPECT_NEAR(glm::length(hits[0].Point - expectedPoint), 0.0f, 1e-5f);
    }
}

TEST_F(PhysicsTest, KeepsTheFirstHitsInSceneOrderUpToCapacity)
{
    // Created far to near, so an answer sorted by distance would differ.
    Box("far", {9.0f, 0.0f, 0.0f});
    Box("middle", {6.0f, 0.0f, 0.0f});
    Box("near", {3.0f, 0.0f, 0.0f});

    EXPECT_EQ(Hits({0.0f, 0.0f, 0.0f}, Right), (std::vector<std::string>{"far", "middle", "near"}));

    // The array has one slot more than the capacity passed below. The marker in that slot shows
    // whether the call writes beyond its limit.
    std::array<RaycastHit, 3> hits{};
    BoxCollider untouched;
    hits[2].Collider = &untouched;
    ASSERT_EQ(RaycastNonAlloc({0.0f, 0.0f, 0.0f}, Right, hits.data(), 2), 2);
    EXPECT_EQ(hits[0].Collider->Object().Name(), "far");
    EXPECT_EQ(hits[1].Collider->Object().Name(), "middle");
    EXPECT_EQ(hits[2].Collider, &untouched) << "nothing may be written past the capacity";

    // Three boxes lie on this ray, yet a capacity of zero or a null buffer gives a count of 0.
    EXPECT_EQ(RaycastNonAlloc({0.0f, 0.0f, 0.0f}, Right, hits.data(), 0), 0);
    EXPECT_EQ(RaycastNonAlloc({0.0f, 0.0f, 0.0f}, Right, nullptr, 3), 0);
}

TEST_F(PhysicsTest, OnlyCollidersThatCouldBeTouchedNowAreHit)
{
    // Hide takes the collider out of play and Restore brings it back. An empty Restore marks a
    // destruction, and the loop then runs a frame instead.
    struct Case {
        const char* Name;
        std::function<void(Engine::Runtime&, SceneObject& parent, BoxCollider&)> Hide;
        std::function<void(SceneObject& parent, BoxCollider&)> Restore; // empty: gone for good
    };
    const std::vector<Case> cases = {
        {"object inactive", [](auto&, auto&, BoxCollider& b) { b.Object().SetActive(false); },
         [](auto&, BoxCollider& b) { b.Object().SetActive(true); }},
        {"parent inactive", [](auto&, SceneObject& p, auto&) { p.SetActive(false); },
         [](SceneObject& p, auto&) { p.SetActive(true); }},
        {"collider disabled", [](auto&, auto&, BoxCollider& b) { b.SetEnabled(false); },
         [](auto&, BoxCollider& b) { b.SetEnabled(true); }},
        {"collider being destroyed", [](Engine::Runtime& rt, auto&, BoxCollider& b) { rt.Destroy(b); }, {}},
        {"parent being destroyed", [](Engine::Runtime& rt, SceneObject& p, auto&) { rt.Destroy(p); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Runtime rt{Engine::RuntimeOptions{}};
        SceneObject& parent = rt.CreateObject("parent");
        SceneObject& child = rt.CreateObject("box", &parent);
        auto& box = child.AddComponent<BoxCollider>();
        RaycastHit hit;
        // The box must be hit before it is hidden, or the zero count afterwards would prove
        // nothing.
        ASSERT_EQ(RaycastNonAlloc({0.0f, 10.0f, 0.0f}, Down, &hit, 1), 1);

        c.Hide(rt, parent, box);
        // For the two destruction cases this runs before any frame, so a collider must stop being
        // hit as soon as Destroy is called, not when the destruction completes.
        EXPECT_EQ(RaycastNonAlloc({0.0f, 10.0f, 0.0f}, Down, &hit, 1), 0);
        if (c.Restore) {
            c.Restore(parent, box);
            EXPECT_EQ(RaycastNonAlloc({0.0f, 10.0f, 0.0f}, Down, &hit, 1), 1);
        } else {
            // From here only the ray is cast again, because the references to the destroyed
            // objects may no longer be used.
            rt.RunFrame(); // the destruction completes
            EXPECT_EQ(RaycastNonAlloc({0.0f, 10.0f, 0.0f}, Down, &hit, 1), 0);
        }
    }
}

TEST_F(PhysicsTest, OnlyTheCurrentRuntimesCollidersCount)
{
    // This box lies right under the rays cast below, so it would show up if the search went beyond
    // the current runtime.
    Box("outer", {0.0f, 0.0f, 0.0f});
    {
        Engine::Runtime inner{Engine::RuntimeOptions{}};
        EXPECT_TRUE(Hits({0.0f, 10.0f, 0.0f}, Down).empty());
        inner.CreateObject("inner").AddComponent<BoxCollider>();
        EXPECT_EQ(Hits({0.0f, 10.0f, 0.0f}, Down), (std::vector<std::string>{"inner"}));
    }
    // The end of the inner scope has made the fixture's runtime current again, with its box
    // intact.
    EXPECT_EQ(Hits({0.0f, 10.0f, 0.0f}, Down), (std::vector<std::string>{"outer"}));
}

TEST_F(PhysicsTest, HitOnAChildColliderFindsTheViewOnItsParent)
{
    SceneObject& cube = runtime.CreateObject("cube");
    auto& view = cube.AddComponent<CubeView>();
    SceneObject& mesh = runtime.CreateObject("mesh", &cube);
    mesh.AddComponent<BoxCollider>();
    SceneObject& lonely = runtime.CreateObject("lonely");

    RaycastHit hit;
    ASSERT_EQ(RaycastNonAlloc({0.0f, 10.0f, 0.0f}, Down, &hit, 1), 1);
    // The hit names the object that holds the collider, not its parent; the view is then found by
    // climbing from there.
    EXPECT_EQ(&hit.Collider->Object(), &mesh);
    EXPECT_EQ(Engine::GetComponentInParent<CubeView>(hit.Collider->Object()), &view);
    EXPECT_EQ(Engine::GetComponentInParent<CubeView>(cube), &view);
    EXPECT_EQ(Engine::GetComponentInParent<CubeView>(lonely), nullptr);

    // Added only now, since an own view on the mesh would have answered the earlier lookup that
    // has to reach the parent.
    auto& own = mesh.AddComponent<CubeView>();
    EXPECT_EQ(Engine::GetComponentInParent<CubeView>(mesh), &own) << "the object's own comes before its parent's";
}

#if defined(TANDREL_CAN_COUNT_ALLOCATIONS)
// The hook sees allocations from the whole process. Being per thread and null outside the measured
// stretch, this pointer limits the count to the casts of the testing thread.
thread_local long* t_allocations = nullptr;

// Runs inside the allocator, so it must not allocate itself; it only bumps a counter.
void CountAllocation(const volatile void*, std::size_t)
{
    if (t_allocations)
        ++*t_allocations;
}
void IgnoreFree(const volatile void*) {}
#endif

TEST_F(PhysicsTest, RaycastDoesNotAllocate)
{
#if defined(TANDREL_CAN_COUNT_ALLOCATIONS)
    // Static, so that repeating the test within one process does not install the hooks a second
    // time and count each allocation twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
    ASSERT_TRUE(installed);
    // Names, objects and colliders are all made before counting starts. Boxes with an even index
    // get a parent of their own, so both root and child colliders are measured.
    for (int i = 0; i < 8; ++i)
        Box("cell" + std::to_string(i), {1.2f * i, 0.0f, 0.0f}, i % 2 ? nullptr : &runtime.CreateObject("row"));
    std::array<RaycastHit, 4> hits{};
    long allocations = 0;
    t_allocations = &allocations;
    int total = 0;
    for (int i = 0; i < 8; ++i)
        total += RaycastNonAlloc({1.2f * i, 10.0f, 0.0f}, Down, hits.data(), 4);
    // Counting stops before the checks, which may allocate, and before the local counter goes out
    // of scope.
    t_allocations = nullptr;
    // One hit for each of the eight rays shows that the casts did real work while nothing was
    // allocated.
    EXPECT_EQ(total, 8);
    EXPECT_EQ(allocations, 0);
#else
    GTEST_SKIP() << "allocations are counted in the address-sanitizer build";
#endif
}

} // namespace
