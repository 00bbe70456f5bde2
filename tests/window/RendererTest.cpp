/*
 * Draws small scenes with the real renderer into an off-screen target the shape of a portrait
 * phone and checks single pixels, groups of pixels and the renderer's counts. A test fills the
 * runtime that SetUp started, calls Draw, and then reads the copy of the picture through Pixel,
 * Centre or Find. The GL context and renderer are shared by the suite, so a test that resizes the
 * target has to put its size back. The tests towards the end need no GPU: they check the built-in
 * meshes as geometry and the font's layout as rectangles.
 */
#include "engine/backends/GlesRenderer.h"
#include "engine/backends/Meshes.h"
#include "engine/backends/TextMesh.h"

#include "window/OffscreenGl.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Engine::Color;
using Engine::Vector3;
using Engine::Backends::FallbackClearColor;
using Engine::Backends::GlesRenderer;
using Engine::Backends::MeshData;

// The tests that bake this font assert that it worked, so a machine without the file fails them
// and does not skip them.
const std::filesystem::path FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Rgba {
    int r, g, b, a;
};

// Clamps before scaling, so values above 1 read as full: 1.5 gives 255, and 0.5 gives 127.5,
// rounded to 128.
int ToByte(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

::testing::AssertionResult Near(const Rgba& actual, const Color& expected, int tolerance = 3)
{
    // Each channel is compared by itself and alpha not at all. With the usual tolerance of 3, an
    // expected 0.2 becomes 51 and accepts 48 to 54.
    const int er = ToByte(expected.r), eg = ToByte(expected.g), eb = ToByte(expected.b);
    if (std::abs(actual.r - er) <= tolerance && std::abs(actual.g - eg) <= tolerance && std::abs(actual.b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") is not within " << tolerance << " of (" << er << ", " << eg << ", " << eb
                                         << ")";
}

// One hidden context for the whole suite, drawing into a framebuffer of this size: a portrait
// phone's shape, so the scene fills it.
constexpr int TargetWidth = 72;
// 72 to 128 is 9 to 16, the same shape that the wide framebuffer test works out its column from.
constexpr int TargetHeight = 128;

// The fixture for everything that draws: it builds scenes from cameras, meshes and materials,
// draws them, and gives access to the pixels by screen position.
class RendererTest : public ::testing::Test {
protected:
    static constexpr int W = TargetWidth;
    static constexpr int H = TargetHeight;

    // The backdrop's material has a name of the suite's own: the renderer knows only the one
    // it is told.
    static void SetUpTestSuite() { s_rig.Open("renderer test", W, H, Engine::Backends::SceneContent{"materials/Backdrop"}); }
    static void TearDownTestSuite() { s_rig.Close(); }

    // No context skips the test, a renderer that failed to start fails it, and otherwise each test
    // begins with an empty scene.
    void SetUp() override
    {
        if (!s_rig.NoContext().empty())
            GTEST_SKIP() << "no GLES 3 context to draw with (" << s_rig.NoContext() << ")";
        ASSERT_TRUE(s_rig.Renderer()) << "the renderer did not initialise: " << s_rig.InitializeError();
        Start();
    }

    // Renderers in the scene point at the fixture's materials, which are declared after the
    // runtime and so would be destroyed first. Ending the runtime here keeps that order harmless.
    void TearDown() override { _runtime.reset(); }

    // Replaces the scene with an empty one. References to objects, cameras or renderers of the old
    // scene are dead afterwards, while materials from NewMaterial stay valid. Tests that loop over
    // cases call it once for each case.
    Engine::Runtime& Start(const std::filesystem::path& assets = {})
    {
        _runtime.reset();
        Engine::RuntimeOptions options;
        options.AssetsDirectory = assets;
        options.Facts.ScreenSize = {W, H};
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        return *_runtime;
    }

    Engine::Runtime& Scene() { return *_runtime; }

    // A deque does not move its elements when it grows at the end, so the references handed out
    // stay good while more materials are added. A vector would break them.
    Engine::Material& NewMaterial(const Color& base)
    {
        _materials.emplace_back();
        _materials.back().SetColor("_BaseColor", base);
        return _materials.back();
    }

    Engine::Camera& AddCamera(const Vector3& position, const Vector3& target, const Vector3& up = Engine::VectorUp,
                              Engine::SceneObject* parent = nullptr)
    {
        Engine::SceneObject& object = Scene().CreateObject("Camera", parent);
        object.GetTransform().SetPosition(position);
        // LookAt turns the object from where it stands, so the position has to be set first.
        object.GetTransform().LookAt(target, up);
        auto& camera = object.AddComponent<Engine::Camera>();
        camera.FieldOfView = 60.0f;
        return camera;
    }

    // Straight down at (x, 0, z), +z up the screen as in the game's view.
    Engine::Camera& AddTopDownCamera(float x, float height, float z)
    {
        // Looking straight down is parallel to the default up vector, which would leave the turn
        // about the view axis undefined. Giving +z as up settles it.
        return AddCamera({x, height, z}, {x, 0.0f, z}, {0.0f, 0.0f, 1.0f});
    }

    // Position and scale are set as local values, so a parent's transform applies on top. The
    // material is stored as a plain pointer and must outlive the scene.
    Engine::MeshRenderer& AddMesh(const std::string& mesh, const Vector3& position, const Vector3& scale,
                                  Engine::Material* material, Engine::SceneObject* parent = nullptr)
    {
        Engine::SceneObject& object = Scene().CreateObject(mesh, parent);
        object.GetTransform().LocalPosition = position;
        object.GetTransform().LocalScale = scale;
        auto& renderer = object.AddComponent<Engine::MeshRenderer>();
        renderer.Mesh = mesh;
        renderer.SharedMaterial = material;
        return renderer;
    }

    // Starts on an assets folder of its own (the caller removes it) whose backdrop material has
    // the colour `hex`; a material of the name the game gives its backdrop has `otherHex`.
    std::filesystem::path StartWithBackground(const char* hex, const char* otherHex = "#00ff00")
    {
        Engine::RegisterEngineTypes();
        // The clock's tick count gives each call a folder name of its own.
        const auto assets = std::filesystem::temp_directory_path() /
                            ("tandrel-renderer-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(assets / "materials");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before Start opens the folder.
        std::ofstream(assets / "materials" / "Backdrop.json")
            << R"({ "Colors": { "_BaseColor": ")" << hex << R"(" } })";
        std::ofstream(assets / "materials" / "Background.json")
            << R"({ "Colors": { "_BaseColor": ")" << otherHex << R"(" } })";
        Start(assets);
        return assets;
    }

    // A game tile: the cell mesh squashed to a tenth, its top at y = 0.
    Engine::MeshRenderer& AddTile(float x, float z, Engine::Material* material)
    {
        // The cell mesh reaches from -0.5 to 0.5 in height. A tenth of that is 0.05 either way, so
        // a centre at -0.05 puts the top at 0. The width of 0.96 leaves a gap of 0.04 between
        // neighbours.
        return AddMesh("cell", {x, -0.05f, z}, {0.96f, 0.1f, 0.96f}, material);
    }

    // Draws the scene and keeps a copy of the pixels. A failed assertion in here ends only this
    // method, and the calling test goes on.
    void Draw()
    {
        s_rig.Target().Bind();
        s_rig.Renderer()->Render(Scene(), W, H);
        // Filled with zeros first, so a failed read cannot pass off the previous picture as this
        // one.
        _pixels.assign(static_cast<std::size_t>(W) * H * 4, 0);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Row 0 is the top of the screen.
    Rgba Pixel(int x, int y) const
    {
        // GL's first row is the bottom one, so y is turned over: the top left pixel (0, 0) is in
        // row 127 and starts at byte 127 * 72 * 4 = 36576.
        const std::size_t i = (static_cast<std::size_t>(H - 1 - y) * W + static_cast<std::size_t>(x)) * 4;
        return Rgba{_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]};
    }
    Rgba Centre() const { return Pixel(W / 2, H / 2); }

    // The pixel (row 0 at the top) where a point of the ground plane shows through `camera`,
    // by the projection the renderer draws with.
    static std::pair<int, int> GroundPixel(const Engine::Camera& camera, float x, float z)
    {
        // WorldToScreen counts y from the bottom and Pixel from the top, hence H minus y: 100.25
        // becomes 27.75 and so row 27. A point with no place on the screen gives (-1, -1), which
        // must not be passed to Pixel.
        const std::optional<Engine::Vector2> at = camera.WorldToScreen({x, 0.0f, z}, {W, H});
        if (!at)
            return {-1, -1};
        return {static_cast<int>(std::floor(at->x)), static_cast<int>(std::floor(static_cast<float>(H) - at->y))};
    }

    // The pixels that matched a test, as their number, mean position and bounding box. The box
    // starts inside out, so the first match sets all its sides.
    struct Blob {
        int Count = 0;
        float X = 0.0f, Y = 0.0f; // centroid
        int MinX = 1 << 30, MaxX = -1, MinY = 1 << 30, MaxY = -1;
    };
    // Goes over the whole picture and averages the positions of the matching pixels. With no match
    // the centroid stays at 0 and the box inside out, so callers check Count before using either.
    template <class Predicate>
    Blob Find(Predicate matches) const
    {
        Blob blob;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (matches(Pixel(x, y))) {
                    ++blob.Count;
                    blob.X += static_cast<float>(x);
                    blob.Y += static_cast<float>(y);
                    blob.MinX = std::min(blob.MinX, x);
                    blob.MaxX = std::max(blob.MaxX, x);
                    blob.MinY = std::min(blob.MinY, y);
                    blob.MaxY = std::max(blob.MaxY, y);
                }
        if (blob.Count > 0) {
            blob.X /= static_cast<float>(blob.Count);
            blob.Y /= static_cast<float>(blob.Count);
        }
        return blob;
    }
    // Judges by proportion and not by an exact colour, so the darker walls of a lit red cube count
    // too: (200, 40, 30) passes and (100, 60, 0) does not.
    static bool Reddish(const Rgba& p) { return p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b; }

    const GlesRenderer::Stats& Stats() const { return s_rig.Renderer()->LastStats(); }
    // What the last Draw read back, or the framebuffer as it is now.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
    // Reads the bound framebuffer without drawing, so a test can see whether something other than
    // Draw changed it.
    static std::vector<std::uint8_t> ReadNow()
    {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H * 4, 0);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static inline Tandrel::Testing::RendererRig s_rig;

private:
    // Declared before the materials its scene points at, which is why TearDown ends it explicitly.
    std::unique_ptr<Engine::Runtime> _runtime;
    std::deque<Engine::Material> _materials;
    std::vector<std::uint8_t> _pixels;
};

constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color Blue{0.0f, 0.0f, 1.0f, 1.0f};

// --- What reaches the screen ----------------------------------------------------------------

TEST_F(RendererTest, CubeShowsAtTheCentreOverTheClearColour)
{
    // Looks at half the cube's height, so the middle of the cube falls on the centre pixel.
    AddCamera({0.0f, 2.5f, -2.5f}, {0.0f, 0.5f, 0.0f});
    AddMesh("cube", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
    Draw();

    EXPECT_TRUE(Reddish(Centre())) << Centre().r << " " << Centre().g << " " << Centre().b;
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}})
        EXPECT_TRUE(Near(Pixel(x, y), FallbackClearColor, 1)) << "corner " << x << "," << y;
    // A plain box takes 12 triangles, two for each of its six sides.
    EXPECT_EQ(Stats().DrawCalls, 1);
    EXPECT_GT(Stats().Triangles, 12) << "the cube is rounded, not a plain box";
}

TEST_F(RendererTest, AWideFramebufferShowsTheSceneInACentredPortraitColumn)
{
    // A red floor far wider than any view: wherever the scene is drawn, it is red.
    AddTopDownCamera(0.0f, 4.0f, 0.0f);
    // The floor reaches 50 units each way from below a camera only 4 units up, so no edge of it
    // can come into view.
    AddMesh("cell", {0.0f, -0.05f, 0.0f}, {100.0f, 0.1f, 100.0f}, &NewMaterial(Red));
    // 128 x 72: the column is 40.5, so 41 pixels wide, from x = 43 to 83.
    constexpr int wide = 128;
    constexpr int tall = 72;
    ASSERT_TRUE(s_rig.Target().Resize(wide, tall));
    s_rig.Target().Bind();
    s_rig.Renderer()->Render(Scene(), wide, tall);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(wide) * tall * 4, 0);
    glReadPixels(0, 0, wide, tall, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The target is shared by the suite, so the size that Draw counts on is put back for the tests
    // that follow.
    ASSERT_TRUE(s_rig.Target().Resize(W, H));
    for (int x = 0; x < wide; ++x) {
        // Reads along the middle row only, which crosses both bands and the column between them.
        const std::size_t i = (static_cast<std::size_t>(tall / 2) * wide + static_cast<std::size_t>(x)) * 4;
        const Rgba p{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
        const bool inColumn = x >= 43 && x < 84;
        EXPECT_EQ(Reddish(p), inColumn) << "x " << x << ": " << p.r << " " << p.g << " " << p.b;
        if (!inColumn) {
            EXPECT_TRUE(Near(p, FallbackClearColor, 1)) << "band at x " << x;
        }
    }
}

TEST_F(RendererTest, WithoutACameraOnlyTheBackgroundMaterialIsShown)
{
    const std::filesystem::path assets = StartWithBackground("#336699");
    AddMesh("cube", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
    Draw();
    std::filesystem::remove_all(assets);

    const Color background{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
    // Counts the pixels that are not the background's colour. None may be left, although the scene
    // holds a red cube.
    EXPECT_EQ(Find([&](const Rgba& p) { return !Near(p, background, 1); }).Count, 0);
    EXPECT_EQ(Stats().DrawCalls, 0);
}

TEST_F(RendererTest, TheBackgroundPlaneShowsAsTheClearColourWithoutADraw)
{
    const std::filesystem::path assets = StartWithBackground("#336699");
    AddCamera({0.0f, 2.5f, -2.5f}, {0.0f, 0.5f, 0.0f});
    Engine::Material& background = Scene().GetAssets().Get<Engine::Material>("materials/Backdrop");
    // Lying below the cube and 40 units wide, this plane would add a second draw call if it were
    // drawn as a shape.
    AddMesh("plane", {0.0f, -0.3f, 0.0f}, {40.0f, 1.0f, 40.0f}, &background);
    AddMesh("cube", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
    Draw();
    std::filesystem::remove_all(assets);

    EXPECT_EQ(Stats().DrawCalls, 1) << "the cube only";
    EXPECT_TRUE(Reddish(Centre()));
    const Color colour{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}})
        EXPECT_TRUE(Near(Pixel(x, y), colour, 1)) << "corner " << x << "," << y;
}

TEST_F(RendererTest, AMaterialNotNamedAsTheBackdropIsDrawnLikeAnyOther)
{
    // The name the game's own backdrop has means nothing to the renderer unless it is told.
    const std::filesystem::path assets = StartWithBackground("#336699", "#00ff00");
    AddTopDownCamera(0.0f, 4.0f, 0.0f);
    // This material is green while the backdrop's own is blue-grey, so the centre pixel tells a
    // drawn plane from a cleared screen.
    Engine::Material& other = Scene().GetAssets().Get<Engine::Material>("materials/Background");
    AddMesh("plane", {0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f}, &other);
    Draw();
    std::filesystem::remove_all(assets);

    EXPECT_EQ(Stats().DrawCalls, 1);
    const Rgba centre = Centre();
    EXPECT_GT(centre.g, 200);
    EXPECT_LT(centre.r, 20);
    EXPECT_LT(centre.b, 20);
}

TEST(LabelAtlasMips, EachLevelIsTheRoundedMeanOfTheBlocksOfTheOneAbove)
{
    struct Case {
        const char* What;
        int Width, Height;
        std::vector<unsigned char> Pixels;
        int HalfWidth, HalfHeight;
        std::vector<unsigned char> Half;
    };
    // Each result is the mean of a block of two by two. In the rounding case the left block 0, 0,
    // 1, 0 has a mean of 0.25 and gives 0, and the right block 0, 1, 1, 1 has 0.75 and gives 1. In
    // the odd case (10 + 20 + 30 + 40) / 4 = 25, and the 99s are ignored. With a side of one,
    // pairs are averaged: 0 and 100 give 50.
    const Case cases[] = {
        {"two blocks", 4, 2, {0, 0, 255, 255, 0, 0, 255, 255}, 2, 1, {0, 255}},
        {"rounding to nearest", 4, 2, {0, 0, 0, 1, 1, 0, 1, 1}, 2, 1, {0, 1}},
        {"an odd side drops its last row and column", 3, 3, {10, 20, 99, 30, 40, 99, 99, 99, 99}, 1, 1, {25}},
        {"a side of one stays one", 1, 4, {0, 100, 200, 200}, 1, 2, {50, 200}},
        {"the last level", 1, 1, {77}, 1, 1, {77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Engine::Backends::HalveImage(c.Pixels, c.Width, c.Height), c.Half);
        // Checks the table against itself: the expected pixels have to match the size stated for
        // them.
        EXPECT_EQ(c.Half.size(), static_cast<std::size_t>(c.HalfWidth * c.HalfHeight));
    }
}

TEST_F(RendererTest, TileTopsShowTheirBlockColourOrElseTheMaterialColourUnchanged)
{
    // Centred between the tiles at x = 0 and x = 1, so both are in view.
    const Engine::Camera& camera = AddTopDownCamera(0.5f, 4.0f, 0.0f);
    Engine::Material& cells = NewMaterial({0.80f, 0.60f, 0.40f, 1.0f});
    const Color painted{0.20f, 0.45f, 0.85f, 1.0f};
    auto block = std::make_shared<Engine::ColorBlock>();
    block->SetColor("_BaseColor", painted);
    // The block recolours this one tile. Both tiles share the material, so setting the colour
    // there would have changed the plain one as well.
    AddTile(0.0f, 0.0f, &cells).SetPropertyBlock(block);
    AddTile(1.0f, 0.0f, &cells);
    Draw();

    auto [px, py] = GroundPixel(camera, 0.0f, 0.0f);
    EXPECT_TRUE(Near(Pixel(px, py), painted)) << "painted tile";
    std::tie(px, py) = GroundPixel(camera, 1.0f, 0.0f);
    EXPECT_TRUE(Near(Pixel(px, py), cells.GetColor("_BaseColor"))) << "plain tile";
}

TEST_F(RendererTest, EmissionAddsToTheLitColourAndSaturatesAtWhite)
{
    struct Case {
        const char* Name;
        Color Base;
        bool HasEmission;
        Color Emission;
        bool EmissionInBlock;
        Color Expected;
    };
    // The expected colours are sums cut off at 1: base 0.5 plus emission 0.25 gives 0.75, and 0.6
    // plus 1.5 would be 2.1 and shows as 1.0. Channels without emission keep the base.
    const Case cases[] = {
        {"no emission anywhere reads as black", {0.5f, 0.2f, 0.1f, 1.0f}, false, {}, false, {0.5f, 0.2f, 0.1f, 1.0f}},
        {"material emission", {0.5f, 0.2f, 0.1f, 1.0f}, true, {0.25f, 0.5f, 0.0f, 1.0f}, false, {0.75f, 0.7f, 0.1f, 1.0f}},
        {"block emission over a plain material", {0.5f, 0.2f, 0.1f, 1.0f}, true, {0.25f, 0.5f, 0.0f, 1.0f}, true,
         {0.75f, 0.7f, 0.1f, 1.0f}},
        {"HDR emission clamps", {0.6f, 0.6f, 0.6f, 1.0f}, true, {1.5f, 0.0f, 2.0f, 1.0f}, true, {1.0f, 0.6f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs its own scene, or tiles from earlier cases would lie in the same place.
        Start();
        AddTopDownCamera(0.0f, 3.0f, 0.0f);
        Engine::Material& material = NewMaterial(c.Base);
        Engine::MeshRenderer& tile = AddTile(0.0f, 0.0f, &material);
        if (c.HasEmission && c.EmissionInBlock) {
            auto block = std::make_shared<Engine::ColorBlock>();
            block->SetColor("_EmissionColor", c.Emission);
            tile.SetPropertyBlock(block);
        } else if (c.HasEmission) {
            material.SetColor("_EmissionColor", c.Emission);
        }
        Draw();
        EXPECT_TRUE(Near(Centre(), c.Expected));
    }
}

TEST_F(RendererTest, CubeTopsAreBrighterThanTheirWalls)
{
    // The game's view: behind the board and above it.
    AddCamera({0.0f, 2.2f, -2.2f}, {0.0f, 0.5f, 0.0f});
    const Color grey{0.6f, 0.6f, 0.6f, 1.0f};
    AddMesh("cube", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(grey));
    Draw();
    // Top face in the upper part of the cube's outline, the front wall in the lower part.
    const Blob cube = Find([](const Rgba& p) { return p.r > 60 && std::abs(p.r - p.g) < 4 && std::abs(p.r - p.b) < 4; });
    // Makes sure that the cube was found, since the positions below come from its bounding box.
    ASSERT_GT(cube.Count, 100);
    const int x = (cube.MinX + cube.MaxX) / 2;
    // Rows count from the top, so a fifth of the height below MinY is on the top face and a fifth
    // above MaxY is on the front wall. Staying off the very edges avoids the rounded rims and the
    // background.
    const Rgba top = Pixel(x, cube.MinY + (cube.MaxY - cube.MinY) / 5);
    const Rgba front = Pixel(x, cube.MaxY - (cube.MaxY - cube.MinY) / 5);
    EXPECT_TRUE(Near(top, grey, 6)) << "a top face under the light keeps its colour";
    // The wall has to be clearly darker, by more than 20 steps of 255, so that rounding or a faint
    // gradient cannot pass for shading.
    EXPECT_LT(front.r, top.r - 20) << "the wall facing the camera is darker";
}

TEST_F(RendererTest, SeeThroughShapesBlendFarToNearOverOpaqueOnes)
{
    AddTopDownCamera(0.0f, 3.0f, 0.0f);
    // Made near first and the floor last, so neither order in the scene nor creation
    // order can be what gets it right.
    AddMesh("plane", {0.0f, 0.4f, 0.0f}, {1.5f, 1.0f, 1.5f}, &NewMaterial({0.0f, 0.0f, 1.0f, 0.5f}));
    // The farther of the two see-through planes, so it has to be blended before the blue one above
    // it.
    AddMesh("plane", {0.0f, 0.2f, 0.0f}, {1.5f, 1.0f, 1.5f}, &NewMaterial({1.0f, 0.0f, 0.0f, 0.5f}));
    AddMesh("plane", {0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 3.0f}, &NewMaterial({1.0f, 1.0f, 1.0f, 1.0f}));
    // Half red over white gives (1, 0.5, 0.5), and half blue over that gives (0.5, 0.25, 0.75).
    // Blended the other way round the result would be (0.75, 0.25, 0.5), so the colour shows the
    // order.
    Draw();
    // White, then half red, then half blue.
    EXPECT_TRUE(Near(Centre(), {0.5f, 0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(Stats().DrawCalls, 3);
}

TEST_F(RendererTest, WorldAxesPointTheWayThePlayerSwipes)
{
    // From the -z side looking down at the board, as the level camera does: +x is to the
    // right, +z is up the screen.
    struct Case {
        const char* Name;
        Vector3 Position;
        int Right; // -1 left of the reference, +1 right, 0 about level
        int Up;    // -1 lower on screen, +1 higher
    };
    const Case cases[] = {
        {"+x", {1.5f, 0.0f, 0.0f}, 1, 0},
        {"-x", {-1.5f, 0.0f, 0.0f}, -1, 0},
        {"+z", {0.0f, 0.0f, 1.5f}, 0, 1},
        {"-z", {0.0f, 0.0f, -1.5f}, 0, -1},
    };
    // Draws one small red cube at the given place in a scene of its own and returns where it
    // appeared. The view is the same each time, so the results can be compared.
    auto centroidOf = [&](const Vector3& position) {
        Start();
        AddCamera({0.0f, 4.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
        AddMesh("cube", position, {0.4f, 0.4f, 0.4f}, &NewMaterial(Red));
        Draw();
        return Find(Reddish);
    };
    const Blob reference = centroidOf({0.0f, 0.0f, 0.0f});
    ASSERT_GT(reference.Count, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Blob moved = centroidOf(c.Position);
        ASSERT_GT(moved.Count, 10);
        const float dx = moved.X - reference.X;
        // Rows grow downwards, so the subtraction is turned round to make a positive value mean
        // higher on the screen.
        const float up = reference.Y - moved.Y;
        // Multiplying by the expected sign lets one comparison serve both directions: a shift of
        // -12 with Right = -1 becomes 12. An axis that should not matter may move only a little.
        if (c.Right != 0) {
            EXPECT_GT(dx * static_cast<float>(c.Right), 5.0f);
        } else {
            EXPECT_LT(std::fabs(dx), 1.0f);
        }
        if (c.Up != 0) {
            EXPECT_GT(up * static_cast<float>(c.Up), 3.0f);
        } else {
            EXPECT_LT(std::fabs(up), 3.0f);
        }
    }
}

TEST_F(RendererTest, LabelLyingOnACubeReadsUprightAndUnmirroredInItsColour)
{
    AddCamera({0.0f, 2.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
    // As the cube template lays its label on the top face.
    Engine::SceneObject& object = Scene().CreateObject("Label");
    // Text stands in the object's xy plane. A quarter turn about x lays it flat and turns its
    // upward direction to +z, which is up the screen from this camera.
    object.GetTransform().LocalRotation = Engine::Quaternion(glm::radians(Vector3{90.0f, 0.0f, 0.0f}));
    auto& label = object.AddComponent<Engine::TextLabel>();
    label.Text = "L";
    label.FontSize = 1.5f;
    label.Color = {0.1f, 0.8f, 0.3f, 1.0f};
    Draw();

    // Only pixels close to the label's full colour count, which leaves out the blended edges of
    // the strokes.
    const Blob ink = Find([&](const Rgba& p) { return Near(p, label.Color, 8); });
    ASSERT_GT(ink.Count, 40) << "the label's own colour shows where its strokes are solid";
    // An L carries its weight on the left (the stem) and at the bottom (the foot).
    const float middleX = 0.5f * static_cast<float>(ink.MinX + ink.MaxX);
    const float middleY = 0.5f * static_cast<float>(ink.MinY + ink.MaxY);
    // Compares the mean position with the middle of the bounding box. The stem pulls the mean to
    // the left, and the foot pulls it down, which is a larger y since rows count from the top.
    EXPECT_LT(ink.X, middleX - 1.0f) << "mirrored left to right";
    EXPECT_GT(ink.Y, middleY + 1.0f) << "upside down";
    EXPECT_LT(std::fabs(middleX - static_cast<float>(W) * 0.5f), 3.0f) << "the text is centred on its object";
    EXPECT_EQ(Stats().DrawCalls, 1);
}

TEST_F(RendererTest, LabelOnTheVerySurfaceOfACubeStillShowsWhole)
{
    // The same label lifted clear of the top and lying exactly on it must cover the same
    // pixels: the surface under it may not break it up.
    auto inkOn = [&](float lift) {
        Start();
        AddCamera({0.0f, 2.6f, -1.6f}, {0.0f, 1.0f, 0.0f});
        AddMesh("cube", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, &NewMaterial({0.1f, 0.1f, 0.1f, 1.0f}));
        Engine::SceneObject& object = Scene().CreateObject("Label");
        // The cube mesh is 1 high from its base at 0, so a lift of 0 puts the text in exactly the
        // same plane as the top face.
        object.GetTransform().LocalPosition = {0.0f, 1.0f + lift, 0.0f};
        object.GetTransform().LocalRotation = Engine::Quaternion(glm::radians(Vector3{90.0f, 0.0f, 0.0f}));
        auto& label = object.AddComponent<Engine::TextLabel>();
        label.Text = "88";
        label.FontSize = 0.8f;
        Draw();
        // The cube's 0.1 grey is about 26 of 255, far below this limit, so what is counted is the
        // text.
        return Find([](const Rgba& p) { return p.r > 128; }).Count;
    };
    const int lifted = inkOn(0.005f);
    // Guards the comparison below, which would also hold if neither label showed.
    ASSERT_GT(lifted, 100);
    // The allowed difference is a tenth of the count, rounded down: 250 pixels may vary by 25.
    EXPECT_NEAR(inkOn(0.0f), lifted, lifted / 10);
}

TEST_F(RendererTest, HiddenThingsAreNotDrawn)
{
    struct Case {
        const char* Name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each gets both the cube and its parent and uses the one it needs.
        void (*Hide)(Engine::MeshRenderer&, Engine::SceneObject& parent);
    };
    const Case cases[] = {
        {"inactive object", [](Engine::MeshRenderer& r, Engine::SceneObject&) { r.Object().SetActive(false); }},
        {"inactive parent", [](Engine::MeshRenderer&, Engine::SceneObject& p) { p.SetActive(false); }},
        {"disabled renderer", [](Engine::MeshRenderer& r, Engine::SceneObject&) { r.SetEnabled(false); }},
        {"not visible", [](Engine::MeshRenderer& r, Engine::SceneObject&) { r.Visible = false; }},
        {"fully transparent", [](Engine::MeshRenderer& r, Engine::SceneObject&) {
             // An alpha of 0 set by a block while the shared material stays opaque, so the
             // renderer has to judge the colour that applies to this object.
             auto block = std::make_shared<Engine::ColorBlock>();
             block->SetColor("_BaseColor", {1.0f, 0.0f, 0.0f, 0.0f});
             r.SetPropertyBlock(block);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        AddCamera({0.0f, 2.5f, -2.5f}, {0.0f, 0.5f, 0.0f});
        Engine::SceneObject& parent = Scene().CreateObject("Parent");
        Engine::MeshRenderer& cube = AddMesh("cube", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red), &parent);
        c.Hide(cube, parent);
        Draw();
        EXPECT_TRUE(Near(Centre(), FallbackClearColor, 1));
        // The pixels alone would not tell an object skipped from one drawn without a trace; the
        // count of draw calls does.
        EXPECT_EQ(Stats().DrawCalls, 0);
    }
}

TEST_F(RendererTest, AnUnknownMeshDrawsNothingAndIsReportedOnce)
{
    // Made before anything is drawn, so it catches the warning from the first Draw.
    Engine::LogCapture log;
    AddCamera({0.0f, 2.5f, -2.5f}, {0.0f, 0.5f, 0.0f});
    AddMesh("teapot", {0.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
    AddMesh("teapot", {0.5f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
    Draw();
    // Two objects in two frames give four occasions to warn, and one warning is expected.
    Draw();
    EXPECT_TRUE(Near(Centre(), FallbackClearColor, 1));
    EXPECT_EQ(Stats().DrawCalls, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "teapot"));
}

TEST_F(RendererTest, TheFirstActiveEnabledCameraIsTheEye)
{
    // Two cameras, one over a red cube and one over a blue one.
    enum class First { Usable, Disabled, Inactive };
    struct Case {
        const char* Name;
        First FirstCamera;
        bool ExpectRed;
    };
    const Case cases[] = {
        {"both usable: the first in the scene", First::Usable, true},
        {"first disabled", First::Disabled, false},
        {"first on an inactive object", First::Inactive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        // The cubes are 20 units apart and each camera looks at its own from the same offset, so
        // the colour at the centre names the camera in use.
        Engine::Camera& first = AddCamera({-10.0f, 2.5f, -2.5f}, {-10.0f, 0.5f, 0.0f});
        if (c.FirstCamera == First::Disabled)
            first.SetEnabled(false);
        else if (c.FirstCamera == First::Inactive)
            first.Object().SetActive(false);
        AddCamera({10.0f, 2.5f, -2.5f}, {10.0f, 0.5f, 0.0f});
        AddMesh("cube", {-10.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Red));
        AddMesh("cube", {10.0f, 0.0f, 0.0f}, Engine::VectorOne, &NewMaterial(Blue));
        Draw();
        const Rgba centre = Centre();
        if (c.ExpectRed) {
            // Lighting and the angle change the exact shade, so the test asks only which colour
            // clearly dominates.
            EXPECT_GT(centre.r, 2 * centre.b);
        } else {
            EXPECT_GT(centre.b, 2 * centre.r);
        }
    }
}

TEST_F(RendererTest, NearerShapesHideFartherOnesWhateverTheirOrder)
{
    AddTopDownCamera(0.0f, 4.0f, 0.0f);
    // The cube stands on the tile; either may come first in the scene.
    for (bool cubeFirst : {true, false}) {
        SCOPED_TRACE(cubeFirst ? "cube made first" : "tile made first");
        // The scene is rebuilt for each order, with everything the same but which shape is made
        // first.
        Start();
        AddTopDownCamera(0.0f, 4.0f, 0.0f);
        Engine::Material& red = NewMaterial(Red);
        Engine::Material& blue = NewMaterial(Blue);
        if (cubeFirst)
            AddMesh("cube", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &red);
        AddMesh("cell", {0.0f, -0.05f, 0.0f}, {3.0f, 0.1f, 3.0f}, &blue);
        if (!cubeFirst)
            AddMesh("cube", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &red);
        Draw();
        // The cube's top faces straight up and should show its material colour unchanged, as the
        // tile tops do. Blue here would mean that the tile below had been drawn over it.
        EXPECT_TRUE(Near(Centre(), Red));
    }
}

TEST_F(RendererTest, TrailRunsFromItsStartColourToAFadedOldEnd)
{
    // High enough that the whole run fits across a portrait picture.
    const Engine::Camera& camera = AddTopDownCamera(0.0f, 6.0f, 0.0f);
    Engine::SceneObject& mover = Scene().CreateObject("Mover");
    auto& trail = mover.AddComponent<Engine::TrailRenderer>();
    const Color yellow{1.0f, 0.9f, 0.0f, 1.0f};
    trail.StartColor = yellow;
    trail.EndColor = {0.0f, 0.6f, 1.0f, 1.0f};
    trail.Time = 1.0f;
    trail.Width = 0.6f;
    // Half a second of travel from x = -1.5 to x = 1.5 along z = 0.
    for (int frame = 0; frame <= 30; ++frame) {
        // 31 positions a tenth apart, from -1.5 to -1.5 + 30 * 0.1 = 1.5. The object moves before
        // the frame runs, so that frame's update sees the new place.
        mover.GetTransform().LocalPosition = {-1.5f + 0.1f * static_cast<float>(frame), 0.0f, 0.0f};
        Scene().RunFrame();
    }
    // Makes sure that the trail recorded a fair number of positions before its look is judged.
    ASSERT_GE(trail.Points().size(), 20u);
    Draw();

    // Both samples lie 0.2 inside the ends of the run. The third is 0.8 to the side, well outside
    // the ribbon, which reaches 0.3 either way at a width of 0.6.
    auto [newX, newY] = GroundPixel(camera, 1.3f, 0.0f);
    auto [oldX, oldY] = GroundPixel(camera, -1.3f, 0.0f);
    auto [offX, offY] = GroundPixel(camera, 0.0f, 0.8f);
    const Rgba young = Pixel(newX, newY);
    const Rgba old = Pixel(oldX, oldY);
    const Rgba beside = Pixel(offX, offY);
    EXPECT_TRUE(Near(young, yellow, 25)) << "the young end is nearly solid start colour";
    // The start colour has no blue and the end colour is full blue, so blue rises with age, while
    // the falling red below also shows the fading.
    EXPECT_GT(old.b, young.b + 40) << "the old end has turned towards the end colour";
    EXPECT_LT(old.r, young.r - 80) << "and faded";
    // Compared with the bare background beside the ribbon, since a ribbon that had faded out
    // completely would look just like it.
    EXPECT_GT(old.r + old.g, beside.r + beside.g + 60) << "but not gone yet";
    EXPECT_TRUE(Near(beside, FallbackClearColor, 1)) << "nothing beside the ribbon";
}

TEST_F(RendererTest, OneDrawPerMeshAndOneForAllText)
{
    AddCamera({0.0f, 3.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    Engine::Material& white = NewMaterial({1.0f, 1.0f, 1.0f, 1.0f});
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        AddMesh("cube", {x, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &white);
        Engine::SceneObject& label = Scene().CreateObject("Label");
        label.GetTransform().LocalPosition = {x, 0.51f, 0.0f};
        label.AddComponent<Engine::TextLabel>().Text = "64";
    }
    Draw();
    // Three cubes take a call each and the three labels one together, which makes four.
    EXPECT_EQ(Stats().DrawCalls, 4);
}

// --- At rest --------------------------------------------------------------------------------

TEST_F(RendererTest, LettingGoOfTheLastFrameChangesNeitherItsPixelsNorTheNextFrame)
{
    AddCamera({0.0f, 3.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    Engine::Material& red = NewMaterial(Red);
    // Half transparent, so the scene has an opaque shape, a blended one and text, and all three
    // have to survive the release.
    Engine::Material& glass = NewMaterial({0.0f, 0.0f, 1.0f, 0.5f});
    AddMesh("cube", {-0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &red);
    AddMesh("cube", {0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &glass);
    Engine::SceneObject& label = Scene().CreateObject("Label");
    label.GetTransform().LocalPosition = {-0.5f, 0.26f, 0.0f};
    label.AddComponent<Engine::TextLabel>().Text = "64";
    Draw();
    // A copy, because the second Draw below overwrites the fixture's own pixels.
    const std::vector<std::uint8_t> shown = Pixels();

    s_rig.Renderer()->ReleaseFrameMemory();
    // Read without drawing, so a difference can come only from the release. Comparing inside
    // EXPECT_TRUE keeps a failure from printing both pictures, 36864 bytes each.
    EXPECT_TRUE(ReadNow() == shown) << "the frame on screen was touched";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Draw();
    EXPECT_TRUE(Pixels() == shown) << "the frame after differs from the one before";
}

TEST_F(RendererTest, ASoftwareRasteriserLetsGoOfTheLastFramesBinsAtRest)
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // glGetString may return null, so the name is tested before it is made into a string.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name || std::string(name).find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "the bins kept are Mesa's llvmpipe's; this is " << (name ? name : "an unnamed renderer");
    AddCamera({0.0f, 9.0f, -9.0f}, {0.0f, 0.0f, 0.0f});
    Engine::Material& red = NewMaterial(Red);
    // 11 by 11 gives 121 cubes, enough geometry for the memory kept for it to stand out from other
    // use of the heap.
    for (int x = -5; x <= 5; ++x)
        for (int z = -5; z <= 5; ++z)
            AddMesh("cube", {static_cast<float>(x), 0.0f, static_cast<float>(z)}, {0.8f, 0.8f, 0.8f}, &red);
    Draw();
    // Waits until the drawing is done, so the first figure holds what stays behind after a frame
    // and not work still under way.
    glFinish();
    // The number of bytes that malloc has handed out and not got back, across the process.
    const std::size_t held = mallinfo2().uordblks;
    s_rig.Renderer()->ReleaseFrameMemory();
    const std::size_t after = mallinfo2().uordblks;
    // Each triangle binned takes its plane equations and inputs, well over a hundred bytes.
    EXPECT_GT(held, after + static_cast<std::size_t>(Stats().Triangles) * 64)
        << Stats().Triangles << " triangles drawn; " << held << " bytes in use before, " << after << " after";
#else
    GTEST_SKIP() << "needs glibc's heap figures";
#endif
}

TEST_F(RendererTest, ItsProgramsAreKeptAsDriverBinariesAndDrawTheSameFromThem)
{
    if (!Tandrel::Testing::DriverOffersProgramBinaries())
        GTEST_SKIP() << "this driver offers no program binaries";
    AddCamera({0.0f, 3.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    AddMesh("cube", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, &NewMaterial(Red));
    Engine::SceneObject& label = Scene().CreateObject("Label");
    label.GetTransform().LocalPosition = {0.0f, 0.26f, 0.0f};
    label.AddComponent<Engine::TextLabel>().Text = "8";
    Draw();
    // The reference picture, drawn by the suite's own renderer. Each renderer below has to match
    // it exactly.
    const std::vector<std::uint8_t> fromSource = Pixels();

    namespace fs = std::filesystem;
    const auto folder = fs::temp_directory_path() /
                        ("tandrel-renderer-programs-" +
                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The program each kept file is for, by the name it starts with.
    auto kept = [&] {
        // Maps the part of the name before the first dash to the file. Before the first start
        // there is no folder, which gives an empty map. Two files for one program would share an
        // entry.
        std::map<std::string, fs::path> files;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                files[name.substr(0, name.find('-'))] = entry.path();
            }
        return files;
    };
    // What a start finds: nothing, an earlier start's binaries, or those spoilt — one full of
    // garbage, the other stamped with a binary format no driver offers.
    enum class Finds { Nothing, Binaries, Spoilt };
    // The rows depend on their order, since each start finds what the one before it left. The last
    // row shows that the spoilt files were replaced by good ones.
    const struct {
        const char* What;
        Finds Cache;
        bool FromCache;
    } starts[] = {
        {"the first start", Finds::Nothing, false},
        {"a start that finds the binaries", Finds::Binaries, true},
        {"a start that finds them spoilt", Finds::Spoilt, false},
        {"the start after that", Finds::Binaries, true},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.What);
        if (start.Cache == Finds::Spoilt) {
            const auto files = kept();
            // Stops here if a file is missing, because at() below would throw.
            ASSERT_EQ(files.size(), 2u);
            // Replaces the whole file, so nothing of the real binary is left in it.
            std::ofstream(files.at("lit"), std::ios::binary | std::ios::trunc) << std::string(4096, '\x5a');
            // Opened for reading and writing so that the file is not cut to nothing: only its
            // first four bytes change and the rest of the binary stays.
            std::fstream stream(files.at("stream"), std::ios::binary | std::ios::in | std::ios::out);
            // The length is given because the text holds zero bytes, which would otherwise end it
            // early.
            stream.write("\xad\xde\x00\x00", 4);
        }
        GlesRenderer renderer(FontFile, Engine::Backends::SceneContent{"materials/Backdrop"});
        // The folder has to be known before Initialize, which is where the programs are made and
        // the kept files would be used.
        renderer.SetProgramCache(folder);
        std::string error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        EXPECT_EQ(renderer.ProgramsFromCache(), start.FromCache);
        const auto files = kept();
        // Both files must be there after each start, whether they were found good, found spoilt or
        // not found at all.
        EXPECT_EQ(files.size(), 2u);
        EXPECT_TRUE(files.count("lit") && files.count("stream"));
        s_rig.Target().Bind();
        renderer.Render(Scene(), W, H);
        EXPECT_TRUE(ReadNow() == fromSource);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// --- Shapes, without a GPU ----------------------------------------------------------------

struct Edge {
    // An edge of a mesh as two welded end points, ordered so that it can be the key of a map. The
    // caller puts the smaller end first.
    std::tuple<long, long, long> A, B;
    bool operator<(const Edge& o) const { return std::tie(A, B) < std::tie(o.A, o.B); }
};

// Snaps a position to a grid of a ten-thousandth, so 0.43 becomes 4300. Vertices that share a
// place but have different normals come out as one point, without which each hard edge would look
// like a crack.
std::tuple<long, long, long> Weld(const Vector3& p)
{
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST(BuiltInMeshes, AreWellFormedAndSizedForTheBoard)
{
    struct Case {
        const char* Name;
        // For the cube, cell, plane and pad these are the exact extents. For the other shapes they
        // are limits to stay within.
        Vector3 Min;
        Vector3 Max;
        bool Closed;
        Vector3 GameScale; // how the templates stretch it
    };
    const Case cases[] = {
        {"cube", {-0.43f, 0.0f, -0.43f}, {0.43f, 1.0f, 0.43f}, true, {1.0f, 0.9f, 1.0f}},
        {"cell", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, {0.96f, 0.1f, 0.96f}},
        // A chevron lies beside the cube it points out of, reaching into the next cell, no further.
        {"arrow", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, false, {1.0f, 1.0f, 1.0f}},
        {"arrow-rim", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, false, {1.0f, 1.0f, 1.0f}},
        {"plane", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false, {40.0f, 1.0f, 40.0f}},
        {"burst", {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}, false, {1.0f, 1.0f, 1.0f}},
        {"pad", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false, {1.12f, 1.0f, 1.12f}},
        // The hand hangs back from its fingertip, within a cell.
        {"hand", {-0.5f, 0.0f, -0.8f}, {0.5f, 0.0f, 0.05f}, false, {1.0f, 1.0f, 1.0f}},
        {"hand-rim", {-0.5f, 0.0f, -0.8f}, {0.5f, 0.0f, 0.05f}, false, {1.0f, 1.0f, 1.0f}},
    };
    // Ties the table to the renderer's list, so a mesh added there needs a row here.
    ASSERT_EQ(std::size(cases), Engine::Backends::BuiltInMeshNames.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MeshData mesh;
        ASSERT_TRUE(Engine::Backends::BuildMesh(c.Name, mesh));
        ASSERT_FALSE(mesh.Indices.empty());
        ASSERT_EQ(mesh.Indices.size() % 3, 0u);

        // Starts inside out, with one value for all three axes, so the first vertex sets both
        // corners.
        Vector3 low{1e9f}, high{-1e9f};
        for (const auto& v : mesh.Vertices) {
            low = glm::min(low, v.Position);
            high = glm::max(high, v.Position);
            EXPECT_NEAR(glm::length(v.Normal), 1.0f, 1e-4f);
        }
        if (c.Name == std::string("cube") || c.Name == std::string("cell") || c.Name == std::string("plane") ||
            c.Name == std::string("pad")) {
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(low[a], c.Min[a], 1e-5f) << "axis " << a;
                EXPECT_NEAR(high[a], c.Max[a], 1e-5f) << "axis " << a;
            }
        } else {
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(low, c.Min)) && glm::all(glm::lessThanEqual(high, c.Max)));
            // Staying inside the limits is also true of a tiny shape, so the longer side must
            // reach a minimum as well.
            EXPECT_GT(std::max(high.x - low.x, high.z - low.z), 0.3f) << "big enough to see";
        }

        std::map<Edge, int> edges;
        float volume = 0.0f;
        float worst = 1.0f;
        for (std::size_t i = 0; i < mesh.Indices.size(); i += 3) {
            ASSERT_LT(mesh.Indices[i + 2], mesh.Vertices.size());
            const auto& a = mesh.Vertices[mesh.Indices[i]];
            const auto& b = mesh.Vertices[mesh.Indices[i + 1]];
            const auto& d = mesh.Vertices[mesh.Indices[i + 2]];
            // Points the way the winding faces, and its length is twice the triangle's area.
            // Triangles with next to no area have no usable direction and are left out of the
            // checks on normals.
            const Vector3 face = glm::cross(b.Position - a.Position, d.Position - a.Position);
            // The winding is what culling keeps; it must agree with the normals we light.
            if (glm::length(face) > 1e-7f) {
                EXPECT_GT(glm::dot(face, a.Normal + b.Normal + d.Normal), 0.0f) << "triangle " << i / 3;
                // Smooth normals lean away from the flat facets between them, never far:
                // far means the light would land on a different surface than the one drawn.
                // Judged on the shape as the game stretches it, which is what is lit.
                const Vector3 k = c.GameScale;
                // The edges are stretched first and the facet's normal taken from them, since an
                // uneven scale changes the angle of a slope.
                const Vector3 stretched =
                    glm::normalize(glm::cross((b.Position - a.Position) * k, (d.Position - a.Position) * k));
                // Normals are divided by the scale where positions are multiplied, which keeps
                // them at right angles to the stretched surface. With a height scale of 0.1, a
                // normal of (0.6, 0.8) becomes (0.6, 8) and points almost straight up, as the
                // flattened slope does.
                for (const auto* corner : {&a, &b, &d})
                    worst = std::min(worst, glm::dot(stretched, glm::normalize(corner->Normal / k)));
            }
            // Adds the signed volume of the tetrahedron between the origin and the triangle. For a
            // closed shape the parts outside cancel, and the sum is its volume, positive if the
            // faces are wound outwards.
            volume += glm::dot(a.Position, glm::cross(b.Position, d.Position)) / 6.0f;
            for (auto [p, q] : {std::pair{&a, &b}, {&b, &d}, {&d, &a}}) {
                auto wp = Weld(p->Position), wq = Weld(q->Position);
                // An edge whose ends weld into one point has no length and is ignored. Sorting the
                // ends makes the two triangles beside an edge count under the same key, though
                // they run along it in opposite directions.
                if (wp != wq)
                    ++edges[wq < wp ? Edge{wq, wp} : Edge{wp, wq}];
            }
        }
        // A cosine of 0.9 is an angle of about 26 degrees.
        EXPECT_GT(worst, 0.9f) << "a normal strays from its surface";
        if (c.Closed) {
            // In a surface without gaps each edge belongs to exactly two triangles. One means a
            // hole beside it, and more than two means that surfaces run into each other.
            int open = 0;
            for (const auto& [edge, count] : edges)
                open += count != 2 ? 1 : 0;
            EXPECT_EQ(open, 0) << "a closed shape shows no cracks";
            const Vector3 box = high - low;
            EXPECT_GT(volume, 0.0f) << "faces point outwards";
            // Rounded edges take something away from the full box, so the volume has to stay below
            // it.
            EXPECT_LT(volume, box.x * box.y * box.z);
        }
    }
}

TEST(BuiltInMeshes, RoundingLeavesTheFlatMiddleOfTheTopUp)
{
    // The cube top must show its palette colour across most of its face, not just a point.
    MeshData cube;
    ASSERT_TRUE(Engine::Backends::BuildMesh("cube", cube));
    float flatWidth = 0.0f;
    // Looks for vertices at full height whose normal points straight up, which are those of the
    // flat part. The mesh is centred on x = 0, so twice the largest distance from it is the flat
    // part's width.
    for (const auto& v : cube.Vertices)
        if (v.Position.y > 0.999f && v.Normal.y > 0.9999f)
            flatWidth = std::max(flatWidth, 2.0f * std::fabs(v.Position.x));
    EXPECT_GT(flatWidth, 0.6f);
    // 0.86 is the cube's whole width, from -0.43 to 0.43. A flat part that wide would leave no
    // room for rounding.
    EXPECT_LT(flatWidth, 0.86f) << "the edges are rounded";
}

TEST(BuiltInMeshes, UnknownNamesBuildNothing)
{
    MeshData mesh;
    // Something is put in first, to show that a failed build empties the mesh and does not leave
    // old shapes in it.
    mesh.Indices.push_back(0);
    EXPECT_FALSE(Engine::Backends::BuildMesh("teapot", mesh));
    EXPECT_TRUE(mesh.Indices.empty() && mesh.Vertices.empty());
}

// --- Glyph layout, without a GPU --------------------------------------------------------

class GlyphLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The font is baked once for the suite. If that fails the pointer is dropped, and SetUp
        // then fails each test with the reason kept in s_error.
        s_font = std::make_unique<Engine::Backends::FontAtlas>();
        if (!s_font->Bake(FontFile, 64.0f, s_error))
            s_font.reset();
    }
    static void TearDownTestSuite() { s_font.reset(); }
    void SetUp() override { ASSERT_TRUE(s_font) << s_error; }

    static inline std::unique_ptr<Engine::Backends::FontAtlas> s_font;
    static inline std::string s_error;
};

TEST_F(GlyphLayout, NumbersReadLeftToRightCentredOnTheOrigin)
{
    std::vector<Engine::Backends::GlyphQuad> quads;
    s_font->Layout("128", 2.0f, quads);
    ASSERT_EQ(quads.size(), 3u);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    // Collects the box around all digits while checking that each begins to the right of the one
    // before.
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(quads[i].Min.x, quads[i - 1].Min.x);
        }
        // The atlas's top row belongs to the glyph's top edge.
        EXPECT_LT(quads[i].UvTopLeft.y, quads[i].UvBottomRight.y);
        left = std::min(left, quads[i].Min.x);
        right = std::max(right, quads[i].Max.x);
        bottom = std::min(bottom, quads[i].Min.y);
        top = std::max(top, quads[i].Max.y);
    }
    // Edges at equal distances either side of the origin add up to zero. The limit for the height
    // is looser than the one for the width.
    EXPECT_NEAR(left + right, 0.0f, 0.02f);
    EXPECT_NEAR(bottom + top, 0.0f, 0.06f);
    // Font size is the em: digits stand about three quarters of it.
    EXPECT_NEAR(top - bottom, 0.73f * 2.0f, 0.15f);
}

TEST_F(GlyphLayout, EachCharacterIsOneQuadAndSpacesNone)
{
    // The bytes C3 A9 are one character in UTF-8, so that word gives four quads and not five.
    // Spaces and line breaks move the position but draw nothing.
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0}, {" ", 0}, {"7", 1}, {"2 048", 4}, {"Level 12", 7}, {"caf\xC3\xA9", 4}, {"1\n2", 2}};
    std::vector<Engine::Backends::GlyphQuad> quads;
    for (const auto& [text, count] : cases) {
        // Emptied for each text, so that the count is of this text alone.
        quads.clear();
        s_font->Layout(text, 1.0f, quads);
        EXPECT_EQ(quads.size(), count) << '"' << text << '"';
    }
}

TEST_F(GlyphLayout, LinesStackDownwardsAroundTheOrigin)
{
    std::vector<Engine::Backends::GlyphQuad> quads;
    s_font->Layout("1\n2", 1.0f, quads);
    ASSERT_EQ(quads.size(), 2u);
    // Here y grows upwards, so even the bottom of the first line has to be above the top of the
    // second.
    EXPECT_GT(quads[0].Min.y, quads[1].Max.y) << "the first line is on top";
    // The top of the block and its bottom are equally far from the origin, so the two lines are
    // centred as a whole.
    EXPECT_NEAR(quads[0].Max.y + quads[1].Min.y, 0.0f, 0.05f);
}

// The renderer hands the pixels to the GPU and keeps no copy; the labels are still laid out
// from the metrics alone.
TEST(GlyphAtlas, HandingThePixelsOverLeavesTheLayoutAsItWas)
{
    Engine::Backends::FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.Bake(FontFile, 32.0f, error)) << error;
    std::vector<Engine::Backends::GlyphQuad> before;
    // The text has a space, a line break and lines of different length, so advances, line spacing
    // and centring all enter into the result.
    font.Layout("2 048\nLevel 12", 1.5f, before);
    const std::vector<unsigned char> pixels = font.TakePixels();
    // The atlas has one byte per pixel.
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(font.Width()) * static_cast<std::size_t>(font.Height()));
    EXPECT_TRUE(font.Pixels().empty());
    std::vector<Engine::Backends::GlyphQuad> after;
    font.Layout("2 048\nLevel 12", 1.5f, after);
    // Has to hold before the loop, which reads both lists with the same index.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Compared exactly and without a tolerance: the same text, size and metrics have to give
        // the very same numbers.
        EXPECT_EQ(after[i].Min, before[i].Min) << i;
        EXPECT_EQ(after[i].Max, before[i].Max) << i;
        EXPECT_EQ(after[i].UvTopLeft, before[i].UvTopLeft) << i;
        EXPECT_EQ(after[i].UvBottomRight, before[i].UvBottomRight) << i;
    }
}

} // namespace
