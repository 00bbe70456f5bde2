/*
 * Checks two independent things: how a number is turned into its colours and material properties,
 * and how scene objects are reused through a pool. The colour tests fill a Colors object by hand
 * and need no engine runtime. The pool tests run on a fixture that writes a one-object template to
 * a temporary folder and starts a runtime on it, then follow instances by address as they are
 * spawned, switched off and spawned again.
 */
#include "model/Colors.h"
#include "shell/GameTypes.h"
#include "views/ObjectPool.h"

#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace Tandrel {
namespace {

Engine::Color Emission(Colors& colors, int32_t number)
{
    Engine::Color c;
    // A missing property fails the test here but does not stop it, so the caller still gets a
    // colour to compare.
    EXPECT_TRUE(colors.GetColorPropertyBlock(number)->TryGetColor("_EmissionColor", c));
    return c;
}

TEST(Colors, NumbersWithoutAPairFallBackAndBlocksAreSharedPerNumber)
{
    Colors colors;
    colors.DefaultColor = {0.2f, 0.2f, 0.2f, 1.0f};
    colors.DefaultLabelColor = {0.9f, 0.9f, 0.9f, 1.0f};
    // Only 8 has a pair, so 16 takes the fallback in every check below.
    colors.Pairs = {{8, {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}};
    EXPECT_EQ(colors.GetColor(16), colors.DefaultColor);
    EXPECT_EQ(colors.GetLabelColor(16), colors.DefaultLabelColor);
    EXPECT_EQ(colors.GetColor(8), (Engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(colors.GetColorPropertyBlock(8), colors.GetColorPropertyBlock(8));
    EXPECT_NE(colors.GetColorPropertyBlock(8), colors.GetColorPropertyBlock(16));
    Engine::Color base;
    // Asserted, so that base is compared only once it has been filled in.
    ASSERT_TRUE(colors.GetColorPropertyBlock(16)->TryGetColor("_BaseColor", base));
    EXPECT_EQ(base, colors.DefaultColor);
}

TEST(Colors, EmissionKeepsHueAndSaturationAndScalesTheBrightness)
{
    // Each channel is multiplied by the power: 0.5 turns (0, 0.5, 1) into (0, 0.25, 0.5). The
    // body's alpha of 0.3 is not carried over; the result is opaque.
    struct Case {
        Engine::Color Body;
        float Power;
        Engine::Color Expected;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0.5f, {0.5f, 0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.5f, 1.0f, 0.3f}, 0.5f, {0.0f, 0.25f, 0.5f, 1.0f}},
        {{0.4f, 0.4f, 0.4f, 1.0f}, 3.0f, {1.2f, 1.2f, 1.2f, 1.0f}}, // brightness above 1 is kept
    };
    for (const Case& c : cases) {
        // A new object for each case, since blocks are shared per number and all cases use number
        // 2.
        Colors colors;
        colors.EmissionPower = c.Power;
        colors.Pairs = {{2, c.Body, {}}};
        const Engine::Color e = Emission(colors, 2);
        EXPECT_NEAR(e.r, c.Expected.r, 1e-5f);
        EXPECT_NEAR(e.g, c.Expected.g, 1e-5f);
        EXPECT_NEAR(e.b, c.Expected.b, 1e-5f);
        EXPECT_FLOAT_EQ(e.a, 1.0f);
    }
}

TEST(Colors, DuplicatePairsStillAnswerTheLaterOne)
{
    Colors colors;
    colors.Pairs = {{4, {1, 0, 0, 1}, {}}, {4, {0, 1, 0, 1}, {}}};
    EXPECT_EQ(colors.GetColor(4), (Engine::Color{0, 1, 0, 1}));
    // Asked again, because a repeated lookup must give the same answer as the first.
    EXPECT_EQ(colors.GetColor(4), (Engine::Color{0, 1, 0, 1}));
}

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGameTypes();
        // The process id keeps test processes running side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tandrel-pool-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "templates");
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before the runtime starts.
        std::ofstream(folder / "templates" / "Effect.json") << R"({"object": {"name": "Effect"}})";
        Engine::RuntimeOptions options;
        options.AssetsDirectory = folder;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
    }
    void TearDown() override
    {
        // The runtime goes first, while its assets directory still exists.
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<Engine::Runtime> runtime;
};

TEST_F(ObjectPoolTest, DeactivatedInstancesAreHandedOutAgainFirstInFirstOut)
{
    const Engine::Template& effect = runtime->GetAssets().GetTemplate("Effect");
    Engine::SceneObject& a = ObjectPool::SpawnCached(effect, {1, 0, 0}, Engine::QuaternionIdentity);
    Engine::SceneObject& b = ObjectPool::SpawnCached(effect, {2, 0, 0}, Engine::QuaternionIdentity);
    EXPECT_NE(&a, &b);
    // Switching an object off is all it takes to make it available again. Here a goes before b, so
    // a must come back first.
    a.SetActive(false);
    b.SetActive(false);
    Engine::SceneObject& first = ObjectPool::SpawnCached(effect, {5, 0, 5}, Engine::QuaternionIdentity);
    Engine::SceneObject& second = ObjectPool::SpawnCached(effect, {6, 0, 6}, Engine::QuaternionIdentity);
    EXPECT_EQ(&first, &a);
    EXPECT_EQ(&second, &b);
    EXPECT_TRUE(first.ActiveSelf());
    // The position is that of the new spawn, not the (1, 0, 0) it had before.
    EXPECT_EQ(first.GetTransform().Position(), (Engine::Vector3{5, 0, 5}));
    // Nothing idle: a new instance.
    Engine::SceneObject& third = ObjectPool::SpawnCached(effect, {7, 0, 7}, Engine::QuaternionIdentity);
    EXPECT_NE(&third, &a);
    EXPECT_NE(&third, &b);
}

TEST_F(ObjectPoolTest, AnEmptiedPoolNeverHandsOutAnEarlierInstance)
{
    const Engine::Template& effect = runtime->GetAssets().GetTemplate("Effect");
    Engine::SceneObject& a = ObjectPool::SpawnCached(effect);
    a.SetActive(false);
    // a is idle at this point and would be the next one handed out if the pool still held it.
    ObjectPool::Cached().clear();
    EXPECT_NE(&ObjectPool::SpawnCached(effect), &a);
}

} // namespace
} // namespace Tandrel
