#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "systems/ControlSystem.h"

#include "ecs/Systems.h"
#include "ecs/World.h"
#include "engine/FrameServices.h"
#include "engine/Runtime.h"
#include "engine/UiPass.h"
#include "engine/Widgets.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Tandrel {
namespace {

// The control system alone over a real runtime's input: a press, then one move, as two frames.
class ControlSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::RuntimeOptions options;
        options.InputSource = &input;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
        frame = std::make_unique<Engine::RuntimeFrameServices>(*runtime);
        configuration.SwipeLifeTime = 0.2f;
        gameData.State = State::Playing;
        systems = std::make_unique<Ecs::Systems>(world);
        systems->Add<ControlSystem>();
        systems->Inject(gameData).Inject(configuration).InjectAs<Engine::IBoardInput>(*frame);
        systems->Init();
    }

    static Engine::PointerSample Key(SwipeDirection direction, Engine::Vector2 position = {0.0f, 0.0f},
                                     bool held = false)
    {
        Engine::PointerSample sample{position, held};
        sample.DirectionKey = static_cast<int32_t>(direction);
        return sample;
    }

    Ecs::Filter<Ecs::Inc<Swipe>>& Swipes() { return world.GetFilter<Ecs::Filter<Ecs::Inc<Swipe>>>(); }
    std::vector<SwipeDirection> TakeSwipes()
    {
        std::vector<SwipeDirection> made;
        for (int i : Swipes().Pass()) {
            made.push_back(Swipes().Get<Swipe>(i).Direction);
            Swipes().GetEntity(i).Destroy();
        }
        return made;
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
        EXPECT_FLOAT_EQ(swipes.Get<Swipe>(0).LifeTime, 0.2f);
        return swipes.Get<Swipe>(0).Direction;
    }

    Engine::InjectedInput input;
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::RuntimeFrameServices> frame;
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
    EXPECT_EQ(swipes.Get<Swipe>(0).Direction, SwipeDirection::Left);
    EXPECT_FLOAT_EQ(swipes.Get<Swipe>(0).LifeTime, 0.2f);
    // A key is a press: the next frame, with no new sample, makes nothing more.
    runtime->RunFrame();
    systems->Run();
    EXPECT_EQ(swipes.GetCount(), 1);
    gameData.State = State::Win;
    key.DirectionKey = static_cast<int32_t>(SwipeDirection::Up);
    Frame(key);
    EXPECT_EQ(swipes.GetCount(), 1);
}

// A press in the frame of a key still anchors the drag there: a drag that goes on from it
// measures from where the finger went down, not from wherever the last drag ended.
TEST_F(ControlSystemTest, APressInTheFrameOfAKeyAnchorsTheDrag)
{
    gameData.SensitivityInPixels = 10;
    const SwipeDirection keys[] = {SwipeDirection::Right, SwipeDirection::Left, SwipeDirection::Up,
                                   SwipeDirection::Down};
    for (const SwipeDirection key : keys) {
        SCOPED_TRACE(ToString(key));
        Frame({{400.0f, 400.0f}, false});
        Frame(Key(key, {100.0f, 100.0f}, true));
        EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{key}) << "the key makes its swipe";
        Frame({{108.0f, 100.0f}, true});
        EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{}) << "8 pixels from the press is no swipe";
        Frame({{100.0f, 89.0f}, true});
        EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{SwipeDirection::Down});
        Frame({{100.0f, 89.0f}, false});
    }
}

// One swipe a frame: a drag past its threshold in a key's frame makes its swipe in the next,
// still measured from its own anchor.
TEST_F(ControlSystemTest, ADragPastTheThresholdInAKeysFrameSwipesInTheNextFrame)
{
    gameData.SensitivityInPixels = 10;
    Frame({{100.0f, 100.0f}, true});
    Frame(Key(SwipeDirection::Up, {130.0f, 100.0f}, true));
    EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{SwipeDirection::Up});
    Frame({{130.0f, 100.0f}, true});
    EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{SwipeDirection::Right});
}

// A text field that has the keyboard takes the keys (W, A, S and D are letters there); a press
// anywhere else takes the keyboard back from it.
TEST_F(ControlSystemTest, DirectionKeysDoNothingWhileATextFieldHasTheKeyboard)
{
    gameData.SensitivityInPixels = 10;
    Engine::UiPass uiPass;
    runtime->SetUiPass(&uiPass);
    Engine::SceneObject& canvas = runtime->CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::EventDispatcher>();
    Engine::TextInput& field = runtime->CreateObject("Field", &canvas).AddComponent<Engine::TextInput>();
    field.Size = {200.0f, 80.0f}; // centred on the 720×1280 screen
    const Engine::Vector2 onField{360.0f, 640.0f};
    Frame({onField, true});
    Frame({onField, false});
    ASSERT_TRUE(field.Focused()) << "a tap on the field gives it the keyboard";
    EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{});

    for (int key = 1; key <= 4; ++key) {
        Frame(Key(static_cast<SwipeDirection>(key), onField));
        EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{}) << "key " << key;
    }
    // The pointer away from the field, on the board.
    const Engine::Vector2 onBoard{100.0f, 100.0f};
    Frame(Key(SwipeDirection::Left, onBoard));
    EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{}) << "the field keeps the keyboard until a press elsewhere";
    Frame({onBoard, true});
    Frame({onBoard, false});
    EXPECT_FALSE(field.Focused());
    Frame(Key(SwipeDirection::Left, onBoard));
    EXPECT_EQ(TakeSwipes(), std::vector<SwipeDirection>{SwipeDirection::Left});
    runtime->SetUiPass(nullptr);
}

} // namespace
} // namespace Tandrel
