/*
 * Checks how a renderer picks its colour, how trails collect and drop points, how the animator
 * drives a transform, and that a scene file fills these components. Fixture tests get a fresh
 * runtime that moves on when RunFrame is called, so point ages and animation phases are counted in
 * frames of 1/60 s. The file test builds its own runtime instead, because the assets directory
 * goes in through the options and the engine types are registered before the scene loads.
 */
#include "engine/Rendering.h"

#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ScratchFiles.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::ColorBlock;
using Engine::MeshRenderer;
using Engine::Vector3;

// The channels are exactly 0 or 1, so colours can be compared with == and need no tolerance.
constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color Green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};

void WriteAsset(const std::filesystem::path& root, const std::string& relative, const std::string& text)
{
    // An output stream does not create folders, so "materials/Cell.json" needs its parent made
    // before the write.
    std::filesystem::create_directories((root / relative).parent_path());
    Engine::Testing::WriteBytes(root / relative, text);
}

class RenderingTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so objects and game time do not carry over
    // from one test to the next.
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
};

// --- ColorBlock and MeshRenderer ---------------------------------------------------------

TEST(RenderColorBlock, KeepsOneValuePerPropertyUntilCleared)
{
    ColorBlock block;
    EXPECT_TRUE(block.Empty());
    block.SetColor("_BaseColor", Red);
    block.SetColor("_BaseColor", Blue);
    block.SetColor("_EmissionColor", Green);

    // White is not stored in the block, so reading Blue shows both that the lookup wrote to out
    // and that the second SetColor replaced Red.
    Color out = White;
    ASSERT_TRUE(block.TryGetColor("_BaseColor", out));
    EXPECT_EQ(out, Blue);
    // Three SetColor calls under two names leave two entries.
    EXPECT_EQ(block.Colors().size(), 2u);

    out = Red;
    EXPECT_FALSE(block.TryGetColor("_RimColor", out));
    EXPECT_EQ(out, Red) << "a miss must leave the caller's value alone";

    block.Clear();
    EXPECT_TRUE(block.Empty());
    EXPECT_FALSE(block.TryGetColor("_BaseColor", out));
}

TEST_F(RenderingTest, EffectiveColorPrefersTheBlockThenTheMaterialThenWhite)
{
    struct Case {
        const char* Name;
        std::optional<Color> InBlock;
        std::optional<Color> InMaterial;
        bool HasMaterial;
        Color Expected;
    };
    const std::vector<Case> cases = {
        {"block over material", Red, Blue, true, Red},
        {"block without a material", Red, std::nullopt, false, Red},
        {"material when the block lacks it", std::nullopt, Blue, true, Blue},
        {"white when the material lacks it", std::nullopt, std::nullopt, true, White},
        {"white with neither", std::nullopt, std::nullopt, false, White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Material material;
        // A decoy under another name in both the material and the block: a lookup that ignored the
        // name, or took a non-empty block as a hit, would return Green.
        material.SetColor("_OtherColor", Green);
        if (c.InMaterial)
            material.SetColor("_BaseColor", *c.InMaterial);
        auto block = std::make_shared<ColorBlock>();
        block->SetColor("_OtherColor", Green);
        if (c.InBlock)
            block->SetColor("_BaseColor", *c.InBlock);

        auto& renderer = runtime.CreateObject(c.Name).AddComponent<MeshRenderer>();
        // A null material is a legal state: the colour then comes from the block or, failing that,
        // is white.
        renderer.SharedMaterial = c.HasMaterial ? &material : nullptr;
        renderer.SetPropertyBlock(block);
        EXPECT_EQ(renderer.EffectiveColor("_BaseColor"), c.Expected);
    }
}

TEST_F(RenderingTest, RenderersSharingABlockChangeTogetherAndFallBackWhenItIsRemoved)
{
    Engine::Material material;
    material.SetColor("_BaseColor", Blue);
    // What a palette does: one block per tile value, handed to every tile showing it.
    auto twos = std::make_shared<ColorBlock>();
    twos->SetColor("_BaseColor", Red);

    auto& a = runtime.CreateObject("a").AddComponent<MeshRenderer>();
    auto& b = runtime.CreateObject("b").AddComponent<MeshRenderer>();
    for (MeshRenderer* r : {&a, &b}) {
        r->SharedMaterial = &material;
        r->SetPropertyBlock(twos);
    }
    EXPECT_EQ(a.PropertyBlock().get(), b.PropertyBlock().get());

    // Neither renderer is told about the change. Both see it because they hold the same block and
    // look the colour up when asked.
    twos->SetColor("_BaseColor", Green); // a skin change recolours the cached block
    EXPECT_EQ(a.EffectiveColor("_BaseColor"), Green);
    EXPECT_EQ(b.EffectiveColor("_BaseColor"), Green);

    a.SetPropertyBlock(nullptr);
    EXPECT_EQ(a.PropertyBlock(), nullptr);
    EXPECT_EQ(a.EffectiveColor("_BaseColor"), Blue);
    EXPECT_EQ(b.EffectiveColor("_BaseColor"), Green);
    // The test, a and b made three owners; after a let go, the test and b remain.
    EXPECT_EQ(twos.use_count(), 2) << "the cleared renderer must let go of the block";
}

// --- TrailRenderer -----------------------------------------------------------------------

TEST_F(RenderingTest, TrailSamplesWorldPositionsWhileMovingAndDropsExpiredPoints)
{
    // Frames are 1/60 s apart; a point lives 0.04 s, so it is gone on the third frame after
    // its own and kept on the second.
    Engine::SceneObject& parent = runtime.CreateObject("board");
    // The offset sits on the parent, so a trail that sampled local positions would record x = 0
    // and then 1 instead of 10 and 11.
    parent.GetTransform().LocalPosition = {10.0f, 0.0f, 0.0f};
    Engine::SceneObject& cube = runtime.CreateObject("cube", &parent);
    auto& trail = cube.AddComponent<Engine::TrailRenderer>();
    trail.Time = 0.04f;

    runtime.RunFrame();
    const double first = runtime.GameTime();
    ASSERT_EQ(trail.Points().size(), 1u);
    EXPECT_EQ(trail.Points()[0].Position, (Vector3{10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(trail.Points()[0].Stamp, first);

    cube.GetTransform().LocalPosition = {1.0f, 0.0f, 0.0f};
    runtime.RunFrame();
    const double second = runtime.GameTime();
    ASSERT_EQ(trail.Points().size(), 2u);
    EXPECT_EQ(trail.Points()[1].Position, (Vector3{11.0f, 0.0f, 0.0f}));
    EXPECT_EQ(trail.Points()[1].Stamp, second);

    // The first point is now 2/60 = 0.033 s old, below the 0.04 s lifetime. The cube has not
    // moved, so no third point is added.
    runtime.RunFrame(); // resting: nothing new, nothing old enough to drop
    EXPECT_EQ(trail.Points().size(), 2u);

    // The first point reaches 3/60 = 0.05 s and goes, while the second, one frame younger, stays
    // at 0.033 s.
    runtime.RunFrame();
    ASSERT_EQ(trail.Points().size(), 1u);
    EXPECT_EQ(trail.Points()[0].Stamp, second);

    // Now the second point is 0.05 s old as well. The newest point has no special protection, so a
    // resting trail empties completely even while it emits.
    runtime.RunFrame();
    EXPECT_TRUE(trail.Points().empty());
}

TEST_F(RenderingTest, TrailThatStoppedEmittingStillFadesOut)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    auto& trail = cube.AddComponent<Engine::TrailRenderer>();
    trail.Time = 0.04f;
    runtime.RunFrame();
    ASSERT_EQ(trail.Points().size(), 1u);

    trail.Emitting = false;
    // The cube moves on every one of these frames, so a trail that still sampled would hold fresh
    // points at the end. Three frames also age the one old point to 0.05 s, past its 0.04 s.
    for (int i = 0; i < 3; ++i) {
        cube.GetTransform().LocalPosition.x += 1.0f;
        runtime.RunFrame();
    }
    EXPECT_TRUE(trail.Points().empty());

    // Switching emission back on needs no other reset: the next frame samples again. Clear then
    // empties the trail at once, without waiting for a frame.
    trail.Emitting = true;
    runtime.RunFrame();
    EXPECT_EQ(trail.Points().size(), 1u);
    trail.Clear();
    EXPECT_TRUE(trail.Points().empty());
}

// --- Animator ----------------------------------------------------------------------------

TEST_F(RenderingTest, PulseBreathesAroundTheEntryScaleAndStopsWhenDisabled)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    Engine::Transform& t = cube.GetTransform();
    t.LocalScale = {2.0f, 2.0f, 2.0f};
    auto& animator = cube.AddComponent<Engine::Animator>();
    animator.Amplitude = 0.1f;
    animator.Period = 1.0f; // 60 frames
    animator.Play("Pulse");

    // Fifteen of 60 frames is a quarter of the period, where the scale peaks at 2 * (1 + 0.1) =
    // 2.2.
    for (int i = 0; i < 15; ++i)
        runtime.RunFrame();
    EXPECT_NEAR(t.LocalScale.x, 2.2f, 1e-4f); // a quarter period: the widest point
    EXPECT_NEAR(t.LocalScale.z, 2.2f, 1e-4f);
    animator.Play("Pulse"); // already pulsing: the phase must not restart
    // Frame 45 is three quarters through the period, the narrowest point: 2 * (1 - 0.1) = 1.8. Had
    // Play restarted the phase, 30 frames would be half a period and the scale would be back at 2.
    for (int i = 0; i < 30; ++i)
        runtime.RunFrame();
    EXPECT_NEAR(t.LocalScale.y, 1.8f, 1e-4f);

    animator.SetEnabled(false);
    t.LocalScale = {3.0f, 3.0f, 3.0f}; // the game puts its own scale back
    // A disabled animator that still wrote to the transform would overwrite the 3 during these
    // frames.
    for (int i = 0; i < 10; ++i)
        runtime.RunFrame();
    EXPECT_EQ(t.LocalScale, (Vector3{3.0f, 3.0f, 3.0f}));

    animator.SetEnabled(true);
    // Enabling starts a new pulse from phase zero with 3 as its base, so a quarter period gives 3
    // * 1.1 = 3.3. Continuing from frame 45 would land on a full period and give 3.
    for (int i = 0; i < 15; ++i)
        runtime.RunFrame();
    EXPECT_NEAR(t.LocalScale.x, 3.3f, 1e-4f) << "a re-enabled pulse breathes around the scale it finds";
}

TEST_F(RenderingTest, LeavingPulseRestoresTheScaleAndSpinTurnsAboutLocalUp)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    Engine::Transform& t = cube.GetTransform();
    auto& animator = cube.AddComponent<Engine::Animator>();
    animator.Play("Pulse");
    for (int i = 0; i < 10; ++i)
        runtime.RunFrame();
    // Makes sure the pulse has really changed the scale; otherwise the restore check below would
    // pass without testing anything.
    ASSERT_NE(t.LocalScale, Engine::VectorOne);

    animator.DegreesPerSecond = 90.0f;
    animator.Play("Spin");
    // No frame has run since Play, so the restore has to happen inside the state change itself.
    EXPECT_EQ(t.LocalScale, Engine::VectorOne);
    // Sixty frames at 90 degrees per second make a quarter turn, which brings Forward() to +x. The
    // tolerance absorbs the rounding of sixty small rotations.
    for (int i = 0; i < 60; ++i)
        runtime.RunFrame();
    const Vector3 forward = t.Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);
    EXPECT_EQ(t.LocalScale, Engine::VectorOne);
}

TEST_F(RenderingTest, IdleLeavesTheTransformAlone)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    // A scale other than one, so that an idle animator resetting the transform to its defaults
    // would be noticed.
    cube.GetTransform().LocalScale = {1.5f, 1.5f, 1.5f};
    auto& animator = cube.AddComponent<Engine::Animator>();
    EXPECT_EQ(animator.State, "Idle");
    for (int i = 0; i < 20; ++i)
        runtime.RunFrame();
    EXPECT_EQ(cube.GetTransform().LocalScale, (Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(cube.GetTransform().LocalRotation, Engine::QuaternionIdentity);
}

// --- Reading them from files --------------------------------------------------------------

TEST(RenderFiles, SceneFileFillsTheRenderingComponents)
{
    // The scene file names its components by registered type name, so registration comes before
    // the load.
    Engine::RegisterEngineTypes();
    // Declared before the runtime and therefore destroyed after it, so the files outlast the
    // runtime that reads them.
    Engine::Testing::ScratchDirectory folder;
    WriteAsset(folder.Path(), "materials/Cell.json", R"({"Colors": {"_BaseColor": "#FF0000"}})");
    WriteAsset(folder.Path(), "scenes/Board.json", R"({"objects": [
        {"name": "Cell", "components": [
            {"type": "MeshRenderer", "Mesh": "cell", "SharedMaterial": "materials/Cell", "Visible": false},
            {"type": "TextLabel", "Text": "128", "Color": "#0000FF", "FontSize": 2.5},
            {"type": "TrailRenderer", "Time": 0.5, "Width": 0.2, "Emitting": false,
             "StartColor": "#00FF00", "EndColor": "#0000FF00"},
            {"type": "Animator", "State": "Spin", "DegreesPerSecond": 45},
            {"type": "BoxCollider", "Center": [0, 0.5, 0], "Size": [1, 2, 1]}
        ]}
    ]})");
    Engine::RuntimeOptions options;
    options.AssetsDirectory = folder.Path();
    Engine::Runtime runtime(std::move(options));
    runtime.LoadScene("Board");
    // LoadScene only requests the scene; this frame puts it in place and also gives the animator
    // its first step.
    runtime.RunFrame();

    auto roots = runtime.RootObjects();
    ASSERT_EQ(roots.size(), 1u);
    Engine::SceneObject& cell = *roots[0];
    auto* renderer = cell.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Mesh, "cell");
    EXPECT_FALSE(renderer->Visible);
    ASSERT_NE(renderer->SharedMaterial, nullptr);
    EXPECT_EQ(renderer->SharedMaterial->AssetName(), "materials/Cell");
    EXPECT_EQ(renderer->EffectiveColor("_BaseColor"), Red);

    auto* label = cell.GetComponent<Engine::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text, "128");
    EXPECT_EQ(label->Color, Blue);
    EXPECT_EQ(label->FontSize, 2.5f);

    auto* trail = cell.GetComponent<Engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Time, 0.5f);
    // The number in the file is narrowed to float, so it equals the literal 0.2f exactly.
    EXPECT_EQ(trail->Width, 0.2f);
    EXPECT_FALSE(trail->Emitting);
    EXPECT_EQ(trail->StartColor, Green);
    // The fourth pair of hex digits is alpha, here 00. The six-digit colours above come out with
    // alpha 1.
    EXPECT_EQ(trail->EndColor, (Color{0.0f, 0.0f, 1.0f, 0.0f}));

    auto* animator = cell.GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->State, "Spin");
    EXPECT_EQ(animator->DegreesPerSecond, 45.0f);
    // One frame at 45 degrees per second turns the object by 0.75 degrees, enough to differ from
    // the identity.
    EXPECT_NE(cell.GetTransform().LocalRotation, Engine::QuaternionIdentity) << "a state from the file plays";

    auto* box = cell.GetComponent<Engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Center, (Vector3{0.0f, 0.5f, 0.0f}));
    EXPECT_EQ(box->Size, (Vector3{1.0f, 2.0f, 1.0f}));
}

} // namespace
