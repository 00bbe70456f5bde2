/*
 * Boots the real levels into an off-screen GLES context and draws the same moment several times
 * with different objects hidden, so a pixel that differs between two pictures belongs to what was
 * hidden. Boot steps a fixed clock until the level takes swipes, Draw renders and reads the target
 * back, and the tests then count pixels by comparing pictures. The rig with its GL context is
 * shared by the whole suite, while the runtime is rebuilt for each boot. The helpers that find
 * cubes look them up through services, so they need a successful Boot first, and the pointers they
 * return belong to that boot's scene.
 */
#include "app/tandrel/Presentation.h"
#include "support/LevelReady.h"
#include "engine/backends/GlesRenderer.h"

#include "window/OffscreenGl.h"

#include "levels/LoadingScreen.h"
#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/Haptic.h"
#include "shell/GameTypes.h"
#include "views/CubeView.h"
#include "views/TutorialHand.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

// A copy of the target's pixels, kept so that drawings can still be compared after later ones have
// overwritten the target.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba; // bottom row first, as GL reads it

    // Packs the colour as 0xRRGGBB and leaves alpha out, so comparing two pictures ignores alpha:
    // red 255, green 128, blue 0 gives 0xFF8000. There is no bounds check; x must lie in [0,
    // Width) and y in [0, Height).
    std::uint32_t At(int x, int y) const
    {
        // Four bytes per pixel, rows from the bottom: at width 720 the pixel (3, 2) starts at (2 *
        // 720 + 3) * 4 = 5772.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
        return static_cast<std::uint32_t>(Rgba[i]) << 16 | static_cast<std::uint32_t>(Rgba[i + 1]) << 8 | Rgba[i + 2];
    }
    // The plain mean of the three channels, rounded down. A strong colour is not light by this
    // measure: full yellow gives 510 / 3 = 170, so the tests' limit of 235 is passed by near-white
    // pixels alone.
    int Brightness(int x, int y) const
    {
        const std::uint32_t c = At(x, y);
        return static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
    }
};

// Screen boxes in pixels, bottom row 0.
struct Box {
    // The box starts inside out, so the first Add sets all four sides and Empty needs no flag:
    // adding (5, 7) to a new box gives 5..5 by 7..7.
    int MinX = 1 << 30, MinY = 1 << 30, MaxX = -1, MaxY = -1;
    bool Empty() const { return MaxX < MinX; }
    void Add(int x, int y)
    {
        MinX = std::min(MinX, x);
        MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x);
        MaxY = std::max(MaxY, y);
    }
};

// The shipped levels, booted as the game boots them, at a phone's size, drawn by the real
// renderer with parts of the player's cube switched off to see which pixels are whose.
class PlayerMarkerPixels : public ::testing::Test {
protected:
    // Opened at 0 by 0, because Boot gives the target the size that each picture needs.
    static void SetUpTestSuite() { s_rig.Open("marker test", 0, 0, App::SceneContent()); }
    static void TearDownTestSuite() { s_rig.Close(); }

    // A machine without a GLES 3 context skips the tests, but a context on which the renderer
    // cannot start is a failure. The game's types are registered here, before a Boot loads any
    // scene.
    void SetUp() override
    {
        if (!s_rig.NoContext().empty())
            GTEST_SKIP() << "no GLES 3 context to draw with (" << s_rig.NoContext() << ")";
        ASSERT_TRUE(s_rig.Renderer()) << "the renderer did not initialise: " << s_rig.InitializeError();
        RegisterGameTypes();
    }

    // The runtime has been given pointers to _input and _uiPass, which are declared after it and
    // so would be destroyed before it. Ending it here keeps both alive for as long as it runs.
    void TearDown() override { Shutdown(); }

    void Shutdown()
    {
        _runtime.reset();
    }

    // True once the level plays with its cubes registered.
    bool Boot(int level, int width, int height)
    {
        // Assigning the new runtime below would build it while the old one still lives. Ending the
        // old one first keeps the two from overlapping, which matters because the game's data is
        // reached through global services.
        Shutdown();
        Engine::RuntimeOptions options;
        // Each RunFrame advances the game by 1/60 s however long drawing takes, so tests can count
        // time in frames.
        options.Clock = std::make_unique<Engine::FixedClock>(1.0 / 60.0);
        options.AssetsDirectory = TANDREL_SOURCE_ASSETS;
        options.InputSource = &_input;
        options.Facts.Dpi = 160.0f;
        options.Facts.ScreenSize = {width, height};
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        _runtime->SetUiPass(&_uiPass);
        // LoadScene is not told the level; the boot finds it in the progress, so it has to be set
        // before the scene is loaded.
        Progress::SetCurrentLevel(level);
        _runtime->LoadScene("Boot");
        // Draw uses these both for rendering and for reading back, so they have to match the size
        // given to the target below.
        _width = width;
        _height = height;
        if (!s_rig.Target().Resize(width, height))
            return false;
        // Thirty frames are half a second of game time. A level that is still not taking swipes by
        // then makes Boot return false, which the tests assert on.
        for (int i = 0; i < 30; ++i) {
            _runtime->RunFrame();
            if (Testing::LevelTakesSwipes()) {
                // The chevrons pick their sides once the cubes stand on their cells.
                _runtime->RunFrame();
                return true;
            }
        }
        return false;
    }

    // Whether a chevron shows pointing at a cell no cube stands on (one toward an equal number
    // lies inside that cube, unseen).
    static bool ChevronsOverOpenCells(const std::vector<StartCube*>& players)
    {
        const GameData* data = Service<GameData>::Get();
        for (const StartCube* start : players)
            for (const auto& way : start->Ways)
                if (way->ActiveInHierarchy()) {
                    // A chevron points along its own +x, so turning 0.9 by its rotation and adding
                    // the cube's position lands in the neighbouring cell: a cube at x = 2 pointing
                    // right gives 2.9.
                    const Engine::Vector3 tip = start->GetTransform().Position() +
                                                way->GetTransform().Rotation() * Engine::Vector3{0.9f, 0.0f, 0.0f};
                    // Rounds to the nearest cell, also below zero: -0.9 becomes -1, where a plain
                    // cast would give 0. The world's z is the cell's second coordinate.
                    const Engine::Vector2Int cell{static_cast<int32_t>(std::lround(tip.x)),
                                                  static_cast<int32_t>(std::lround(tip.z))};
                    // A cell missing from the map has no cube to hide the chevron, and one such
                    // chevron is enough.
                    if (data->Cubes.find(cell) == data->Cubes.end())
                        return true;
                }
        return false;
    }

    void RunFrame() { _runtime->RunFrame(); }

    // A tutorial's hand teaching: the chevrons stand aside for it.
    static bool HandTeaches()
    {
        // Each link may be missing: no scene data, no tutorial object or no hand on it all mean
        // that nobody is teaching.
        const SceneData* scene = Service<SceneData>::Get();
        Engine::SceneObject* tutorial = scene ? scene->TutorialGO.Get() : nullptr;
        const TutorialHand* hand = tutorial ? tutorial->GetComponent<TutorialHand>() : nullptr;
        return hand && tutorial->ActiveInHierarchy() && hand->Teaching();
    }

    // Runs no frame, so game time stands still between calls. This is what lets the tests put a
    // difference between two pictures down to whatever they switched in between.
    Picture Draw()
    {
        s_rig.Target().Bind();
        s_rig.Renderer()->Render(*_runtime, _width, _height);
        Picture picture{_width, _height, std::vector<std::uint8_t>(static_cast<std::size_t>(_width) * _height * 4)};
        // Four-byte pixels fill whole rows under GL's default pack alignment, so the rows follow
        // each other without padding, as Picture::At expects.
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, picture.Rgba.data());
        // An EXPECT and not an ASSERT, because a fatal assertion cannot return from a function
        // that has a result.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return picture;
    }

    // The player's cubes, picked by their components and then by view type: an entity whose view
    // is missing or is not a StartCube is left out. The pointers are borrowed and end with the
    // next Boot.
    static std::vector<StartCube*> Players()
    {
        std::vector<StartCube*> players;
        auto& filter = Service<Ecs::World>::Get()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position, Player>>>();
        for (int i = 0; i < filter.GetCount(); ++i)
            if (auto* start = dynamic_cast<StartCube*>(CubeViewOf(filter.GetEntity(i))))
                players.push_back(start);
        return players;
    }
    static std::vector<CubeView*> AllCubes()
    {
        std::vector<CubeView*> cubes;
        auto& filter = Service<Ecs::World>::Get()->GetFilter<Ecs::Filter<Ecs::Inc<Cube>>>();
        for (int i = 0; i < filter.GetCount(); ++i)
            if (CubeView* view = CubeViewOf(filter.GetEntity(i)))
                cubes.push_back(view);
        return cubes;
    }
    // The marker is looked for among the direct children of the object that carries the cube's
    // renderer. Null means that there is no renderer or no such child.
    static Engine::SceneObject* MarkerOf(StartCube& start)
    {
        Engine::SceneObject* body = start.Renderer ? &start.Renderer->Object() : nullptr;
        if (!body)
            return nullptr;
        for (const auto& child : body->Children())
            if (child->Name() == "Marker")
                return child.get();
        return nullptr;
    }

    static inline Testing::RendererRig s_rig;

private:
    std::unique_ptr<Engine::Runtime> _runtime;
    Engine::InjectedInput _input;
    Engine::UiPass _uiPass;
    int _width = 0;
    int _height = 0;
};

void SetShown(const std::vector<Engine::SceneObject*>& objects, bool shown)
{
    for (Engine::SceneObject* object : objects)
        object->SetActive(shown);
}

// On every shipped level at the start, at both phone sizes: the marker shows on every side of
// the player's cube in both of its tones, the hint arrow shows in both of its, and neither
// changes a single pixel of any cube's number.
TEST_F(PlayerMarkerPixels, TheMarkerRingsThePlayersCubeAndNeitherItNorTheHintTouchesANumber)
{
    struct Size {
        int Width, Height;
    };
    const Size sizes[] = {{720, 1280}, {1080, 2340}};
    // This first boot is there to make the configuration available, so that the levels can be
    // counted. Each pass below boots again for its own level and size.
    ASSERT_TRUE(Boot(0, 720, 1280));
    const int configured = static_cast<int>(Service<Configuration>::Get()->Levels.size());
    // Guards the loop below, which would pass having checked next to nothing if the list of levels
    // came back short.
    ASSERT_GE(configured, 40);
    // Every configured level, then the first of the mirrored passes.
    for (int level = 0; level <= configured; ++level) {
        for (const Size& size : sizes) {
            SCOPED_TRACE("level index " + std::to_string(level) + " at " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            ASSERT_TRUE(Boot(level, size.Width, size.Height)) << "the level never became ready";
            const std::vector<StartCube*> players = Players();
            ASSERT_FALSE(players.empty());
            std::vector<Engine::SceneObject*> markers;
            std::vector<Engine::SceneObject*> arrows;
            for (StartCube* start : players) {
                Engine::SceneObject* marker = MarkerOf(*start);
                ASSERT_NE(marker, nullptr) << "the player's cube has a marker";
                markers.push_back(marker);
                ASSERT_TRUE(start->Arrow);
                arrows.push_back(start->Arrow.Get());
            }

            // The pictures differ as follows: full has markers and arrows, noMarker the arrows
            // alone, bare neither, noArrow the markers alone, and noNumbers neither of them and no
            // label text either.
            const Picture full = Draw();
            SetShown(markers, false);
            const Picture noMarker = Draw();
            SetShown(arrows, false);
            const Picture bare = Draw();
            SetShown(markers, true);
            const Picture noArrow = Draw();
            SetShown(markers, false);
            // Blanking a label destroys its text, so each text is kept beside its label and
            // written back after the picture.
            std::vector<std::pair<Engine::TextLabel*, std::string>> texts;
            for (CubeView* cube : AllCubes())
                if (Engine::TextLabel* label = cube->Label.Get()) {
                    texts.emplace_back(label, label->Text);
                    label->Text.clear();
                }
            const Picture noNumbers = Draw();
            for (auto& [label, text] : texts)
                label->Text = text;
            SetShown(markers, true);
            SetShown(arrows, true);

            int numberPixels = 0, touched = 0;
            int markerLight = 0, markerDark = 0, arrowLight = 0, arrowDark = 0;
            for (int y = 0; y < size.Height; ++y)
                for (int x = 0; x < size.Width; ++x) {
                    // A pixel belongs to a number if blanking the labels changes it. It counts as
                    // touched if marker and arrow together change it as well, so the comparison is
                    // full against bare.
                    if (bare.At(x, y) != noNumbers.At(x, y)) {
                        ++numberPixels;
                        if (full.At(x, y) != bare.At(x, y))
                            ++touched;
                    }
                    // Marker pixels come from two pictures that both show the arrows, and arrow
                    // pixels below from two that both show the markers, so neither is counted as
                    // the other.
                    if (full.At(x, y) != noMarker.At(x, y)) {
                        markerLight += full.Brightness(x, y) > 235 ? 1 : 0;
                        markerDark += full.Brightness(x, y) < 40 ? 1 : 0;
                    }
                    if (full.At(x, y) != noArrow.At(x, y)) {
                        arrowLight += full.Brightness(x, y) > 235 ? 1 : 0;
                        arrowDark += full.Brightness(x, y) < 40 ? 1 : 0;
                    }
                }
            EXPECT_GT(numberPixels, 0) << "the numbers are drawn";
            EXPECT_EQ(touched, 0) << "pixels of a number changed by the marker or the hint";
            EXPECT_GT(markerLight, 0);
            EXPECT_GT(markerDark, 0);
            // Three cases: a teaching hand means no chevron tones at all, a chevron over an open
            // cell has to show both tones, and chevrons that all lie inside other cubes leave
            // nothing to demand.
            if (HandTeaches()) {
                EXPECT_EQ(arrowLight + arrowDark, 0) << "chevrons beside the tutorial's hand";
            } else if (ChevronsOverOpenCells(players)) {
                EXPECT_GT(arrowLight, 0);
                EXPECT_GT(arrowDark, 0);
            }

            // Every side of each player's cube: from the middle of its number outwards, the
            // first marker pixel comes within a third of a cell of the number's edge.
            for (StartCube* start : players) {
                // Blanks this one label with all markers and arrows hidden, so the difference
                // between the two pictures is this cube's number and nothing else.
                Engine::TextLabel* label = start->Label.Get();
                ASSERT_NE(label, nullptr);
                const std::string text = label->Text;
                label->Text.clear();
                SetShown(markers, false);
                SetShown(arrows, false);
                const Picture without = Draw();
                label->Text = text;
                const Picture with = Draw();
                SetShown(markers, true);
                SetShown(arrows, true);
                Box number;
                for (int y = 0; y < size.Height; ++y)
                    for (int x = 0; x < size.Width; ++x)
                        if (with.At(x, y) != without.At(x, y))
                            number.Add(x, y);
                // Without this, the middle below would be worked out from the box's starting
                // values.
                ASSERT_FALSE(number.Empty());
                const int cx = (number.MinX + number.MaxX) / 2;
                const int cy = (number.MinY + number.MaxY) / 2;
                // 120 pixels at width 720 and 180 at width 1080.
                const int reach = size.Width / 6; // wider than any cell of a shipped board
                struct Ray {
                    int Dx, Dy;
                    const char* Side;
                };
                // Row 0 is at the bottom, so going up in y leads to the far side of the cube.
                for (const Ray& ray : {Ray{1, 0, "right"}, Ray{-1, 0, "left"}, Ray{0, 1, "far"}, Ray{0, -1, "near"}}) {
                    bool found = false;
                    // Walks outwards from the number's middle until it meets a light pixel that
                    // the marker put there. Leaving the picture ends the walk with nothing found,
                    // which fails for that side.
                    for (int step = 0; step < reach && !found; ++step) {
                        const int x = cx + ray.Dx * step;
                        const int y = cy + ray.Dy * step;
                        if (x < 0 || y < 0 || x >= size.Width || y >= size.Height)
                            break;
                        found = full.At(x, y) != noMarker.At(x, y) && full.Brightness(x, y) > 235;
                    }
                    EXPECT_TRUE(found) << "no light marker pixel on the " << ray.Side << " side";
                }
            }
        }
    }
}

// On every shipped level a tutorial's hand teaches, through a whole stroke: neither the hand
// nor its trail changes a single pixel of any cube's number, and the hand is drawn (dark on the
// cells, its outline light).
TEST_F(PlayerMarkerPixels, TheTutorialHandNeverCoversANumber)
{
    ASSERT_TRUE(Boot(0, 720, 1280));
    const int configured = static_cast<int>(Service<Configuration>::Get()->Levels.size());
    int taught = 0;
    for (int level = 0; level < configured; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        ASSERT_TRUE(Boot(level, 720, 1280)) << "the level never became ready";
        const SceneData* scene = Service<SceneData>::Get();
        Engine::SceneObject* tutorial = scene ? scene->TutorialGO.Get() : nullptr;
        auto* hand = tutorial ? tutorial->GetComponent<TutorialHand>() : nullptr;
        // Levels without a hand are passed over. The count of those with one is checked at the
        // end, so the test cannot pass by finding none.
        if (!hand)
            continue;
        ++taught;
        int handDark = 0, handLight = 0, samples = 0;
        // Frames of 1/60 s in one stroke: a stroke of 2.5 s would be 150 frames, sampled 25 times
        // at every sixth.
        const int frames = static_cast<int>(hand->Seconds * 60.0f);
        for (int frame = 0; frame < frames; frame += 6) {
            for (int i = 0; i < 6; ++i)
                RunFrame();
            if (!hand->Showing())
                continue;
            ++samples;
            const Picture full = Draw();
            // Hides the tutorial object with everything under it, and it is shown again before the
            // next frame runs, so the stroke goes on.
            tutorial->SetActive(false);
            const Picture bare = Draw();
            std::vector<std::pair<Engine::TextLabel*, std::string>> texts;
            for (CubeView* cube : AllCubes())
                if (Engine::TextLabel* label = cube->Label.Get()) {
                    texts.emplace_back(label, label->Text);
                    label->Text.clear();
                }
            const Picture noNumbers = Draw();
            for (auto& [label, text] : texts)
                label->Text = text;
            tutorial->SetActive(true);
            int touched = 0;
            for (int y = 0; y < 1280; ++y)
                for (int x = 0; x < 720; ++x) {
                    // Only pixels changed by the tutorial matter from here on. One that is also
                    // part of a number, by the difference between bare and noNumbers, is a number
                    // covered.
                    if (full.At(x, y) == bare.At(x, y))
                        continue;
                    handDark += full.Brightness(x, y) < 60 ? 1 : 0;
                    handLight += full.Brightness(x, y) > 235 ? 1 : 0;
                    touched += bare.At(x, y) != noNumbers.At(x, y) ? 1 : 0;
                }
            EXPECT_EQ(touched, 0) << "pixels of a number under the hand at frame " << frame;
        }
        // Samples are a tenth of a second apart, so this asks for at least six of them with the
        // hand showing.
        EXPECT_GT(samples, 5) << "the hand shows for most of its stroke";
        EXPECT_GT(handDark, 0);
        EXPECT_GT(handLight, 0);
    }
    EXPECT_GE(taught, 5) << "the lessons' hands";
}

} // namespace
} // namespace Tandrel
