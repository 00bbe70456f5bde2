#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "systems/ControlSystem.h"

#include "ecs/Systems.h"
#include "ecs/World.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <optional>

namespace Tandrel {
namespace {

// The control system alone over a real runtime: a press, then one move, as two frames.
class ControlSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::RuntimeOptions options;
        options.InputSource = &input;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
        configuration.SwipeLifeTime = 0.2f;
        gameData.State = State::Playing;
        systems = std::make_unique<Ecs::Systems>(world);
        systems->Add<ControlSystem>();
        systems->Inject(gameData).Inject(configuration);
        systems->Init();
    }

    void Frame(Engine::PointerSample sample)
    {
        input.Queue(sample);
        runtime->RunFrame();
        systems->Run();
    }

    // The direction of the swipe a drag by `d` makes, if any.
    std::optional<SwipeDirection> DragBy(Engine::Vector2 d)
    {
        Frame({{100.0f, 100.0f}, true});
        Frame({Engine::Vector2{100.0f, 100.0f} + d, true});
        auto& swipes = world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>();
        if (swipes.IsEmpty())
            return std::nullopt;
        EXPECT_EQ(swipes.GetCount(), 1);
        EXPECT_FLOAT_EQ(swipes.Get1(0).LifeTime, 0.2f);
        return swipes.Get1(0).Direction;
    }

    Engine::InjectedInput input;
    std::unique_ptr<Engine::Runtime> runtime;
    Ecs::World world;
    GameData gameData;
    Configuration configuration;
    std::unique_ptr<Ecs::Systems> systems;
};

TEST_F(ControlSystemTest, TheThresholdMustBeExceededStrictly)
{
    gameData.SensitivityInPixels = 84;
    EXPECT_EQ(DragBy({84.0f, 0.0f}), std::nullopt);
}

TEST_F(ControlSystemTest, JustPastTheThresholdMakesASwipe)
{
    gameData.SensitivityInPixels = 84;
    EXPECT_EQ(DragBy({84.01f, 0.0f}), SwipeDirection::Right);
}

TEST_F(ControlSystemTest, DirectionsFollowTheLargerComponentAndDiagonalsAreVertical)
{
    struct Case {
        Engine::Vector2 Drag;
        SwipeDirection Expected;
    };
    const Case cases[] = {
        {{50.0f, 50.0f}, SwipeDirection::Up},     {{50.0f, -50.0f}, SwipeDirection::Down},
        {{-60.0f, 59.0f}, SwipeDirection::Left},  {{-50.0f, -50.0f}, SwipeDirection::Down},
        {{0.0f, 40.0f}, SwipeDirection::Up},      {{30.0f, -2.0f}, SwipeDirection::Right},
    };
    gameData.SensitivityInPixels = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Drag.x << ", " << c.Drag.y);
        EXPECT_EQ(DragBy(c.Drag), c.Expected);
        for (int i : world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>().Pass())
            world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>().GetEntity(i).Destroy();
        Frame({{0.0f, 0.0f}, false});
    }
}

TEST_F(ControlSystemTest, ALongDragMakesASwipePerThresholdOfTravel)
{
    gameData.SensitivityInPixels = 20;
    Frame({{0.0f, 0.0f}, true});
    for (int x = 5; x <= 100; x += 5)
        Frame({{static_cast<float>(x), 0.0f}, true});
    // 0 -> 25 -> 50 -> 75 -> 100: each swipe re-anchors where it was made.
    EXPECT_EQ(world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>().GetCount(), 4);
}

TEST_F(ControlSystemTest, OutsidePlayingDragsAreIgnored)
{
    gameData.SensitivityInPixels = 10;
    gameData.State = State::Win;
    EXPECT_EQ(DragBy({100.0f, 0.0f}), std::nullopt);
}

TEST_F(ControlSystemTest, DirectionKeysMakeTheSameSwipesWhilePlayingOnly)
{
    gameData.SensitivityInPixels = 10;
    auto& swipes = world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>();
    Engine::PointerSample key;
    key.DirectionKey = static_cast<int32_t>(SwipeDirection::Left);
    Frame(key);
    ASSERT_EQ(swipes.GetCount(), 1);
    EXPECT_EQ(swipes.Get1(0).Direction, SwipeDirection::Left);
    EXPECT_FLOAT_EQ(swipes.Get1(0).LifeTime, 0.2f);
    // A key is a press: the next frame, with no new sample, makes nothing more.
    runtime->RunFrame();
    systems->Run();
    EXPECT_EQ(swipes.GetCount(), 1);
    gameData.State = State::Win;
    key.DirectionKey = static_cast<int32_t>(SwipeDirection::Up);
    Frame(key);
    EXPECT_EQ(swipes.GetCount(), 1);
}

} // namespace
} // namespace Tandrel
