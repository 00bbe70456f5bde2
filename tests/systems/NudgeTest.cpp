#include "systems/PuzzleFixture.h"

#include "progress/Progress.h"
#include "support/RecordingBridge.h"
#include "systems/MoveSystem.h"
#include "views/ViewLinks.h"

#include "engine/Audio.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace Tandrel::Testing {
namespace {

using Engine::Vector2Int;
using Engine::Vector3;

// A swipe that can move nothing, on the real pipeline: the player's cube bumps toward it and
// back with a knock and a light pulse, and nothing else happens.
class Nudge : public PuzzleFixture {
protected:
    void SetUp() override
    {
        PuzzleFixture::SetUp();
        // A bridge records every vibration; the recorder every sound.
        androidBridge = &bridge;
        Audio().Clear();
    }

    static Engine::RecordingAudioOutput& Audio()
    {
        return dynamic_cast<Engine::RecordingAudioOutput&>(Engine::Audio::Output());
    }

    // The first two frames of a drag: the press, then the move past the threshold, in whose
    // frame the swipe is made and first tried.
    void SwipeFrames(char letter)
    {
        Engine::Vector2 direction{0.0f, 0.0f};
        switch (letter) {
        case 'R':
            direction = {1.0f, 0.0f};
            break;
        case 'L':
            direction = {-1.0f, 0.0f};
            break;
        case 'U':
            direction = {0.0f, 1.0f};
            break;
        default:
            direction = {0.0f, -1.0f};
            break;
        }
        _end = Engine::Vector2{360.0f, 640.0f} + direction * (static_cast<float>(Data()->SensitivityInPixels) + 1.0f);
        input.Press({360.0f, 640.0f});
        runtime->RunFrame();
        input.Move(_end);
        runtime->RunFrame();
    }
    void ReleaseFrame()
    {
        input.Release(_end);
        runtime->RunFrame();
    }

    StartCube& PlayersCube() { return PlayerOf(PlayerEntity()); }
    static StartCube& PlayerOf(Ecs::Entity entity)
    {
        auto* start = dynamic_cast<StartCube*>(CubeViewOf(entity));
        EXPECT_NE(start, nullptr);
        return *start;
    }
    // Where the body stands within the view, and where the number does over the ground.
    static Vector3 Body(StartCube& start) { return start.Root->GetTransform().LocalPosition; }
    static Vector3 Number(StartCube& start) { return start.Label->GetTransform().LocalPosition; }

    // Each case of a table gets a game of its own.
    void Shutdown()
    {
        runtime.reset();
        Audio().Clear();
        bridge.Performed.clear();
    }

    bool AnySliding() { return !World()->GetFilter<Ecs::Filter<Ecs::Inc<Velocity>>>().IsEmpty(); }

    // A copy of the test assets whose first level is `board`.
    std::filesystem::path BoardFolder(const TestLevel& board)
    {
        namespace fs = std::filesystem;
        _folder = fs::temp_directory_path() / ("tandrel-nudge-" + std::to_string(::getpid()));
        fs::remove_all(_folder);
        fs::copy(TestAssets(), _folder, fs::copy_options::recursive);
        TestLevel level = board;
        level.Name = "T1";
        std::ofstream(_folder / "scenes" / "T1.json") << SceneJson(level);
        return _folder;
    }

    void TearDown() override
    {
        PuzzleFixture::TearDown();
        if (!_folder.empty())
            std::filesystem::remove_all(_folder);
    }

    RecordingBridge bridge;

private:
    Engine::Vector2 _end{0.0f, 0.0f};
    std::filesystem::path _folder;
};

TEST_F(Nudge, ABlockedSwipeBumpsTheBodyToContactAndBackAndChangesNothingElse)
{
    struct Case {
        int Level;
        char Letter;
        Vector3 Toward;
        float Reach; // where the body's front stops, beyond where it stands at rest
        const char* Why;
    };
    const float quarter = 0.25f;
    const float gap = 1.0f - 2.0f * StartCube::BodyHalfWidth; // between two cubes side by side
    const Case cases[] = {
        {0, 'L', {-1.0f, 0.0f, 0.0f}, quarter, "T1: the board's left edge"},
        {0, 'D', {0.0f, 0.0f, -1.0f}, quarter, "T1: the near edge"},
        {0, 'U', {0.0f, 0.0f, 1.0f}, quarter, "T1: no cell above"},
        {1, 'U', {0.0f, 0.0f, 1.0f}, quarter, "T2: no cell above"},
        // T4 mirrored puts the player on the right edge: a swipe right is still toward +x.
        {6, 'R', {1.0f, 0.0f, 0.0f}, quarter, "T4 mirrored: the right edge"},
        {-1, 'R', {1.0f, 0.0f, 0.0f}, gap, "an 8 beside the player's 2: up to its face, not into it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Shutdown();
        if (c.Level >= 0)
            Boot(c.Level);
        else
            Boot(0, BoardFolder({"", 16, {"@2 8 ."}}));
        UntilReady();
        StartCube& start = PlayersCube();
        const Vector2Int cell = PlayerEntity().Get<Position>().value;
        const Vector3 rest = start.GetTransform().Position();
        const float labelHeight = Number(start).y;
        ASSERT_EQ(Body(start), (Vector3{0.0f, 0.0f, 0.0f}));

        SwipeFrames(c.Letter);
        // Seen in the swipe's own frame, along the swipe only.
        const Vector3 first = Body(start);
        EXPECT_GT(glm::dot(first, c.Toward), 0.0f);
        EXPECT_NEAR(glm::length(first - glm::dot(first, c.Toward) * c.Toward), 0.0f, 1e-6f);
        EXPECT_TRUE(start.IsNudging());
        // Heard and felt once, each in its own way: the knock, not the swipe's sound; the
        // clock tick, not the swipe's virtual key.
        ASSERT_EQ(Audio().PlayCount(), 1u);
        EXPECT_EQ(Audio().Played().back().Clip, "sounds/thud");
        EXPECT_EQ(bridge.Performed, (std::vector<int32_t>{4}));

        ReleaseFrame();
        float farthest = 0.0f; // of the front face, beyond its place at rest
        float flattest = 1.0f; // the body's length along the swipe, as a share of its own
        int frames = 1;
        bool back = false;
        // Past the swipe's whole lifetime, in which it is tried again every frame.
        for (int i = 0; i < 40; ++i) {
            const Vector3 body = Body(start);
            const Vector3 number = Number(start);
            const float along = glm::dot(start.Root->GetTransform().LocalScale, glm::abs(c.Toward));
            EXPECT_FLOAT_EQ(number.x, body.x) << "the number moves with its body";
            EXPECT_FLOAT_EQ(number.z, body.z);
            EXPECT_FLOAT_EQ(number.y, labelHeight);
            EXPECT_FLOAT_EQ(start.Root->GetTransform().LocalScale.y, 1.0f) << "the number stays on its top";
            EXPECT_GE(glm::dot(body, c.Toward), 0.0f) << "a bump, never past the rest position";
            const float front = glm::dot(body, c.Toward) + StartCube::BodyHalfWidth * along - StartCube::BodyHalfWidth;
            EXPECT_LE(front, c.Reach + 1e-4f) << "frame " << i << ": never into what stops it";
            farthest = std::max(farthest, front);
            flattest = std::min(flattest, along);
            if (body == Vector3{0.0f, 0.0f, 0.0f})
                back = true;
            else
                EXPECT_FALSE(back) << "the bump came again at frame " << i << ": it is shown once";
            if (!back)
                ++frames;
            EXPECT_FALSE(AnySliding());
            runtime->RunFrame();
        }
        EXPECT_TRUE(back);
        EXPECT_FALSE(start.IsNudging());
        EXPECT_EQ(start.Root->GetTransform().LocalScale, Engine::VectorOne);
        EXPECT_LE(frames, static_cast<int>(std::ceil(StartCube::NudgeSeconds * 60.0f)) + 1);
        EXPECT_NEAR(farthest, c.Reach, 0.01f) << "all the way to contact";
        EXPECT_LT(flattest, 0.9f) << "squashed on contact";

        EXPECT_EQ(start.GetTransform().Position(), rest) << "the view is where the cube logically stands";
        EXPECT_EQ(PlayerEntity().Get<Position>().value, cell);
        EXPECT_EQ(Data()->SwipeNumber, 0);
        EXPECT_EQ(Audio().PlayCount(), 1u) << "the waiting swipe's later tries are silent";
        EXPECT_EQ(bridge.Performed.size(), 1u);
        EXPECT_TRUE(start.Arrow->ActiveSelf()) << "the chevrons wait for a swipe that moves";
    }
}

TEST_F(Nudge, TheKnockAndThePulseFollowTheirSettings)
{
    struct Case {
        bool Sound, Vibration;
    };
    const Case cases[] = {{true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sound " << c.Sound << ", vibration " << c.Vibration);
        Shutdown();
        Boot(0);
        Progress::SetSoundOn(c.Sound);
        Progress::SetVibrate(c.Vibration);
        UntilReady();
        SwipeFrames('L');
        ReleaseFrame();
        EXPECT_TRUE(PlayersCube().IsNudging()) << "seen whatever the settings";
        EXPECT_EQ(Audio().PlayCount(), c.Sound ? 1u : 0u);
        EXPECT_EQ(bridge.Performed.size(), c.Vibration ? 1u : 0u);
    }
}

// A drag that goes on into the edge makes a swipe at every threshold it passes: one bump, one
// knock, one pulse while the bump shows; a new one once it is over.
TEST_F(Nudge, ADragThatGoesOnIntoTheEdgeBumpsOnceWhileTheBumpShows)
{
    Boot(0); // T1: the player's 2 on the left edge
    UntilReady();
    const float threshold = static_cast<float>(Data()->SensitivityInPixels) + 1.0f;
    Engine::Vector2 at{600.0f, 640.0f};
    input.Press(at);
    runtime->RunFrame();
    for (int i = 0; i < 4; ++i) {
        at.x -= threshold;
        input.Move(at);
        runtime->RunFrame();
    }
    input.Release(at);
    runtime->RunFrame();
    EXPECT_EQ(Audio().PlayCount(), 1u);
    EXPECT_EQ(bridge.Performed.size(), 1u);
    for (int i = 0; i < 30; ++i)
        runtime->RunFrame();
    ASSERT_FALSE(PlayersCube().IsNudging());
    SwipeFrames('L');
    ReleaseFrame();
    EXPECT_EQ(Audio().PlayCount(), 2u) << "a swipe after the bump is over is bumped again";
    EXPECT_EQ(bridge.Performed.size(), 2u);
}

TEST_F(Nudge, ASlideThatStartsCutsTheNudgeOff)
{
    Boot(0); // T1: the player's 2 on the left edge, a 2 at the far right
    UntilReady();
    StartCube& start = PlayersCube();
    SwipeFrames('L');
    ReleaseFrame();
    ASSERT_TRUE(start.IsNudging());
    ASSERT_NE(Body(start), (Vector3{0.0f, 0.0f, 0.0f}));
    const float labelHeight = Number(start).y;
    const std::uint64_t soundsBefore = Audio().PlayCount();
    const std::size_t pulsesBefore = bridge.Performed.size();

    SwipeFrames('R');
    ASSERT_TRUE(AnySliding());
    EXPECT_FALSE(start.IsNudging());
    EXPECT_EQ(Body(start), (Vector3{0.0f, 0.0f, 0.0f}));
    const Vector3 number = Number(start);
    EXPECT_EQ(number.x, 0.0f);
    EXPECT_EQ(number.z, 0.0f);
    EXPECT_FLOAT_EQ(number.y, labelHeight);
    // The slide is the ordinary one: heard, felt and counted.
    EXPECT_EQ(Data()->SwipeNumber, 1);
    ASSERT_EQ(Audio().PlayCount(), soundsBefore + 1);
    EXPECT_EQ(Audio().Played().back().Clip, "sounds/swipe");
    ASSERT_EQ(bridge.Performed.size(), pulsesBefore + 1);
    EXPECT_EQ(bridge.Performed.back(), 1) << "the virtual key of an accepted swipe";
    ReleaseFrame();
    while (AnySliding()) {
        EXPECT_EQ(Body(start), (Vector3{0.0f, 0.0f, 0.0f})) << "nothing of the nudge comes back mid-slide";
        runtime->RunFrame();
    }
}

TEST_F(Nudge, ASwipeThatWaitedForASlideIsNotNudgedWhenItFails)
{
    Boot(2); // T3: the player at (0, 1), open above, the left edge beside it
    UntilReady();
    StartCube& start = PlayersCube();
    Drag('U');
    SwipeFrames('L');
    ASSERT_TRUE(AnySliding()) << "made while the cube still slides";
    ReleaseFrame();
    UntilRest();
    ASSERT_EQ(PlayerEntity().Get<Position>().value, (Vector2Int{0, 2}));
    // The waiting swipe is tried at rest until its lifetime is over, and fails every time.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(Body(start), (Vector3{0.0f, 0.0f, 0.0f})) << "frame " << i;
        runtime->RunFrame();
    }
    EXPECT_EQ(Data()->SwipeNumber, 1);
}

TEST_F(Nudge, ASwipeMadeWhileAnotherPlayersCubeSlidesNudgesNone)
{
    // The upper cube has a long way to slide; the lower one is boxed in by an 8.
    Boot(0, BoardFolder({"", 16, {"@2 .  .  .  .", "@4 8  #  #  #"}}));
    UntilReady();
    Drag('R');
    ASSERT_TRUE(AnySliding());
    SwipeFrames('R');
    ASSERT_TRUE(AnySliding()) << "made while the upper cube still slides";
    auto& players = World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position, Player>>>();
    for (int i = 0; i < players.GetCount(); ++i)
        EXPECT_EQ(Body(PlayerOf(players.GetEntity(i))), (Vector3{0.0f, 0.0f, 0.0f}));
    ReleaseFrame();
}

TEST_F(Nudge, EveryPlayersCubeLeansWhenNoneCanMoveAndNoneWhenOneCan)
{
    struct Case {
        TestLevel Board;
        bool Nudged;
        const char* Why;
    };
    const Case cases[] = {
        {{"", 16, {"@2 8", "@4 8"}}, true, "both blocked by an 8"},
        {{"", 16, {"@2 .", "@4 8"}}, false, "the upper one slides"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        Shutdown();
        const std::filesystem::path folder = BoardFolder(c.Board);
        Boot(0, folder);
        UntilReady();
        auto& players = World()->GetFilter<Ecs::Filter<Ecs::Inc<Cube, Position, Player>>>();
        ASSERT_EQ(players.GetCount(), 2);
        std::vector<StartCube*> starts;
        for (int i = 0; i < players.GetCount(); ++i)
            starts.push_back(&PlayerOf(players.GetEntity(i)));
        SwipeFrames('R');
        ASSERT_EQ(AnySliding(), !c.Nudged);
        for (StartCube* start : starts) {
            if (c.Nudged) {
                EXPECT_TRUE(start->IsNudging());
                EXPECT_GT(Body(*start).x, 0.0f);
            } else {
                EXPECT_FALSE(start->IsNudging());
                EXPECT_EQ(Body(*start), (Vector3{0.0f, 0.0f, 0.0f}));
            }
        }
        ReleaseFrame();
    }
}

// The chevrons round the player's cube at the start point out, one along each way it can go:
// an open cell or an equal number to merge with, not an edge, a hole or another number. They
// go with the first move and come back with an undo to the start.
TEST_F(Nudge, TheChevronsPointOutAlongTheWaysTheCubeCanGo)
{
    // The player's 2 at (0, 1): open above, an equal 2 below, a 4 to its right, the edge left.
    Boot(0, BoardFolder({"", 16, {".  .  .", "@2 4  .", "2  .  ."}}));
    UntilReady();
    Frames(1);
    StartCube& start = PlayersCube();
    ASSERT_EQ(start.Ways.size(), 4u);
    auto shown = [&] {
        std::vector<Vector2Int> ways;
        if (!start.Arrow->ActiveInHierarchy())
            return ways;
        for (const auto& way : start.Ways)
            if (way->ActiveSelf()) {
                // Where its tip is, beyond the cube.
                const Vector3 tip = way->GetTransform().Rotation() * Vector3{0.9f, 0.0f, 0.0f};
                ways.push_back({static_cast<int32_t>(std::lround(tip.x)), static_cast<int32_t>(std::lround(tip.z))});
            }
        std::sort(ways.begin(), ways.end(), [](Vector2Int a, Vector2Int b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return ways;
    };
    const std::vector<Vector2Int> open{{0, -1}, {0, 1}};
    EXPECT_EQ(shown(), open);
    Drag('U');
    EXPECT_TRUE(shown().empty()) << "gone with the first move";
    UntilRest();
    PressUndo();
    Frames(2);
    EXPECT_EQ(shown(), open) << "back with the start";
}

} // namespace
} // namespace Tandrel::Testing
