#include "systems/PuzzleFixture.h"

#include "model/DirectionHelper.h"
#include "views/Lanes.h"

#include "engine/Camera.h"
#include "engine/Widgets.h"

#include <unistd.h>

#include <fstream>

namespace Tandrel::Testing {
namespace {

// The hint's arrow as the interface places it: from the edge of the player's cube along the
// swipe, over half a cell, never over a number; on a lost position, at the way out.
class HintArrow : public PuzzleFixture {
protected:
    void TearDown() override
    {
        PuzzleFixture::TearDown();
        if (!_folder.empty())
            std::filesystem::remove_all(_folder);
    }

    // A copy of the test assets whose first level is `board`.
    std::filesystem::path BoardFolder(const TestLevel& board)
    {
        namespace fs = std::filesystem;
        _folder = fs::temp_directory_path() / ("tandrel-hint-" + std::to_string(::getpid()));
        fs::remove_all(_folder);
        fs::copy(TestAssets(), _folder, fs::copy_options::recursive);
        TestLevel level = board;
        level.Name = "T1";
        std::ofstream(_folder / "scenes" / "T1.json") << SceneJson(level);
        return _folder;
    }

    void AskForTheHint()
    {
        Ui()->GameScreen->HintButton->Click();
        for (int i = 0; i < 120 && !Data()->HintShown(); ++i)
            Frames(1);
        Frames(1);
    }

    Engine::Image& Arrow() { return *Ui()->GameScreen->HintArrow.Get(); }

    // Where a point of the board at the cubes' tops shows, in screen pixels.
    Engine::Vector2 OnScreen(const Engine::Vector3& at)
    {
        const Engine::Camera* camera = Scene()->Camera.Get();
        const std::optional<Engine::Vector2> p = camera->WorldToScreen(at, {720, 1280});
        EXPECT_TRUE(p.has_value());
        return p.value_or(Engine::Vector2{0.0f, 0.0f});
    }

private:
    std::filesystem::path _folder;
};

TEST_F(HintArrow, PointsFromTheCubesEdgeAlongTheSwipeOverHalfACellAndOverNoNumber)
{
    struct Case {
        TestLevel Board;
        SwipeDirection Hint;
        const char* Why;
    };
    const Case cases[] = {
        {{"", 4, {".  .  .", "@2 .  2"}}, SwipeDirection::Right, "open cells ahead"},
        {{"", 4, {".  .  .", "@2 2  .", ".  .  ."}}, SwipeDirection::Right, "the 2 to merge with right beside it"},
        {{"", 4, {"2  .", "@2 8"}}, SwipeDirection::Up, "the 2 above, an 8 beside"},
        {{"", 32, {"16 .  .", "@16 .  ."}}, SwipeDirection::Up, "two digits above and beside the lane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Boot(0, BoardFolder(c.Board));
        UntilReady();
        AskForTheHint();
        ASSERT_EQ(Data()->Hint, c.Hint);
        ASSERT_TRUE(Arrow().Object().ActiveInHierarchy());

        const Engine::Vector2Int step = DirectionHelper::ToVector2Int(c.Hint);
        const Engine::Vector2 way{static_cast<float>(step.x), static_cast<float>(step.y)};
        const Engine::Vector3 cube = CubeViewOf(PlayerEntity())->GetTransform().Position() + Engine::Vector3{0, 1, 0};
        const Engine::Vector3 ahead = cube + Engine::Vector3{way.x, 0.0f, way.y};
        const float cell = glm::length(OnScreen(ahead) - OnScreen(cube)); // pixels of a cell along the way
        // The drawing within its box: tail to tip 0.82 of it, the head 0.56 of it across (with its
        // outline); screen y grows upward here.
        const Engine::Rect box = Arrow().ScreenRect();
        const Engine::Vector2 middle{box.X + box.Width * 0.5f, box.Y + box.Height * 0.5f};
        const Engine::Vector2 tail = middle - way * (0.41f * box.Width);
        const Engine::Vector2 tip = middle + way * (0.41f * box.Width);
        EXPECT_GE(glm::length(tip - tail), 0.5f * cell) << "at least half a cell long";
        // It starts at the cube's edge and goes the swipe's way.
        EXPECT_NEAR(glm::dot(tail - OnScreen(cube), way), 0.5f * cell, 0.12f * cell);
        EXPECT_GT(glm::dot(tip - tail, way), 0.0f);
        const float halfAcross = 0.3f * box.Width;
        const Engine::Vector2 side{-way.y, way.x};
        // No number's drawn box (as the board lays them, projected) meets the drawing.
        for (const Engine::Rect& n : NumbersOnTheBoard()) {
            for (float u = 0.0f; u <= 1.0f; u += 0.1f)
                for (float v = 0.0f; v <= 1.0f; v += 0.1f) {
                    const Engine::Vector2 p = OnScreen({n.X + n.Width * u, 1.0f, n.Y + n.Height * v});
                    const float along = glm::dot(p - tail, way);
                    const float across = std::fabs(glm::dot(p - middle, side));
                    EXPECT_FALSE(along > 0.0f && along < glm::length(tip - tail) && across < halfAcross)
                        << "a number's point under the arrow at " << p.x << ", " << p.y;
                }
        }
    }
}

TEST_F(HintArrow, OnALostPositionPointsAtUndoOrRestartWithNothingToUndo)
{
    struct Case {
        int Level; // of the shipped levels; -1: the board below
        TestLevel Board;
        std::string Swipes;
        bool AtUndo;
        const char* Why;
    };
    const Case cases[] = {
        {5, {}, "D", true, "level 6's first swipe that loses: undo it"},
        {-1, {"", 16, {"@2 4"}}, "", false, "lost from the start: nothing to undo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        if (c.Level >= 0)
            Boot(c.Level, TANDREL_SOURCE_ASSETS);
        else
            Boot(0, BoardFolder(c.Board));
        UntilReady();
        Play(c.Swipes);
        for (int i = 0; i < 120 && !Data()->Lost; ++i)
            Frames(1);
        ASSERT_TRUE(Data()->Lost);
        AskForTheHint();
        ASSERT_TRUE(Data()->HintAtRestart);
        ASSERT_TRUE(Arrow().Object().ActiveInHierarchy());
        EXPECT_EQ(Arrow().Sprite, "arrow-left");
        const Engine::Button& target = c.AtUndo ? *Ui()->GameScreen->UndoButton.Get() : *Ui()->GameScreen->RestartButton.Get();
        const Engine::Rect button = target.ScreenRect();
        const Engine::Rect arrow = Arrow().ScreenRect();
        // Beside it on its right, level with it, pointing back at it.
        EXPECT_NEAR(arrow.Y + arrow.Height * 0.5f, button.Y + button.Height * 0.5f, 2.0f);
        EXPECT_GE(arrow.X, button.X + button.Width - 2.0f);
        EXPECT_LT(arrow.X, button.X + button.Width + 40.0f);
    }
}

} // namespace
} // namespace Tandrel::Testing
