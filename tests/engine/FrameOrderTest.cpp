/*
 * Pins the order in which Runtime::RunFrame does its work by letting components, passes, the clock
 * and the input source write to one shared journal. The fixture's Start builds the runtime, and
 * Frame then runs one frame and returns just what that frame noted. Read together, the expected
 * journals give input, clock, scene load, Start hooks, UI pass, posted work, Update hooks,
 * routines, tweens, destruction and draw. Further tests cover game time, thrown exceptions, which
 * runtime is current, and how pointer samples become presses and releases.
 */
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"

#include "engine/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Journal = std::vector<std::string>;

// What the frame did, in the order it did it. Components made from scene files have no
// constructor arguments, so they write here.
Journal& Notes()
{
    // One journal for the whole process, hence the clearing around each test. It has no lock, so
    // notes must be written on the thread that runs the frames; the worker-thread test posts
    // lambdas that write instead of writing itself.
    static Journal notes;
    return notes;
}
void Note(std::string text) { Notes().push_back(std::move(text)); }

using Engine::Testing::TempFolder;

// --- The boot scene's shape: a root that runs the start-up steps and a view that builds
// the board one frame later.

struct RootLike final : Engine::Component {
    void Start() override { StartRoutine(StartSteps()); }
    void Update() override { Note("run"); }
    Engine::Routine StartSteps()
    {
        Note("start-steps");
        // What stands before this wait has run by the time of the same frame's Update; the rest
        // comes after the Update of the next one.
        co_await Engine::NextFrame{};
        Note("hide-overlay");
    }
};

struct ViewLike final : Engine::Component {
    void Start() override { StartRoutine(Build()); }
    Engine::Routine Build()
    {
        co_await Engine::NextFrame{};
        Note("create-entity");
    }
};

// Names every hook it sees after its object's name.
struct SceneProbe final : Engine::Component {
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
    void Say(const char* hook) const { Note(Object().Name() + ":" + hook); }
};

struct Tagged : Engine::Component {
    void Start() override { Note(Object().Name() + ":Start"); }
    void Update() override { Note(Object().Name() + ":Update"); }
};

class ScriptedInput final : public Engine::IInputSource {
public:
    Engine::PointerSample Poll() override
    {
        Note("input");
        return {};
    }
};

class ScriptedClock final : public Engine::IClock {
public:
    explicit ScriptedClock(std::vector<float> deltas, bool noisy = false) : _deltas(std::move(deltas)), _noisy(noisy)
    {
    }
    float NextDelta() override
    {
        if (_noisy)
            Note("time");
        // Wraps around when the list runs out, so a single delta makes a constant step. The list
        // must not be empty, since the index is taken modulo its size.
        float d = _deltas[_next % _deltas.size()];
        ++_next;
        return d;
    }

private:
    std::vector<float> _deltas;
    std::size_t _next = 0;
    bool _noisy;
};

class NotingPass final : public Engine::IFramePass {
public:
    explicit NotingPass(std::string name) : _name(std::move(name)) {}
    void Run() override
    {
        Note(_name);
        if (Then)
            Then();
    }
    std::function<void()> Then;

private:
    std::string _name;
};

class FrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Notes().clear();
        // The registry is one shared instance and SetUp runs for each test, so registering the
        // same names again has to be accepted.
        Engine::RegisterEngineTypes();
        auto& registry = Engine::TypeRegistry::Instance();
        // These strings must match the "type" values in the scene files the tests write.
        registry.Component<RootLike>("RootLike");
        registry.Component<ViewLike>("ViewLike");
        registry.Component<SceneProbe>("SceneProbe");
    }
    void TearDown() override
    {
        // Ended before the clearing, so that anything components note on the way out is cleared
        // too.
        runtime.reset();
        Notes().clear();
    }

    // A test must call this before Frame. The clock is handed over to the runtime, while the input
    // source is passed as a plain pointer and stays the caller's, so it has to live as long as
    // frames are run.
    Engine::Runtime& Start(std::unique_ptr<Engine::IClock> clock = nullptr, Engine::IInputSource* input = nullptr)
    {
        Engine::RuntimeOptions options;
        options.AssetsDirectory = assets.Path();
        options.Clock = std::move(clock);
        options.InputSource = input;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
        return *runtime;
    }
    // One frame; what it noted.
    Journal Frame()
    {
        // Drops notes made since the last frame, such as the Awake and OnEnable of components a
        // test adds by hand; in the journals these first appear with their Start.
        Notes().clear();
        runtime->RunFrame();
        Journal noted = Notes();
        Notes().clear();
        return noted;
    }

    TempFolder assets;
    std::unique_ptr<Engine::Runtime> runtime;
};

TEST_F(FrameOrderTest, BootSceneRoutinesResumeAfterTheUpdateOfTheNextFrame)
{
    assets.Write("scenes/Boot.json", R"({"objects": [
        {"name": "Root", "components": [{"type": "RootLike"}],
         "children": [{"name": "View", "components": [{"type": "ViewLike"}]}]}
    ]})");
    Start().LoadScene("Boot");

    // Both routines start here, but only RootLike notes something before its first wait.
    EXPECT_EQ(Frame(), (Journal{"start-steps", "run"}));
    // They resume after Update in the order they were started, the parent's first. By the third
    // frame both have finished.
    EXPECT_EQ(Frame(), (Journal{"run", "hide-overlay", "create-entity"}));
    EXPECT_EQ(Frame(), (Journal{"run"}));
}

// A persistent keeper drives one frame that touches every step, so the journal shows the
// whole order at once.
struct Keeper final : Engine::Component {
    Engine::SceneObject* Victim = nullptr;
    // Off in frame 0, where Update only asks for the next scene; the test turns it on for frame 1.
    bool Active = false;
    // Keeps the journal to one entry however often the tween calls its setter.
    bool TweenSeen = false;

    void Start() override { StartRoutine(WaitThenNote()); }
    void Update() override
    {
        if (!Active) {
            // Asked for in frame 0, so it must be applied at the start of frame 1.
            GetRuntime().LoadScene("Second");
            return;
        }
        Note("Keeper:Update");
        Engine::SceneObject& self = Object();
        // Made during Update, yet its setter is already called later in the same frame. At 0.25 s
        // a frame its 10 s are far from over, so it is still running when the frame ends.
        GetRuntime().GetTweens().Vector3To(
            Engine::Ref<Engine::Living>(this), [&self] { return self.GetTransform().LocalPosition; },
            [this, &self](Engine::Vector3 v) {
                self.GetTransform().LocalPosition = v;
                if (!TweenSeen)
                    Note("tween");
                TweenSeen = true;
            },
            Engine::Vector3{1.0f, 0.0f, 0.0f}, 10.0f);
        // Takes effect only after the tweens: Victim still gets its own Update in this frame,
        // after Keeper's.
        GetRuntime().Destroy(*Victim);
    }
    Engine::Routine WaitThenNote()
    {
        co_await Engine::NextFrame{};
        Note("routine");
    }
};

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInTheEngineOrder)
{
    assets.Write("scenes/First.json", R"({"objects": [{"name": "A", "components": [{"type": "SceneProbe"}]}]})");
    assets.Write("scenes/Second.json", R"({"objects": [{"name": "B", "components": [{"type": "SceneProbe"}]}]})");
    ScriptedInput input;
    Engine::Runtime& rt = Start(std::make_unique<ScriptedClock>(std::vector<float>{0.25f}, true), &input);
    NotingPass ui("ui");
    NotingPass draw("draw");
    rt.SetUiPass(&ui);
    rt.SetDrawPass(&draw);

    Engine::SceneObject& keeperObject = rt.CreateObject("Keeper");
    // Keeper and its child Victim have to live through both loads; A, which isn't kept, is taken
    // down by the second.
    keeperObject.KeepAcrossLoads();
    Keeper& keeper = keeperObject.AddComponent<Keeper>();
    Engine::SceneObject& victim = rt.CreateObject("Victim", &keeperObject);
    victim.AddComponent<SceneProbe>();
    keeper.Victim = &victim;
    // Only asked for here. The frame applies it after reading the clock, which is why A wakes
    // inside the journal.
    rt.LoadScene("First");

    Journal first = Frame();
    EXPECT_EQ(first, (Journal{"input", "time", "A:Awake", "A:OnEnable", "Victim:Start", "A:Start", "ui", "Victim:Update",
                             "A:Update", "draw"}));
    EXPECT_EQ(rt.ActiveSceneName(), "First");
    EXPECT_TRUE(rt.IsSceneLoadPending());

    keeper.Active = true;
    rt.Post([] { Note("posted 1"); });
    rt.Post([] { Note("posted 2"); });
    // The old scene is taken down before the new one wakes, and B starts in the very frame that
    // loads it. Victim goes after the tween step and before the draw pass.
    EXPECT_EQ(Frame(), (Journal{"input", "time", "A:OnDisable", "A:OnDestroy", "B:Awake", "B:OnEnable", "B:Start",
                                "ui", "posted 1", "posted 2", "Keeper:Update", "Victim:Update", "B:Update",
                                "routine", "tween", "Victim:OnDisable", "Victim:OnDestroy", "draw"}));
    EXPECT_EQ(rt.ActiveSceneName(), "Second");
}

// A clock whose steps are exact in binary, so sums compare exactly.
TEST_F(FrameOrderTest, GameTimeIsTheSumOfEarlierDeltas)
{
    Engine::Runtime& rt = Start(std::make_unique<ScriptedClock>(std::vector<float>{0.5f, 0.25f, 0.125f, 2.0f}));
    struct Sample {
        long long Frame;
        float Delta;
        double Time;
    };
    std::vector<Sample> seen;
    struct Reader final : Engine::Component {
        std::vector<Sample>* Out = nullptr;
        void Update() override { Out->push_back({Engine::Time::FrameCount(), Engine::Time::DeltaTime(), Engine::Time::Now()}); }
    };
    // Made before the first frame, so it has started by the first Update.
    rt.CreateObject("Reader").AddComponent<Reader>().Out = &seen;

    for (int i = 0; i < 4; ++i)
        rt.RunFrame();

    // A frame's own delta counts only from the next frame: frame 3 reads 0.5 + 0.25 + 0.125 =
    // 0.875, without its own 2.0.
    const Sample expected[] = {{0, 0.5f, 0.0}, {1, 0.25f, 0.5}, {2, 0.125f, 0.75}, {3, 2.0f, 0.875}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Frame, expected[i].Frame);
        EXPECT_EQ(seen[i].Delta, expected[i].Delta);
        EXPECT_EQ(seen[i].Time, expected[i].Time);
    }
}

// Wherever in frame F a component is made, it starts in step 4 of F+1 and only then updates.
class SilentPass final : public Engine::IFramePass {
public:
    // Notes nothing, so the frame in which the draw case acts still reads as just "ui".
    void Run() override
    {
        if (Then)
            Then();
    }
    std::function<void()> Then;
};

struct Maker final : Engine::Component {
    std::function<void()> OnStart;
    std::function<void()> OnUpdate;
    void Start() override
    {
        if (OnStart)
            OnStart();
    }
    void Update() override
    {
        if (OnUpdate)
            OnUpdate();
    }
    // The function is taken by value so that it lives in the coroutine's own frame; a reference
    // could be gone by the time the routine resumes.
    Engine::Routine After(std::function<void()> make)
    {
        co_await Engine::NextFrame{};
        make();
    }
};

struct Stage {
    Engine::Runtime& Rt;
    NotingPass& Ui;
    SilentPass& Draw;
    std::function<void()> Make; // makes the late component, the first time only
};

struct MadeLate {
    const char* Where;
    int Frame; // the frame in which the maker acts
    std::function<void(Stage&)> Arrange;
};

// GoogleTest finds this by its name and prints the case's label instead of the raw bytes of the
// struct.
void PrintTo(const MadeLate& c, std::ostream* os) { *os << c.Where; }

class CreatedDuringFrameTest : public FrameOrderTest, public ::testing::WithParamInterface<MadeLate> {};

TEST_P(CreatedDuringFrameTest, StartsInTheNextFrameAndNeverUpdatesBeforeStarting)
{
    Engine::Runtime& rt = Start();
    NotingPass ui("ui");
    SilentPass draw;
    rt.SetUiPass(&ui);
    rt.SetDrawPass(&draw);
    // The flag is needed because OnUpdate and the passes fire in every frame. It lives inside the
    // lambda, so each copy of Make has its own; a case that installed two copies would make two
    // Late objects.
    Stage stage{rt, ui, draw, [&rt, done = false]() mutable {
                    if (!done)
                        rt.CreateObject("Late").AddComponent<Tagged>();
                    done = true;
                }};
    GetParam().Arrange(stage);

    std::vector<Journal> frames;
    // Three frames are enough: the latest case acts in frame 1 and its start is looked for in
    // frame 2.
    for (int i = 0; i < 3; ++i)
        frames.push_back(Frame());
    const int made = GetParam().Frame;
    for (int f = 0; f <= made; ++f)
        EXPECT_EQ(frames[f], (Journal{"ui"})) << "frame " << f;
    EXPECT_EQ(frames[made + 1], (Journal{"Late:Start", "ui", "Late:Update"}));
}

// The label also becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, CreatedDuringFrameTest,
    ::testing::Values(
        MadeLate{"start", 0, [](Stage& s) { s.Rt.CreateObject("Maker").AddComponent<Maker>().OnStart = s.Make; }},
        MadeLate{"ui", 0, [](Stage& s) { s.Ui.Then = s.Make; }},
        MadeLate{"posted", 0, [](Stage& s) { s.Rt.Post(s.Make); }},
        MadeLate{"update", 0, [](Stage& s) { s.Rt.CreateObject("Maker").AddComponent<Maker>().OnUpdate = s.Make; }},
        MadeLate{"routine", 1,
                 [](Stage& s) {
                     Maker& maker = s.Rt.CreateObject("Maker").AddComponent<Maker>();
                     // The routine begins in frame 0 and resumes in frame 1, so this case acts one
                     // frame later than the others.
                     maker.OnStart = [&maker, make = s.Make] { maker.StartRoutine(maker.After(make)); };
                 }},
        MadeLate{"draw", 0, [](Stage& s) { s.Draw.Then = s.Make; }}),
    [](const ::testing::TestParamInfo<MadeLate>& p) { return std::string(p.param.Where); });

TEST_F(FrameOrderTest, PostedWorkRunsAfterTheUiPassInQueuedOrderFromAnyThread)
{
    Engine::Runtime& rt = Start();
    NotingPass ui("ui");
    rt.SetUiPass(&ui);
    std::thread worker([&rt] {
        for (int i = 0; i < 20; ++i)
            rt.Post([i] { Note("work " + std::to_string(i)); });
    });
    // Joined before the frame, so all twenty are queued in a known order.
    worker.join();
    // Work posted by posted work waits for the next frame's step 5.
    rt.Post([&rt] { rt.Post([] { Note("follow-up"); }); });

    Journal expected{"ui"};
    for (int i = 0; i < 20; ++i)
        expected.push_back("work " + std::to_string(i));
    EXPECT_EQ(Frame(), expected);
    // Draining the queue until it was empty would have run this in the frame before.
    EXPECT_EQ(Frame(), (Journal{"ui", "follow-up"}));
    EXPECT_EQ(Frame(), (Journal{"ui"}));
}

TEST_F(FrameOrderTest, ThrowingHooksAreLoggedAndTheFrameGoesOn)
{
    Engine::Runtime& rt = Start();
    // Made before Fine, so its exceptions come first and Fine's hooks show that the frame carried
    // on. Its Update is still called although its Start threw.
    struct Faulty final : Engine::Component {
        void Start() override { throw std::runtime_error("start broke"); }
        void Update() override { throw std::runtime_error("update broke"); }
    };
    rt.CreateObject("Faulty").AddComponent<Faulty>();
    rt.CreateObject("Fine").AddComponent<Tagged>();
    rt.Post([] { throw std::runtime_error("posted broke"); });
    NotingPass draw("draw");
    rt.SetDrawPass(&draw);

    Engine::LogCapture log;
    EXPECT_EQ(Frame(), (Journal{"Fine:Start", "Fine:Update", "draw"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "start broke"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "update broke"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "posted broke"));
}

// Time::Now() and the routine waits reach the runtime through Current(); a test that replaces
// its runtime makes the new one before the old one ends.
TEST(RuntimeCurrentTest, TheNewestLiveRuntimeStaysCurrentWhateverOrderRuntimesEndIn)
{
    // May be null or a runtime that was already there; either way it must be current again at the
    // end.
    Engine::Runtime* const outer = Engine::Runtime::TryCurrent();
    auto first = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
    EXPECT_EQ(Engine::Runtime::TryCurrent(), first.get());
    // The new runtime is built before the assignment ends the old one, so the old one's end
    // mustn't clear the current runtime.
    first = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
    EXPECT_EQ(Engine::Runtime::TryCurrent(), first.get());

    auto second = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
    first.reset(); // the older one ends first
    EXPECT_EQ(Engine::Runtime::TryCurrent(), second.get());
    second.reset();
    EXPECT_EQ(Engine::Runtime::TryCurrent(), outer);
}

// --- Input ------------------------------------------------------------------------------------

TEST(InjectedInputTest, EachQueuedSampleIsOneFrameAndTheLastOneRepeats)
{
    Engine::InjectedInput input;
    EXPECT_FALSE(input.Poll().Held); // nothing queued yet: an idle pointer
    input.Press({1.0f, 2.0f});
    input.Move({3.0f, 4.0f});
    input.Release({5.0f, 6.0f});
    EXPECT_EQ(input.Pending(), 3u);

    // Three samples are queued but four are polled: the last repeats at its position, still
    // released.
    const Engine::PointerSample expected[] = {
        {{1.0f, 2.0f}, true}, {{3.0f, 4.0f}, true}, {{5.0f, 6.0f}, false}, {{5.0f, 6.0f}, false}};
    for (const auto& e : expected) {
        Engine::PointerSample got = input.Poll();
        EXPECT_EQ(got.Position, e.Position);
        EXPECT_EQ(got.Held, e.Held);
    }
    EXPECT_EQ(input.Pending(), 0u);
}

TEST(InputTest, PressAndReleaseAreEdgesOfOneFrame)
{
    struct Case {
        const char* Name;
        std::vector<bool> Held; // one sample per frame
        std::vector<bool> Pressed;
        std::vector<bool> Released;
    };
    const Case cases[] = {
        {"tap", {true, false, false}, {true, false, false}, {false, true, false}},
        {"hold", {true, true, true, false}, {true, false, false, false}, {false, false, false, true}},
        {"double tap", {true, false, true, false}, {true, false, true, false}, {false, true, false, true}},
        {"idle", {false, false}, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts out as not held, so a sample held in frame 0 counts as a press. In the double
        // tap, held 1 0 1 0 gives presses in frames 0 and 2 and releases in 1 and 3.
        Engine::Input input;
        for (std::size_t f = 0; f < c.Held.size(); ++f) {
            SCOPED_TRACE(f);
            input.BeginFrame({{0.0f, 0.0f}, c.Held[f]});
            EXPECT_EQ(input.PointerHeld(), c.Held[f]);
            EXPECT_EQ(input.PointerPressedThisFrame(), c.Pressed[f]);
            EXPECT_EQ(input.PointerReleasedThisFrame(), c.Released[f]);
        }
    }
}

TEST(InputTest, PointerOverUiLastsOneFrame)
{
    Engine::Input input;
    input.BeginFrame({{0.0f, 0.0f}, true});
    // Has to come after BeginFrame, which clears it, and has to be set again in each frame it
    // should hold for.
    input.SetPointerOverUi(true);
    EXPECT_TRUE(input.IsPointerOverUi());
    input.BeginFrame({{0.0f, 0.0f}, true});
    EXPECT_FALSE(input.IsPointerOverUi());
}

TEST_F(FrameOrderTest, TheFramePollsInputOnceAndAPressIsSeenInOneFrameOnly)
{
    Engine::InjectedInput input;
    Engine::Runtime& rt = Start(nullptr, &input);
    struct Watcher final : Engine::Component {
        std::vector<std::string>* Out = nullptr;
        void Update() override
        {
            const Engine::Input& in = GetRuntime().GetInput();
            Out->push_back(std::string(in.PointerPressedThisFrame() ? "pressed" : "") +
                           (in.PointerReleasedThisFrame() ? "released" : "") + (in.PointerHeld() ? "+held" : ""));
        }
    };
    std::vector<std::string> seen;
    rt.CreateObject("Watcher").AddComponent<Watcher>().Out = &seen;
    input.Press({10.0f, 10.0f});
    input.Release({10.0f, 10.0f});
    input.Press({20.0f, 20.0f}); // left held: the queue runs dry and the sample repeats

    // Three samples for five frames. A frame that polled twice would skip one and the list below
    // would differ; the last press then stays held without counting as new.
    for (int i = 0; i < 5; ++i)
        rt.RunFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed+held", "released", "pressed+held", "+held", "+held"}));
    EXPECT_EQ(rt.GetInput().PointerPosition(), (Engine::Vector2{20.0f, 20.0f}));
}

TEST_F(FrameOrderTest, AQuittingInputSourceStopsTheLoop)
{
    struct Closing final : Engine::IInputSource {
        // Changed between two frames; the runtime reports it after the next RunFrame.
        bool Closed = false;
        Engine::PointerSample Poll() override { return {}; }
        bool QuitRequested() override { return Closed; }
    } source;
    Engine::Runtime& rt = Start(nullptr, &source);
    rt.RunFrame();
    EXPECT_FALSE(rt.QuitRequested());
    source.Closed = true;
    rt.RunFrame();
    EXPECT_TRUE(rt.QuitRequested());
}

} // namespace
