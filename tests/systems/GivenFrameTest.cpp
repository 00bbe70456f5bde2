#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "systems/AnalyzeSwipeSystem.h"
#include "systems/CheckShowSkipLevelForAdSystem.h"
#include "systems/ControlSystem.h"
#include "systems/DestroySystem.h"
#include "ui/Screens.h"
#include "ui/UI.h"
#include "views/CubeView.h"
#include "views/ViewLinks.h"

#include "ecs/Systems.h"
#include "ecs/World.h"
#include "engine/FrameServices.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Systems driven by a clock, an input and a scene of the test's own. A runtime stands beside
// them with a clock, input and scene of its own, so a system that read the runtime instead of
// what it was given would see other time, no pointer and no removals.
namespace Tandrel {
namespace {

class StepClock final : public Engine::IFrameClock {
public:
    float Step = 0.0f;
    double Time = 0.0;
    float DeltaTime() const override { return Step; }
    double Now() const override { return Time; }
    Engine::ClockStamp Stamp() const override { return {0, Time}; }
    double SecondsSince(const Engine::ClockStamp& then) const override { return Time - then.Time; }
};

class ScriptedBoardInput final : public Engine::IBoardInput {
public:
    Engine::Input Current;
    bool OverUi = false;
    bool Keyboard = false;
    const Engine::Input& Frame() const override { return Current; }
    bool PointerOverUi() const override { return OverUi; }
    bool KeyboardTaken() const override { return Keyboard; }
};

class RecordingScene final : public Engine::ISceneObjects {
public:
    std::vector<Engine::SceneObject*> Destroyed;
    Engine::SceneObject& Instantiate(const Engine::Template&) override
    {
        throw std::logic_error("nothing is made in these tests");
    }
    void Destroy(Engine::SceneObject& object) override { Destroyed.push_back(&object); }
    const Engine::Template* FindTemplate(const std::string&) const override { return nullptr; }
    std::vector<Engine::SceneObject*> RootObjects() const override { return {}; }
    const std::string& SceneName() const override { return _name; }

private:
    std::string _name = "Given";
};

class GivenFrameTest : public ::testing::Test {
protected:
    GivenFrameTest()
    {
        configuration.SwipeLifeTime = 0.25f;
        gameData.State = State::Playing;
        gameData.SensitivityInPixels = 20;
        // One frame of the runtime's own 1/60 s step, so its time differs from the test's.
        runtime.RunFrame();
    }

    template <class S> void Start()
    {
        systems.Add<S>();
        systems.Inject(gameData).Inject(configuration);
        systems.InjectAs<Engine::IFrameClock>(clock).InjectAs<Engine::IBoardInput>(input);
        systems.InjectAs<Engine::ISceneObjects>(scene);
        if (ui)
            systems.Inject(*ui);
        systems.Init();
    }

    using Swipes = Ecs::Filter<Ecs::Inc<Swipe>>;
    Swipes& SwipeFilter() { return world.GetFilter<Swipes>(); }

    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    Ecs::World world;
    Ecs::Systems systems{world};
    GameData gameData;
    Configuration configuration;
    StepClock clock;
    ScriptedBoardInput input;
    RecordingScene scene;
    UI::UI* ui = nullptr;
};

// A pending swipe is tried every frame until the given clock has run through its lifetime.
TEST_F(GivenFrameTest, APendingSwipeLivesAsLongAsTheGivenClockSays)
{
    struct Case {
        float Step;
        int FramesPresentAfter; // runs after which the swipe is still pending
    };
    const Case cases[] = {{0.1f, 2}, {0.3f, 0}, {0.125f, 1}, {0.0625f, 3}};
    Start<AnalyzeSwipeSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.Step);
        clock.Step = c.Step;
        Swipe& swipe = world.NewEntity().Emplace<Swipe>();
        swipe.Direction = SwipeDirection::Up;
        swipe.LifeTime = configuration.SwipeLifeTime;
        int present = 0;
        for (int run = 0; run < 10; ++run) {
            systems.Run();
            if (SwipeFilter().IsEmpty())
                break;
            ++present;
        }
        EXPECT_EQ(present, c.FramesPresentAfter);
    }
}

// The board hears only the input it was given: a drag, a tap on a widget, a key while a text
// field has the keyboard.
TEST_F(GivenFrameTest, SwipesComeFromTheGivenInput)
{
    struct Case {
        const char* Name;
        Engine::PointerSample Press;
        Engine::PointerSample Then;
        bool OverUi;
        bool Keyboard;
        std::optional<SwipeDirection> Expected;
    };
    Engine::PointerSample keyLeft{{300.0f, 300.0f}, false};
    keyLeft.DirectionKey = static_cast<int32_t>(SwipeDirection::Left);
    const Case cases[] = {
        {"a drag right", {{100.0f, 100.0f}, true}, {{130.0f, 100.0f}, true}, false, false, SwipeDirection::Right},
        {"a drag down", {{100.0f, 100.0f}, true}, {{100.0f, 70.0f}, true}, false, false, SwipeDirection::Down},
        {"a drag too short", {{100.0f, 100.0f}, true}, {{115.0f, 100.0f}, true}, false, false, std::nullopt},
        {"a drag on a widget", {{100.0f, 100.0f}, true}, {{130.0f, 100.0f}, true}, true, false, std::nullopt},
        {"a key", {{300.0f, 300.0f}, false}, keyLeft, false, false, SwipeDirection::Left},
        {"a key into a text field", {{300.0f, 300.0f}, false}, keyLeft, false, true, std::nullopt},
    };
    Start<ControlSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        input.OverUi = c.OverUi;
        input.Keyboard = c.Keyboard;
        input.Current.BeginFrame({{0.0f, 0.0f}, false});
        for (const Engine::PointerSample& sample : {c.Press, c.Then}) {
            input.Current.BeginFrame(sample);
            systems.Run();
        }
        std::optional<SwipeDirection> made;
        for (int i : SwipeFilter().Pass()) {
            EXPECT_FALSE(made) << "one swipe at most";
            made = SwipeFilter().Get<Swipe>(i).Direction;
            SwipeFilter().GetEntity(i).Destroy();
        }
        EXPECT_EQ(made, c.Expected);
    }
}

// A merged-into cube's view goes through the scene the system was given.
TEST_F(GivenFrameTest, AMergedCubesViewIsRemovedThroughTheGivenScene)
{
    Start<DestroySystem>();
    Engine::SceneObject& object = runtime.CreateObject("Cube");
    CubeView& view = object.AddComponent<CubeView>();
    Ecs::Entity doomed = world.NewEntity();
    doomed.Emplace<Cube>();
    doomed.Emplace<CubeLink>().View = Engine::Ref<CubeView>(&view);
    doomed.Emplace<Position>().value = {1, 2};
    doomed.Emplace<Destroy>();
    gameData.Cubes[{1, 2}] = doomed;
    systems.Run();
    EXPECT_EQ(scene.Destroyed, std::vector<Engine::SceneObject*>{&object});
    EXPECT_FALSE(doomed.IsAlive());
    EXPECT_EQ(gameData.Cubes.count({1, 2}), 0u);
}

// The skip offer measures the time without a merge on the given clock: it comes once more than
// NoMergeTimeBeforeSkipLevelPopup seconds of it have passed since the last merge.
TEST_F(GivenFrameTest, TheSkipOfferWaitsOnTheGivenClock)
{
    Engine::SceneObject& root = runtime.CreateObject("UI");
    ui = &root.AddComponent<UI::UI>();
    auto& screen = runtime.CreateObject("GameScreen", &root).AddComponent<UI::GameScreen>();
    auto& skip = runtime.CreateObject("Skip", &screen.Object()).AddComponent<Engine::Button>();
    ui->GameScreen = Engine::Ref<UI::GameScreen>(&screen);
    screen.SkipLevelButton = Engine::Ref<Engine::Button>(&skip);
    configuration.NoMergeTimeBeforeSkipLevelPopup = 15.0f;
    Start<CheckShowSkipLevelForAdSystem>();
    ASSERT_FALSE(skip.Object().ActiveSelf()) << "no offer at the start";

    clock.Time = 100.0;
    gameData.LastMergeTime = 100.0f;
    struct Step {
        double Time;
        bool Offered;
    };
    const Step steps[] = {{100.0, false}, {110.0, false}, {115.0, false}, {115.5, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Time);
        clock.Time = step.Time;
        systems.Run();
        EXPECT_EQ(skip.Object().ActiveSelf(), step.Offered);
    }
}

} // namespace
} // namespace Tandrel
