/*
 * Checks when a new frame has to be drawn and when it can be skipped. Tables of steps first drive
 * DrawDemand and RestRelease directly; both remember earlier calls, so the rows of a table must
 * run in order on one object. A small hand-built scene then shows which changes LookOf puts in the
 * still part of a look and which in the idle part. Last, the whole game runs on a fixed clock with
 * injected swipes: each frame's look goes from LookOf into one DrawDemand, and the tests count the
 * frames it wants drawn.
 */
#include "support/LevelReady.h"
#include "engine/backends/DrawDemand.h"

#include "levels/LoadingScreen.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "progress/Progress.h"
#include "services/Haptic.h"
#include "shell/GameTypes.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Material.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/UiPass.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

using Engine::Backends::DrawDemand;
using Engine::Backends::LookOf;
using Engine::Backends::SceneLook;

// One frame in seconds. It is also the step of the game tests' fixed clock, so the time Step hands
// to Decide advances at the same pace as the game.
constexpr double Frame = 1.0 / 60.0;

// --- The decision ---------------------------------------------------------------------------

TEST(DrawDemand, DrawsWhatChangesAtOnceIdleMotionAtItsRateAndNothingElse)
{
    // In order: Still, Idle, Fading, IdleFading. The first two are keys that are compared only for
    // being equal, so 1 and 10 are arbitrary; a row means something by which number differs from
    // the rows before it.
    const SceneLook rest{1, 10, false, false};
    struct Step {
        const char* What;
        SceneLook Look;
        std::uint64_t Interface;
        double At;
        bool Force;
        bool Drawn;
    };
    // One frame after another, each against what the frame before left on screen.
    const Step steps[] = {
        {"the first frame", rest, 7, 0.0, false, true},
        {"the same look", rest, 7, Frame, false, false},
        {"the same look again", rest, 7, 2 * Frame, false, false},
        {"the scene moved", {2, 10, false, false}, 7, 3 * Frame, false, true},
        {"back at rest", {2, 10, false, false}, 7, 4 * Frame, false, false},
        {"the interface changed", {2, 10, false, false}, 8, 5 * Frame, false, true},
        {"a trail fades", {2, 10, true, false}, 8, 6 * Frame, false, true},
        {"it still fades", {2, 10, true, false}, 8, 7 * Frame, false, true},
        {"a forced frame", {2, 10, false, false}, 8, 8 * Frame, true, true},
        {"an idle pulse moved one frame later", {2, 11, false, false}, 8, 9 * Frame, false, false},
        {"it moved again, not yet its turn", {2, 12, false, false}, 8, 10 * Frame, false, false},
        {"its turn came", {2, 13, false, false}, 8, 8 * Frame + 1.0 / DrawDemand::IdleRate, false, true},
        {"an idle trail, just drawn", {2, 13, false, true}, 8, 9 * Frame + 1.0 / DrawDemand::IdleRate, false, false},
        {"the idle trail's turn", {2, 13, false, true}, 8, 8 * Frame + 2.0 / DrawDemand::IdleRate, false, true},
        {"a swipe moves the scene amid the pulse", {3, 14, false, false}, 8, 9 * Frame + 2.0 / DrawDemand::IdleRate,
         false, true},
    };
    // A single object for the whole table, since each decision depends on the last frame drawn.
    // The forced frame at 8 * Frame shows the idle key 10; keys 11 and 12 come one and two frames
    // later and are held back, and 13 is drawn at 8 * Frame + 1 / IdleRate. Inserting or moving a
    // row changes what the rows after it test.
    DrawDemand demand;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        // Must come before Decide, and counts for one decision: in the next row only the idle key
        // has moved, and that frame is skipped again.
        if (step.Force)
            demand.Force();
        EXPECT_EQ(demand.Decide(step.Look, step.Interface, step.At), step.Drawn);
    }
}

// The interface is judged by three keys. If the lists and the idle key move together, as from {5,
// 50, 500} to {6, 50, 501}, the change waits for its turn. If the still key moves too, or the
// lists move while both other keys stay, the frame is drawn at once.
TEST(DrawDemand, AButtonsPulseAloneWaitsForTheIdleRateAndAnyOtherChangeOfTheInterfaceDrawsAtOnce)
{
    using Engine::Backends::InterfaceLook;
    const SceneLook rest{1, 10, false, false};
    struct Step {
        const char* What;
        SceneLook Look;
        InterfaceLook Interface; // lists, still key, idle key
        double At;
        bool Drawn;
        bool SceneAsShown; // when drawn
    };
    // The shortest time between two draws of idle motion, counted from the last drawn frame
    // whatever caused it. After the draw at turn + 4 * Frame, the next pulse is therefore due at 2
    // * turn + 4 * Frame.
    const double turn = 1.0 / DrawDemand::IdleRate;
    const Step steps[] = {
        {"the first frame", rest, {5, 50, 500}, 0.0, true, false},
        {"the undo swells, a frame later", rest, {6, 50, 501}, Frame, false, false},
        {"it swells on, not yet its turn", rest, {7, 50, 502}, 2 * Frame, false, false},
        {"its turn came", rest, {8, 50, 503}, turn, true, true},
        {"a press amid the pulse", rest, {9, 51, 504}, turn + Frame, true, true},
        {"lists redrawn with neither key moved (ImGui's own state)", rest, {10, 51, 504}, turn + 2 * Frame, true,
         true},
        {"the pulse again, just drawn", rest, {11, 51, 505}, turn + 3 * Frame, false, false},
        {"a swipe moves the scene amid the pulse", {2, 10, false, false}, {12, 51, 506}, turn + 4 * Frame, true,
         false},
        {"the pulse over the moved scene", {2, 10, false, false}, {13, 51, 507}, 2 * turn + 4 * Frame, true, true},
        {"a trail fades: no picture shows it", {2, 10, true, false}, {13, 51, 507}, 2 * turn + 5 * Frame, true, false},
        {"a hint's trail fades", {2, 11, false, true}, {13, 51, 507}, 5 * turn, true, false},
    };
    DrawDemand demand;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        const bool drawn = demand.Decide(step.Look, step.Interface, step.At);
        EXPECT_EQ(drawn, step.Drawn);
        // SceneAsShown describes the frame just decided on, so it is asked only when that frame is
        // drawn. It is true where the scene is the one already on screen and just the interface
        // differs, and false for the first frame, a moved scene or a fading trail.
        if (drawn) {
            EXPECT_EQ(demand.SceneAsShown(), step.SceneAsShown);
        }
    }
    demand.Force();
    EXPECT_TRUE(demand.Decide(rest, InterfaceLook{13, 51, 507}, 6 * turn));
    EXPECT_FALSE(demand.SceneAsShown()) << "a forced frame (an exposed window) draws in full";
}

// The wait starts again at each presented frame. With a frame at 10.0, nothing is due at 10.0 +
// rest - 0.01, it is due at 10.0 + rest, and at 10.0 + 3 * rest it is not due again because no
// frame came between. Before any frame has been presented, no wait is long enough. The gap between
// two idle draws must stay shorter than the rest, or a pulse would set off a release between its
// own frames.
TEST(RestRelease, GivesBackOnceForEachRestThatFollowsAPresentedFrame)
{
    using Engine::Backends::RestRelease;
    const double rest = RestRelease::After;
    struct Step {
        const char* What;
        bool Presented;
        double At;
        bool Due;
    };
    const Step steps[] = {
        {"nothing presented yet", false, 0.0, false},
        {"still nothing, long after", false, 10.0, false},
        {"a frame", true, 10.0, false},
        {"a frame later", false, 10.0 + Frame, false},
        {"just short of the rest", false, 10.0 + rest - 0.01, false},
        {"the rest is long enough", false, 10.0 + rest, true},
        {"and gives back only once", false, 10.0 + 3 * rest, false},
        {"an idle pulse's frames", true, 20.0, false},
        {"between two of them", false, 20.0 + 1.0 / Engine::Backends::DrawDemand::IdleRate, false},
        {"the next", true, 20.0 + 2.0 / Engine::Backends::DrawDemand::IdleRate, false},
        {"the pulse stopped a while ago", false, 20.0 + 2.0 / Engine::Backends::DrawDemand::IdleRate + rest, true},
    };
    RestRelease release;
    // Due is called once per row even where nothing was presented, because the call itself moves
    // the state on: the call that returns true also uses up that rest.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        EXPECT_EQ(release.Due(step.Presented, step.At), step.Due);
    }
}

// --- What the scene looks like ----------------------------------------------------------------

class SceneLookTest : public ::testing::Test {
protected:
    SceneLookTest()
    {
        Engine::RuntimeOptions options;
        options.Facts.ScreenSize = {720, 1280};
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        Engine::SceneObject& eye = _runtime->CreateObject("Camera");
        eye.AddComponent<Engine::Camera>();
        eye.GetTransform().SetPosition({0.0f, 5.0f, -5.0f});
        Cube = &_runtime->CreateObject("Cube");
        Renderer = &Cube->AddComponent<Engine::MeshRenderer>();
        Renderer->Mesh = "cube";
        // The number is a child of the cube, so it moves, scales and hides with it. The idle tests
        // below rely on this to tell motion the label inherits from changes of its own.
        Engine::SceneObject& label = _runtime->CreateObject("Number", Cube);
        Label = &label.AddComponent<Engine::TextLabel>();
        Label->Text.assign(1, '4');
    }

    SceneLook Look() { return LookOf(*_runtime, {720, 1280}); }

    std::unique_ptr<Engine::Runtime> _runtime;
    // The runtime owns these objects; the pointers are good only as long as _runtime lives.
    Engine::SceneObject* Cube = nullptr;
    Engine::MeshRenderer* Renderer = nullptr;
    Engine::TextLabel* Label = nullptr;
};

TEST_F(SceneLookTest, EveryChangeToWhatIsDrawnChangesTheLookAndNothingElseDoes)
{
    const SceneLook before = Look();
    EXPECT_EQ(Look().Still, before.Still) << "a scene left alone looks the same";
    EXPECT_FALSE(before.Fading);

    enum class Change { Move, Colour, Number, Fade, Hide };
    const std::pair<Change, const char*> changes[] = {{Change::Move, "the cube moves"},
                                                      {Change::Colour, "its colour changes"},
                                                      {Change::Number, "its number changes"},
                                                      {Change::Fade, "the number fades"},
                                                      {Change::Hide, "the cube is hidden"}};
    // Declared outside the loop because the renderer keeps a pointer to it. The undo step sets
    // that pointer back to null before the material goes out of scope, while the runtime lives on
    // in the fixture.
    Engine::Material red;
    red.SetColor("_BaseColor", {1.0f, 0.0f, 0.0f, 1.0f});
    const std::string four = Label->Text;
    const std::string eight = "8";
    for (const auto& [change, what] : changes) {
        SCOPED_TRACE(what);
        // Each change is made and then undone, and both looks are compared with the same starting
        // look. The undo values must be exactly what the fixture began with, or the failure would
        // carry over into the changes that follow.
        for (const bool apply : {true, false}) {
            switch (change) {
            case Change::Move: Cube->GetTransform().SetPosition({apply ? 0.5f : 0.0f, 0.0f, 0.0f}); break;
            case Change::Colour: Renderer->SharedMaterial = apply ? &red : nullptr; break;
            case Change::Number: Label->Text = apply ? eight : four; break;
            case Change::Fade: Label->Color.a = apply ? 0.5f : 1.0f; break;
            case Change::Hide: Cube->SetActive(!apply); break;
            }
            if (apply)
                EXPECT_NE(Look().Still, before.Still);
            else
                EXPECT_EQ(Look().Still, before.Still) << "undone, it looks as before";
        }
    }
}

TEST_F(SceneLookTest, AnIdleAnimationsMotionIsKeptApartFromTheRestOfTheLook)
{
    auto& pulse = Cube->AddComponent<Engine::Animator>();
    pulse.State = "Pulse";
    const SceneLook before = Look();
    // The label swells along with its parent, and that inherited motion must stay out of Still as
    // well. The label's own alpha, changed next, must not.
    Cube->GetTransform().LocalScale = {1.1f, 1.1f, 1.1f};
    const SceneLook breathed = Look();
    EXPECT_EQ(breathed.Still, before.Still) << "the breath is idle motion only";
    EXPECT_NE(breathed.Idle, before.Idle) << "but it is motion";
    Label->Color.a = 0.5f;
    EXPECT_NE(Look().Still, before.Still) << "what the pulse carries still changes in full";

    // With the alpha back at 1 the only difference from the first look is the scale of 1.1. Under
    // the state "Pulse" that counted as idle; under "Idle" it counts in Still.
    Label->Color.a = 1.0f;
    pulse.State = "Idle";
    EXPECT_NE(Look().Still, before.Still) << "a cube that stopped pulsing moves in full";

    Cube->AddComponent<Engine::IdleMotion>();
    // A fresh starting look, taken after IdleMotion is added, since the component itself changes
    // which key things count towards. It sits on the cube but covers the child label too.
    const SceneLook hinted = Look();
    Label->Color.a = 0.25f;
    EXPECT_EQ(Look().Still, hinted.Still) << "all a looping hint shows is idle, its fades too";
    EXPECT_NE(Look().Idle, hinted.Idle);
}

TEST_F(SceneLookTest, ATrailFadesWithTheClockAndAHintsTrailIsIdleMotion)
{
    Engine::SceneObject& hand = _runtime->CreateObject("Hand");
    auto& trail = hand.AddComponent<Engine::TrailRenderer>();
    // A frame is run at each position so that the trail can pick up points along the way; moving
    // the object three times within one frame would leave it just the last place.
    for (float x : {0.0f, 0.5f, 1.0f}) {
        hand.GetTransform().SetPosition({x, 0.0f, 0.0f});
        _runtime->RunFrame();
    }
    ASSERT_GE(trail.Points().size(), 2u);
    EXPECT_TRUE(Look().Fading);
    EXPECT_FALSE(Look().IdleFading);
    hand.AddComponent<Engine::IdleMotion>();
    EXPECT_FALSE(Look().Fading);
    EXPECT_TRUE(Look().IdleFading);
}

// --- In the game ------------------------------------------------------------------------------

// Level 4, booted as the game boots it: before the first swipe the start cube breathes, drawn at
// the idle rate; once a swipe's slide is over, nothing is drawn; the next swipe draws at once.
class GameDrawDemand : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameTypes(); }
    void TearDown() override
    {
        // _input and _uiPass are declared after _runtime and so would be destroyed before it,
        // while the runtime still holds pointers to both. Ending the runtime here keeps that order
        // from mattering.
        _runtime.reset();
    }

    bool Boot(int level)
    {
        Engine::RuntimeOptions options;
        // Each RunFrame advances the game by 1/60 s however long it really takes, so counts of
        // frames can be read as game time: 60 frames are one second.
        options.Clock = std::make_unique<Engine::FixedClock>(Frame);
        options.AssetsDirectory = TANDREL_SOURCE_ASSETS;
        options.InputSource = &_input;
        options.Facts.Dpi = 160.0f;
        options.Facts.ScreenSize = {720, 1280};
        _runtime = std::make_unique<Engine::Runtime>(std::move(options));
        _runtime->SetUiPass(&_uiPass);
        // Set before the Boot scene is loaded, so that the boot starts on this level.
        Progress::SetCurrentLevel(level);
        _runtime->LoadScene("Boot");
        for (int i = 0; i < 60; ++i) {
            Step();
            if (Testing::LevelTakesSwipes())
                return true;
        }
        return false;
    }

    // The first level, from the fourth on, whose swipe right moves the player's cube and that
    // has no tutorial hand, which goes on teaching after a swipe.
    int LevelWithoutAHand()
    {
        // Levels count from zero, so 3 is the fourth. One that does not take swipes within Boot's
        // 60 frames is passed over.
        for (int level = 3; level < 40; ++level) {
            // Boot builds the new runtime before its assignment destroys the old one. Resetting
            // first keeps two from being alive at once.
            _runtime.reset();
            if (!Boot(level))
                continue;
            std::vector<Engine::IdleMotion*> hands;
            bool hand = false;
            for (Engine::SceneObject* root : _runtime->RootObjects()) {
                root->GetComponentsInChildren(hands, true);
                // Gathered over all root objects, so a hand found under one root is not forgotten
                // when a later root has none.
                hand = hand || !hands.empty();
            }
            if (hand)
                continue;
            GameData* data = Service<GameData>::Get();
            const int before = data ? data->SwipeNumber : 0;
            Swipe({1.0f, 0.0f});
            data = Service<GameData>::Get();
            if (data && data->SwipeNumber > before) {
                // The trial swipe has already changed the level, so the caller has to boot it
                // afresh. The demand and the frame count are reset together: if only the count
                // went back to zero, time would run backwards for a demand that remembers a later
                // draw.
                _runtime.reset();
                _demand = DrawDemand();
                _frame = 0;
                return level;
            }
        }
        ADD_FAILURE() << "no level without a hand moves on a swipe right";
        return 3;
    }

    // One frame, and whether it is drawn.
    bool Step()
    {
        _runtime->RunFrame();
        ++_frame;
        // The interface is passed as a constant 0, so only the scene can cause a draw here.
        return _demand.Decide(LookOf(*_runtime, {720, 1280}), 0, _frame * Frame);
    }

    // A drag from the middle of the screen, one sample a frame; true if the frame that takes
    // the release or the one after it draws.
    bool Swipe(Engine::Vector2 direction)
    {
        const Engine::Vector2 centre{360.0f, 640.0f};
        // All three samples are queued at once and the three frames below take one each. The drag
        // of 200 pixels is 1.25 inches at the 160 dpi set in Boot, and it ends inside the screen
        // in both directions used.
        _input.Press(centre);
        _input.Move(centre + direction * 200.0f);
        _input.Release(centre + direction * 200.0f);
        Step();
        Step();
        const bool release = Step();
        // Step is called on the left so that the fourth frame always runs. The other way round, a
        // drawn release frame would skip it and the number of frames in a swipe would vary.
        return Step() || release;
    }

    // Frames until `quiet` frames in a row drew nothing; false if that never came in `limit`.
    bool RunUntilAtRest(int quiet, int limit)
    {
        int run = 0;
        // A drawn frame sets the run back to zero, so the quiet frames must be consecutive. They
        // count towards the limit as well: with 60 and 600, rest must have begun by frame 540.
        for (int i = 0; i < limit && run < quiet; ++i)
            run = Step() ? 0 : run + 1;
        return run >= quiet;
    }

    int DrawnIn(int frames)
    {
        int drawn = 0;
        for (int i = 0; i < frames; ++i)
            drawn += Step() ? 1 : 0;
        return drawn;
    }

    std::unique_ptr<Engine::Runtime> _runtime;
    Engine::InjectedInput _input;
    Engine::UiPass _uiPass;
    DrawDemand _demand;
    int _frame = 0;
};

TEST_F(GameDrawDemand, AtRestNothingIsDrawnTheStartPulseDrawsAtTheIdleRateAndASwipeDrawsAtOnce)
{
    ASSERT_TRUE(Boot(LevelWithoutAHand()));
    // Two seconds of game time, hence twice the idle rate as the upper bound, with two frames to
    // spare. The lower bound of 30 is one draw every fourth frame.
    const int pulse = DrawnIn(120);
    EXPECT_GE(pulse, 30) << "the breath is drawn, smoothly";
    EXPECT_LE(pulse, 2 * static_cast<int>(DrawDemand::IdleRate) + 2) << "but at the idle rate, not every frame";

    EXPECT_TRUE(Swipe({1.0f, 0.0f})) << "the swipe right is drawn within a frame";
    // A pulse still running would draw well within 60 frames, so a quiet second shows that both
    // the slide and the breathing have ended.
    ASSERT_TRUE(RunUntilAtRest(60, 600)) << "the slide never came to rest";
    EXPECT_EQ(DrawnIn(180), 0) << "a scene at rest draws nothing";

    // Nothing was drawn in the 180 frames before this, so a draw now comes from the swipe and not
    // from leftover motion.
    EXPECT_TRUE(Swipe({0.0f, 1.0f})) << "the swipe up is drawn within a frame";
}

} // namespace
} // namespace Tandrel
