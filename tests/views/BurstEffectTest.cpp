#include "systems/PuzzleFixture.h"

#include "model/Configuration.h"
#include "views/BurstEffect.h"
#include "views/ObjectPool.h"

#include "engine/Material.h"
#include "engine/Rendering.h"

namespace Tandrel::Testing {
namespace {

// The shipped merge flash, taken from the pool like the game takes it.
class BurstEffectTest : public PuzzleFixture {
protected:
    BurstEffect& Spawn()
    {
        Engine::SceneObject& effect = ObjectPool::SpawnCached(*Service<Configuration>::Get()->MergeEffect,
                                                              {1.0f, 1.0f, 0.0f}, Engine::QuaternionIdentity);
        BurstEffect* burst = effect.GetComponent<BurstEffect>();
        EXPECT_NE(burst, nullptr);
        return *burst;
    }
    static float Alpha(const BurstEffect& burst) { return burst.Renderer->EffectiveColor("_BaseColor").a; }
};

TEST_F(BurstEffectTest, GrowsAndFadesOutBeforeThePoolTakesItBackThenPlaysAfreshWhenReused)
{
    Boot(0);
    UntilReady();
    BurstEffect& burst = Spawn();
    const Engine::Color material = burst.Renderer->SharedMaterial->GetColor("_BaseColor");
    const float start = burst.GetTransform().LocalScale.x;
    EXPECT_EQ(Alpha(burst), material.a);

    // A coloured, larger play, cut off half-way by the pool taking the object back.
    burst.Play(Engine::Color{1.0f, 0.0f, 0.0f, 1.0f}, 2.0f);
    EXPECT_FLOAT_EQ(burst.GetTransform().LocalScale.x, start * 2.0f);
    float last = burst.GetTransform().LocalScale.x;
    float alpha = Alpha(burst);
    const int frames = static_cast<int>(burst.Seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
        Frames(1);
        EXPECT_GT(burst.GetTransform().LocalScale.x, last) << "frame " << i;
        EXPECT_LE(Alpha(burst), alpha) << "frame " << i;
        last = burst.GetTransform().LocalScale.x;
        alpha = Alpha(burst);
    }
    Frames(2);
    EXPECT_EQ(Alpha(burst), 0.0f) << "faded out by the end of its play";
    Frames(static_cast<int>(60.0f * 0.2f));
    EXPECT_FALSE(burst.Object().ActiveSelf()) << "back in the pool";

    // Reused: the plain flash again, from its first size, in the material's colour.
    BurstEffect& again = Spawn();
    EXPECT_EQ(&again, &burst);
    EXPECT_EQ(again.GetTransform().LocalScale.x, start);
    EXPECT_EQ(again.Renderer->EffectiveColor("_BaseColor"), material);
}

} // namespace
} // namespace Tandrel::Testing
