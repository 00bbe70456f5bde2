/*
 * Boots the game from its Boot scene and checks what a level start leaves behind: the registered
 * services, the single overlay and interface, the frame rate, the skin's colours and the layout of
 * the board. Tests call Start for a new game, store the level or skin in Progress, and only then
 * boot, because the boot reads what is stored. LevelStartTest holds the shared probes. MirrorTest
 * builds on it by playing the same scene in several games and comparing where its top-level
 * objects stand.
 */
#include "levels/LevelCycle.h"
#include "levels/LoadingScreen.h"
#include "model/Colors.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "shell/Game.h"
#include "systems/InitializeSystem.h"
#include "ui/UI.h"
#include "views/CellView.h"
#include "views/ViewLinks.h"

#include "support/EngineFixture.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using Testing::EngineFixture;

std::string Rgb(const Engine::Color& c)
{
    return std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
}

class LevelStartTest : public EngineFixture {
protected:
    // These belong to the running game's assets, so ask again after another Start, or copy the
    // numbers out first as the skin and mirror tests do.
    const Configuration& Settings() { return Runtime().GetAssets().Get<Configuration>("configuration"); }

    // Two live composition roots give null just as none does, so a first attempt that outlived its
    // scene fails the same null check.
    Game* TheGame()
    {
        std::vector<Game*> games = Runtime().FindAll<Game>();
        return games.size() == 1 ? games[0] : nullptr;
    }

    // False both for a hidden overlay and for none at all; a test that cares which one it is looks
    // at the service as well.
    bool OverlayShown()
    {
        LoadingScreen* overlay = Service<LoadingScreen>::Get();
        return overlay && overlay->Object().ActiveSelf();
    }

    void ExpectNoErrors()
    {
        EXPECT_EQ(Log.Count(Engine::LogLevel::Error), 0u);
        EXPECT_EQ(Log.Count(Engine::LogLevel::Exception), 0u);
    }

    // Matches the whole text, so a level start that logged any other rate is not counted. Each
    // match adds 1 to n.
    std::size_t FrameRateLines()
    {
        std::size_t n = 0;
        for (const Engine::LogLine& line : Log.Lines())
            n += line.Level == Engine::LogLevel::Info && line.Text == "TargetFrameRate: 60 Refresh rate: 60";
        return n;
    }
};

TEST_F(LevelStartTest, BootRegistersTheSettingsAndLoadsTheStoredLevel)
{
    Start();
    // The last level of the first pass: its number is also its index in Levels, so the scene
    // expected below is Levels.back().
    const int32_t stored = static_cast<int32_t>(Settings().Levels.size()) - 1;
    Progress::SetCurrentLevel(stored);
    Runtime().LoadScene("Boot");
    Runtime().RunFrame();
    EXPECT_EQ(Service<Configuration>::Get(), &Settings());

    ASSERT_TRUE(RunUntilLevelBuilt());
    EXPECT_EQ(Runtime().ActiveSceneName(), Settings().Levels.back());
    Game* game = TheGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Service<GameData>::Get(), game->GameData.get());
    EXPECT_EQ(Service<Ecs::World>::Get(), game->World());
    EXPECT_EQ(game->GameData->Level, stored);
    ExpectNoErrors();
}

TEST_F(LevelStartTest, SecondFullInitMakesNoSecondOverlayOrInterface)
{
    Start();
    Runtime().LoadScene("Boot");
    Runtime().RunFrame();
    LoadingScreen* overlay = Service<LoadingScreen>::Get();
    UI::UI* ui = Service<UI::UI>::Get();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(ui, nullptr);

    ASSERT_TRUE(RunUntilLevelBuilt());
    RunFrames(2);
    // By now the overlay is hidden again, so the search is made with true to count inactive
    // objects too. A duplicate would show up here even if the service still pointed to the first
    // one.
    EXPECT_EQ(Runtime().FindAll<LoadingScreen>(true).size(), 1u);
    EXPECT_EQ(Runtime().FindAll<UI::UI>(true).size(), 1u);
    EXPECT_EQ(Service<LoadingScreen>::Get(), overlay);
    EXPECT_EQ(Service<UI::UI>::Get(), ui);
    EXPECT_TRUE(overlay->Object().IsPersistent());
    EXPECT_TRUE(ui->Object().IsPersistent());
    ExpectNoErrors();
}

TEST_F(LevelStartTest, OverlayCoversTheLoadAndGoesOneFrameAfterTheBuild)
{
    Start();
    Runtime().LoadScene("Boot");
    Runtime().RunFrame();
    // Made by the boot's initialisation in the state its template has.
    ASSERT_NE(Service<LoadingScreen>::Get(), nullptr);
    // A template whose root has no "active" entry counts as active, hence the default of true.
    const Engine::Template& source = *Service<Configuration>::Get()->LoadingScreen;
    EXPECT_EQ(OverlayShown(), source.Root().value("active", true));

    int builtAt = -1;
    // Steps one frame at a time to catch the exact frame in which the pipeline appears. If none
    // appears within nine frames, builtAt stays -1 and the assertion after the loop stops the
    // test.
    for (int frame = 1; frame < 10 && builtAt < 0; ++frame) {
        Runtime().RunFrame();
        if (Runtime().IsSceneLoadPending()) {
            EXPECT_TRUE(OverlayShown()) << "frame " << frame << ": the level load was asked for";
        }
        Game* game = TheGame();
        if (game && game->HasPipeline())
            builtAt = frame;
    }
    ASSERT_GE(builtAt, 0) << "no level was built";
    EXPECT_TRUE(OverlayShown()) << "the frame the level was built";
    Runtime().RunFrame();
    EXPECT_FALSE(OverlayShown()) << "one frame after the level was built";
    // Runs on a little to see that nothing brings the overlay back once it has gone.
    RunFrames(3);
    EXPECT_FALSE(OverlayShown());
    ExpectNoErrors();
}

TEST_F(LevelStartTest, EveryLevelStartSetsAndLogsTheFrameRate)
{
    Engine::Platform facts;
    facts.RefreshRate = 60;
    // Starts from a value that is not 60, so the 60 read after the boot must have been set by the
    // level start.
    facts.TargetFrameRate = -1;
    Start(facts);
    BootToLevel();
    EXPECT_EQ(Runtime().GetPlatform().TargetFrameRate, 60);
    EXPECT_EQ(FrameRateLines(), 1u);

    // The second start happens inside the same game, so the count goes from 1 to 2 only if the
    // rate is logged per level start and not once per run.
    LevelStart::LoadLevel();
    ASSERT_TRUE(RunUntilLevelBuilt());
    EXPECT_EQ(FrameRateLines(), 2u);
}

TEST_F(LevelStartTest, RestartBuildsAFreshAttemptOfTheSameScene)
{
    Start();
    Progress::SetCurrentLevel(1);
    BootToLevel();
    const std::string scene = Runtime().ActiveSceneName();
    Game* first = TheGame();
    ASSERT_NE(first, nullptr);
    // The raw pointer is of no use once the scene is replaced; the Ref turns false when its object
    // is destroyed, so it can still be asked afterwards.
    Engine::Ref<Game> firstGame(first);
    // Holding the old data keeps its address in use, so the new attempt's data cannot land there
    // and look like the same object.
    std::shared_ptr<GameData> firstData = first->GameData;
    Ecs::World* firstWorld = first->World();
    // Marks the first attempt, so that the 0 read from the second shows new data and not the old
    // carried over.
    firstData->SwipeNumber = 5;
    firstData->LastMergeTime = 3.0f;

    LevelStart::LoadLevel();
    // No frame has run since LoadLevel, so the overlay has to be switched on within that call.
    EXPECT_TRUE(OverlayShown()) << "shown as soon as the restart is asked for";
    ASSERT_TRUE(RunUntilLevelBuilt());
    EXPECT_TRUE(OverlayShown()) << "still shown the frame the level is built again";
    Runtime().RunFrame();
    EXPECT_FALSE(OverlayShown());

    EXPECT_FALSE(firstGame) << "the first attempt's composition root went with its scene";
    Game* second = TheGame();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Runtime().ActiveSceneName(), scene);
    EXPECT_NE(second->GameData, firstData);
    EXPECT_NE(second->World(), firstWorld);
    EXPECT_EQ(Service<GameData>::Get(), second->GameData.get());
    EXPECT_EQ(Service<Ecs::World>::Get(), second->World());
    EXPECT_EQ(second->GameData->SwipeNumber, 0);
    EXPECT_EQ(second->GameData->Level, 1);
    EXPECT_EQ(Runtime().FindAll<LoadingScreen>(true).size(), 1u);
    EXPECT_EQ(Runtime().FindAll<UI::UI>(true).size(), 1u);
    ExpectNoErrors();
}

TEST_F(LevelStartTest, ShowingTheOverlayBeforeThereIsOneDoesNothing)
{
    Start();
    LoadingScreen::Show(true);
    LoadingScreen::Show(false);
    Runtime().RunFrame();
    // No scene has been loaded, so any root object here would have been made by one of the two
    // Show calls.
    EXPECT_TRUE(Runtime().RootObjects().empty());
    EXPECT_EQ(Service<LoadingScreen>::Get(), nullptr);
    ExpectNoErrors();
}

TEST_F(LevelStartTest, CameraLooksAtTheGridCentreFromItsDistance)
{
    Start();
    Engine::Camera& camera = Runtime().CreateObject("Main Camera").AddComponent<Engine::Camera>();
    camera.FieldOfView = 60.0f;
    // Fixes the aspect, so the expected numbers do not depend on the size of any window.
    camera.AspectOverride = 0.5f;
    const Engine::Vector3 position = InitializeSystem::CalculateCameraPosition(camera, {5, 7}, 2.0f, 4.0f);
    // The numbers fit together: a 5 by 7 grid has its centre at (2.5, 0, 3.5), and stepping back
    // from it by 15.588 against the forward direction gives y = 0.9701 * 15.588, about 15.12, and
    // z = 3.5 - 0.2425 * 15.588, about -0.28. x stays at 2.5 because the camera has no sideways
    // tilt.
    EXPECT_NEAR(position.x, 2.5f, 1e-3f);
    EXPECT_NEAR(position.y, 15.123f, 1e-3f);
    EXPECT_NEAR(position.z, -0.281f, 1e-3f);
    const Engine::Vector3 forward = camera.Forward();
    EXPECT_NEAR(forward.x, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.y, -0.9701f, 1e-4f);
    EXPECT_NEAR(forward.z, 0.2425f, 1e-4f);
    EXPECT_NEAR(glm::length(position - Engine::Vector3{2.5f, 0.0f, 3.5f}), 15.588f, 1e-3f);
}

// A skin chosen in an earlier run comes back whole: the cells wear its cell colour for the level's
// cycle from the first frame, as they do after a pick on the skin screen, not the colour their
// shared material was loaded with (the first skin's).
TEST_F(LevelStartTest, EveryStoredSkinColoursTheCellsAndBackgroundFromTheStart)
{
    Start();
    const std::size_t skins = Settings().Skins.size();
    const int32_t count = static_cast<int32_t>(Settings().Levels.size());
    ASSERT_GT(skins, 1u);
    // The first level and the first level of the second pass, whose cycle picks the next colours.
    for (const int32_t level : {0, count}) {
        for (std::size_t skin = 0; skin < skins; ++skin) {
            SCOPED_TRACE("level " + std::to_string(level) + ", stored skin " + std::to_string(skin));
            // Every pairing gets a game of its own, since skins paint shared materials and the
            // colours of the previous skin could otherwise pass for this one's.
            Start();
            Progress::SetCurrentSkin(static_cast<int32_t>(skin));
            Progress::SetCurrentLevel(level);
            BootToLevel();
            const Colors& colors = *Settings().Skins[skin]->Colors;
            const auto cycle = static_cast<std::size_t>(LevelCycle::GetCycleIndex(level));
            ASSERT_EQ(cycle, level == 0 ? 0u : 1u);
            // The cycle wraps around the palette: cycle 1 takes the second colour where there are
            // several, and the first again where there is only one.
            const Engine::Color cell = colors.CellColors[cycle % colors.CellColors.size()];
            const Engine::Color background = colors.BackgroundColors[cycle % colors.BackgroundColors.size()];

            const SceneData* scene = Service<SceneData>::Get();
            ASSERT_NE(scene, nullptr);
            // With no cells the loop below would check nothing and still pass.
            ASSERT_FALSE(scene->GridData.Cells.empty());
            for (const auto& cellObject : scene->GridData.Cells) {
                const CellView* view = CellViewOf(cellObject);
                ASSERT_NE(view, nullptr);
                const Engine::MeshRenderer* renderer = view->Renderer.Get();
                ASSERT_NE(renderer, nullptr);
                ASSERT_NE(renderer->SharedMaterial, nullptr);
                const Engine::Color shown = renderer->SharedMaterial->GetColor("_BaseColor");
                EXPECT_EQ(shown, cell) << cellObject->Name() << " shows " << Rgb(shown) << ", not " << Rgb(cell);
            }
            for (const Engine::Material* material : Settings().RepaintMaterials)
                EXPECT_EQ(material->GetColor("_BaseColor"), background) << Rgb(material->GetColor("_BaseColor"));
            ExpectNoErrors();
        }
    }
}

// Where every top-level object of a level stands once the level has started.
struct Layout {
    // Names and Positions run in parallel: the same index in both means the same object.
    std::vector<std::string> Names;
    std::vector<Engine::Vector3> Positions;
    // The grid's width, and so the x that 0 is reflected to. It stays 0 when the level registers
    // no SceneData.
    int32_t SizeX = 0;
};

class MirrorTest : public LevelStartTest {
protected:
    // Plays one level in a new game and records its layout. The result is a copy of names and
    // positions, so it stays usable after the next Play has ended this game.
    Layout Play(int32_t level)
    {
        Start();
        Progress::SetCurrentLevel(level);
        BootToLevel();
        Layout layout;
        for (Engine::SceneObject* root : LevelRoots()) {
            layout.Names.push_back(root->Name());
            layout.Positions.push_back(root->GetTransform().Position());
        }
        if (const SceneData* scene = Service<SceneData>::Get())
            layout.SizeX = scene->Size.x;
        ExpectNoErrors();
        return layout;
    }

    // Reflection is about the middle of the grid's width: x becomes SizeX - x, so on a board 5
    // wide an object at 1 belongs at 4 and one at 2.5 stays put. Height and depth must not change.
    // The names are compared first, and a mismatch returns before positions of different objects
    // are paired.
    static void ExpectMirrored(const Layout& plain, const Layout& played, bool mirrored)
    {
        ASSERT_EQ(played.Names, plain.Names);
        for (std::size_t i = 0; i < plain.Names.size(); ++i) {
            SCOPED_TRACE(plain.Names[i]);
            const Engine::Vector3 p = plain.Positions[i];
            const float x = mirrored ? static_cast<float>(plain.SizeX) - p.x : p.x;
            EXPECT_NEAR(played.Positions[i].x, x, 1e-4f);
            EXPECT_NEAR(played.Positions[i].y, p.y, 1e-4f);
            EXPECT_NEAR(played.Positions[i].z, p.z, 1e-4f);
        }
    }
};

TEST_F(MirrorTest, OddPassesAndFlippedLevelsAreReflected)
{
    Start();
    const int32_t count = static_cast<int32_t>(Settings().Levels.size());
    const int32_t offset = Settings().NonRepeatLevelOffset;
    // A repeated scene, the last one replayed in both an odd and a later even pass (the
    // later scenes of the list are the larger boards), and those two level numbers.
    int32_t scene = -1;
    int32_t odd = -1;
    int32_t even = -1;
    // Goes down from the last scene and stops at the first one that has both level numbers; scenes
    // below the offset are not tried.
    for (int32_t candidate = count - 1; candidate >= offset && scene < 0; --candidate) {
        odd = even = -1;
        // Starting at count skips the first pass, so an even cycle found here is a later one. The
        // upper bound ends the search for a scene that lacks one of the two, and the next
        // candidate then begins with both reset to -1.
        for (int32_t level = count; level < 50 * count && (odd < 0 || even < 0); ++level) {
            if (LevelCycle::GetSceneIndex(level, count, offset) != candidate)
                continue;
            const int32_t cycle = LevelCycle::GetCycleIndex(level, count, offset);
            if (cycle % 2 == 1 && odd < 0)
                odd = level;
            if (cycle % 2 == 0 && even < 0)
                even = level;
        }
        if (odd >= 0 && even >= 0)
            scene = candidate;
    }
    ASSERT_GE(scene, 0);

    // On the first pass the scene's index is also its level number, so this plays it unreflected,
    // as the reference for the comparisons below.
    const Layout plain = Play(scene);
    // The reflection only shows if something stands off the mirror line, and only keeps
    // depth visibly if something stands off the near edge.
    bool offLine = false;
    bool deep = false;
    for (const Engine::Vector3& p : plain.Positions) {
        // The value is twice the distance from the mirror line: on a board 5 wide, x = 2.5 gives 0
        // and does not count, while x = 1 gives 3 and does.
        offLine = offLine || std::fabs(static_cast<float>(plain.SizeX) - 2.0f * p.x) > 0.5f;
        deep = deep || std::fabs(p.z) > 0.5f;
    }
    ASSERT_TRUE(offLine);
    ASSERT_TRUE(deep);

    {
        SCOPED_TRACE("odd pass, level " + std::to_string(odd));
        ExpectMirrored(plain, Play(odd), true);
    }
    {
        SCOPED_TRACE("later even pass, level " + std::to_string(even));
        ExpectMirrored(plain, Play(even), false);
    }

    const std::string file = "scenes/" + Settings().Levels[static_cast<std::size_t>(scene)] + ".json";
    // The edit is made between games, so the Start inside the next Play picks it up. That Play
    // uses the same first-pass level as the reference, which leaves Flip as the only cause for a
    // reflected layout.
    Assets.EditJson(file, [](nlohmann::json& document) {
        for (auto& object : document["objects"])
            if (object.contains("components"))
                for (auto& component : object["components"])
                    if (component["type"] == "SceneData")
                        component["Flip"] = true;
    });
    {
        SCOPED_TRACE("flipped level on the first pass");
        ExpectMirrored(plain, Play(scene), true);
    }
}

} // namespace
} // namespace Tandrel
