#include "views/CubeView.h"
#include "views/TutorialHand.h"
#include "views/ViewLinks.h"

#include "app/levels/MapReader.h"
#include "app/levels/SceneWriter.h"
#include "support/Files.h"
#include "systems/PuzzleFixture.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace Tandrel::Testing {
namespace {

using Engine::Vector2Int;
using Engine::Vector3;

// The corner board (won by D U R) taught by a hand, as the level tool builds it; once as
// drawn and once as a 'flip' level, which every pass plays mirrored (won by D U L). With no
// level kept out of the replays, level 2 plays "Corner" again on the second, mirrored pass.
const std::filesystem::path& HandAssets()
{
    static const AssetsCopy copy;
    static const bool written = [] {
        const std::string corner = "tutorial D U R\nmap\n.  .  4\n@2 .  #\n2  .  .\n";
        const std::pair<const char*, std::string> levels[] = {{"Corner", "target 8\n" + corner},
                                                              {"FlipCorner", "target 8\nflip\n" + corner}};
        for (const auto& [name, text] : levels) {
            std::vector<std::string> faults;
            const Levels::LevelMap map = Levels::ParseMap(text, name, name, faults);
            EXPECT_TRUE(faults.empty());
            copy.Write(std::string("scenes/") + name + ".json", Levels::Dump(Levels::WriteScene(map)));
        }
        copy.EditJson("configuration.json", [](nlohmann::json& settings) {
            settings["Levels"] = {"Corner", "FlipCorner"};
            settings["NonRepeatLevelOffset"] = 0;
        });
        return true;
    }();
    (void)written;
    return copy.Path();
}

Vector2Int StepOf(char letter)
{
    switch (letter) {
    case 'R':
        return {1, 0};
    case 'L':
        return {-1, 0};
    case 'U':
        return {0, 1};
    default:
        return {0, -1};
    }
}

class TutorialHandTest : public PuzzleFixture {
protected:
    void Start(int level)
    {
        Boot(level, HandAssets());
        UntilReady();
        Engine::SceneObject* object = Scene()->TutorialGO.Get();
        ASSERT_NE(object, nullptr);
        hand = object->GetComponent<TutorialHand>();
        ASSERT_NE(hand, nullptr);
    }

    Vector3 CubeAt() const
    {
        const CubeView* view = CubeViewOf(const_cast<TutorialHandTest*>(this)->PlayerEntity());
        return view->GetTransform().Position();
    }

    // Watches two strokes of the step shown now, from the player's cube at rest: the finger
    // comes down beside the cube, off its top, draws the swipe's way and no other, lifts, and
    // comes down again at the same place; the trails never run off the stroke.
    void ExpectStrokes(Vector2Int step)
    {
        ASSERT_EQ(hand->ShownStep(), step);
        const Vector3 way{static_cast<float>(step.x), 0.0f, static_cast<float>(step.y)};
        const Vector3 cube = CubeAt();
        const TutorialHand::Plan plan = hand->PlanStroke(cube, step, NumbersOnTheBoard());
        ASSERT_GE(plan.Length, hand->MinDistance);
        ASSERT_LE(plan.Length, hand->Distance);
        const Vector3 touch = Vector3{cube.x, hand->Height, cube.z} + plan.From;
        // Beside the cube: on its edge or round its corners, within a step of it.
        EXPECT_LE(std::max(std::fabs(plan.From.x), std::fabs(plan.From.z)), 1.2f * hand->StartOffset + 1e-4f);
        // From a frame between strokes, two strokes' time holds exactly two.
        for (int i = 0; i < 240 && hand->Showing(); ++i)
            runtime->RunFrame();
        ASSERT_FALSE(hand->Showing());
        const int frames = static_cast<int>(2.0f * hand->Seconds * 60.0f);
        float farthest = 0.0f;
        int downs = 0;
        bool wasShowing = false;
        std::vector<Vector3> firstTouches;
        for (int i = 0; i < frames; ++i) {
            runtime->RunFrame();
            const bool showing = hand->Showing();
            if (!showing) {
                wasShowing = false;
                continue;
            }
            const Vector3 at = hand->Finger->GetTransform().Position();
            if (!wasShowing) {
                ++downs;
                firstTouches.push_back(at);
            }
            wasShowing = true;
            const Vector3 along = at - touch;
            const float travelled = glm::dot(along, way);
            EXPECT_LT(glm::length(along - way * travelled), 1e-4f) << "off the swipe's line at frame " << i;
            EXPECT_GE(travelled, -1e-4f);
            EXPECT_LE(travelled, plan.Length + 1e-4f);
            farthest = std::max(farthest, travelled);
            // The fingertip stays off the cube's top, where its number is.
            const Vector3 fromCube = at - cube;
            EXPECT_GE(std::max(std::fabs(fromCube.x), std::fabs(fromCube.z)), hand->StartOffset - 1e-4f);
            for (const auto& trail : hand->Trails)
                for (const Engine::TrailPoint& point : trail->Points()) {
                    const float on = glm::dot(point.Position - touch, way);
                    EXPECT_LT(glm::length(point.Position - touch - way * on), 1e-4f) << "a trail off the stroke";
                    EXPECT_GE(on, -1e-4f) << "a trail behind the touch";
                }
        }
        EXPECT_EQ(downs, 2) << "one stroke after the other";
        for (const Vector3& first : firstTouches)
            EXPECT_LT(glm::distance(first, touch), 1e-4f) << "each stroke starts where it was laid";
        EXPECT_GT(farthest, 0.95f * plan.Length);
    }

    TutorialHand* hand = nullptr;
};

// Level 0 is drawn as its map, level 1 is a 'flip' level and level 2 replays level 0 on the
// mirrored pass: the hand shows the way the player must swipe in each, and following it wins.
TEST_F(TutorialHandTest, ShowsEachStepUntilItIsMadeThenTheNextAndWinsTheLevel)
{
    struct Case {
        const char* Name;
        int Level;
        std::string Swipes; // as the player makes them
    };
    const Case cases[] = {
        {"as drawn", 0, "DUR"},
        {"a flip level", 1, "DUL"},
        {"the mirrored pass", 2, "DUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.Level);
        for (std::size_t i = 0; i < c.Swipes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(hand->Step(), i);
            ExpectStrokes(StepOf(c.Swipes[i]));
            if (HasFatalFailure())
                return;
            Drag(c.Swipes[i]);
            // Out of the way while the cube slides; the next stroke starts where it stops.
            EXPECT_FALSE(hand->Showing());
            UntilRest();
        }
        Frames(2);
        EXPECT_EQ(Data()->State, State::Win);
        // Gone, and nothing of it moves on: the scene is at rest.
        EXPECT_FALSE(hand->Object().ActiveInHierarchy());
        EXPECT_FALSE(hand->Teaching());
        TearDown();
    }
}

TEST_F(TutorialHandTest, ASwipeThatMovesNothingIsNoStepAndAnotherWaySendsTheHandAway)
{
    Start(0);
    // One lesson at a time: no chevrons while the hand teaches, between its strokes too.
    for (int i = 0; i < 120; ++i) {
        const auto* start = dynamic_cast<const StartCube*>(CubeViewOf(PlayerEntity()));
        ASSERT_NE(start, nullptr);
        for (const auto& way : start->Ways)
            EXPECT_FALSE(way->ActiveInHierarchy()) << "frame " << i;
        runtime->RunFrame();
    }
    // Into the edge: nothing moves, the game takes no swipe, and the lesson waits.
    Drag('L');
    EXPECT_EQ(Data()->SwipeNumber, 0);
    EXPECT_EQ(hand->Step(), 0u);
    ExpectStrokes(StepOf('D'));

    // A swipe the game takes, but not the one shown: the player goes their own way.
    Drag('R');
    ASSERT_EQ(Data()->SwipeNumber, 1);
    EXPECT_FALSE(hand->Teaching());
    EXPECT_FALSE(hand->Object().ActiveInHierarchy());
    UntilRest();
    Frames(3 * 60);
    EXPECT_FALSE(hand->Object().ActiveInHierarchy()) << "it does not come back";
    EXPECT_EQ(Data()->State, State::Playing);
}

// An undo brings the hand back at the step of the position undone to while the path so far
// has followed the lesson (at the start: the first step); off the lesson it stays gone.
TEST_F(TutorialHandTest, AnUndoShowsTheStepOfThePositionUndoneToWhileThePathFollowsTheLesson)
{
    Start(0);
    Play("DU");
    ASSERT_EQ(hand->Step(), 2u);
    PressUndo();
    EXPECT_EQ(hand->Step(), 1u);
    EXPECT_TRUE(hand->Object().ActiveInHierarchy());
    ExpectStrokes(StepOf('U'));

    // Off the lesson: gone, and an undo to a position still off it keeps it gone...
    Play("R");
    ASSERT_EQ(Data()->Moves, 2) << "D, then R: off the lesson";
    ASSERT_FALSE(hand->Object().ActiveInHierarchy());
    Play("L");
    ASSERT_EQ(Data()->Moves, 3);
    PressUndo();
    EXPECT_FALSE(hand->Object().ActiveInHierarchy()) << "the path D, R is off the lesson";
    // ...while one back onto it brings it back.
    PressUndo();
    EXPECT_TRUE(hand->Object().ActiveInHierarchy());
    EXPECT_EQ(hand->Step(), 1u);
    PressUndo();
    EXPECT_EQ(hand->Step(), 0u);
    ExpectStrokes(StepOf('D'));
    // And the lesson plays on to the win from there.
    Play("DUR");
    Frames(2);
    EXPECT_EQ(Data()->State, State::Win);
}

} // namespace
} // namespace Tandrel::Testing
