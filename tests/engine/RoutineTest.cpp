/*
 * Tests of when routines start, resume and end. Host components write what they reach, with the
 * frame number, into the fixture's journal, and a test compares that journal with the exact lines
 * it expects. StartRoutine runs a routine at once up to its first wait; later steps come in the
 * routine step of a frame, after Update. The fixture drives the runtime with a StepClock, so game
 * time is known exactly. Where the journal cannot show that a routine's frame was destroyed, a
 * token held by that frame does.
 */
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A clock with a fixed script. It hands out the deltas in order and then repeats the last one for
// good: {0.125, 4, 0.125} gives 0.125, 4, 0.125, 0.125 and so on. The list must hold at least one
// delta, because size() - 1 would wrap round on an empty one.
class StepClock final : public Engine::IClock {
public:
    explicit StepClock(std::vector<float> deltas) : _deltas(std::move(deltas)) {}
    float NextDelta() override { return _deltas[std::min(_next++, _deltas.size() - 1)]; }

private:
    std::vector<float> _deltas;
    std::size_t _next = 0;
};

// Routines are written against this host: each notes what it reached and in which frame, so
// a test reads the whole story of a routine from one journal.
struct Host final : Engine::Component {
    // Must point to a journal before the first Note; MakeHost sets it as soon as the component
    // exists.
    Journal* Out = nullptr;
    std::function<void(Host&)> OnUpdate;

    void Update() override
    {
        // Noted before the hook runs, so a routine started from OnUpdate writes its lines after
        // "update".
        Note("update");
        if (OnUpdate)
            OnUpdate(*this);
    }
    // The frame count is -1 until the first frame has begun, so a routine started before it notes
    // "-1 begin".
    void Note(const std::string& what) const
    {
        Out->push_back(std::to_string(Engine::Time::FrameCount()) + " " + what);
    }

    // For a count of 1 this notes "begin" in the frame that starts it and "frame 1" in the next.
    Engine::Routine Frames(int count)
    {
        Note("begin");
        for (int i = 0; i < count; ++i) {
            co_await Engine::NextFrame{};
            Note("frame " + std::to_string(i + 1));
        }
    }
    Engine::Routine Seconds(float seconds)
    {
        Note("begin");
        co_await Engine::WaitSeconds{seconds};
        Note("waited");
    }
    // Taken by value, so the routine's frame keeps its own handle. Copies share one state:
    // completing the test's copy ends this wait.
    Engine::Routine Operation(Engine::AsyncOperation operation)
    {
        Note("begin");
        co_await operation;
        Note("done");
    }
    Engine::Routine Forever()
    {
        for (;;) {
            // Noted before the wait, so there is one tick at the start and one for each frame in
            // which the routine is resumed.
            Note("tick");
            co_await Engine::NextFrame{};
        }
    }
    Engine::Routine HideSelfThenWait()
    {
        Note("begin");
        co_await Engine::NextFrame{};
        Note("hiding");
        Object().SetActive(false);
        Note("hidden"); // the routine still runs to its wait
        // The object is inactive by now, so the routine ends at this wait and the last note must
        // never appear.
        co_await Engine::NextFrame{};
        Note("after hide");
    }
    Engine::Routine HideSelfAtOnce()
    {
        Note("begin");
        // This happens inside StartRoutine, before the routine has reached any wait.
        Object().SetActive(false);
        co_await Engine::NextFrame{};
        Note("after hide");
    }
    Engine::Routine StopSelfAtOnce()
    {
        Note("begin");
        // Stops the very routine that is running, while StartRoutine is still on its first step.
        StopAllRoutines();
        co_await Engine::NextFrame{};
        Note("after stop");
    }
    Engine::Routine DestroySelf()
    {
        co_await Engine::NextFrame{};
        // Destroy only asks: the object lives on until later in the frame, so the next note can
        // still use this component.
        GetRuntime().Destroy(Object());
        Note("asked");
        co_await Engine::NextFrame{};
        Note("after destroy");
    }
    Engine::Routine Throws()
    {
        Note("begin");
        // The wait puts the throw into a frame's routine step instead of into StartRoutine.
        co_await Engine::NextFrame{};
        throw std::runtime_error("the routine broke");
    }
    Engine::Routine Parent(Host& other)
    {
        co_await Engine::NextFrame{};
        // The child belongs to the other component, which must still exist when this line runs.
        other.StartRoutine(other.Frames(1));
        Note("started child");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // By default each frame lasts a quarter of a second, which a float holds exactly. Derived
    // fixtures pass their own list.
    explicit RoutineTest(std::vector<float> deltas = {0.25f})
    {
        Engine::RuntimeOptions options;
        options.Clock = std::make_unique<StepClock>(std::move(deltas));
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
    }
    Host& MakeHost(const std::string& name = "Host", Engine::SceneObject* parent = nullptr)
    {
        Host& host = runtime->CreateObject(name, parent).AddComponent<Host>();
        host.Out = &journal;
        return host;
    }
    // Runs frames until FrameCount() == last.
    void RunThrough(long long last)
    {
        // From a new runtime, RunThrough(4) runs five frames, 0 to 4. If that frame has already
        // been reached, nothing runs.
        while (runtime->FrameCount() < last)
            runtime->RunFrame();
    }
    // Drops every line that contains the text. Most tests use it to hide the "update" lines that a
    // host writes each frame.
    Journal Without(const std::string& what) const
    {
        Journal out;
        for (const auto& line : journal)
            if (line.find(what) == std::string::npos)
                out.push_back(line);
        return out;
    }

    // Held by pointer so that a test can tear the runtime down early and look at what is left.
    std::unique_ptr<Engine::Runtime> runtime;
    Journal journal;
};

TEST_F(RoutineTest, EachNextFrameWaitsExactlyOneFrameAndResumesAfterUpdate)
{
    Host& host = MakeHost();
    // Started from Update in frame 0, the routine begins in that same frame, yet its first wait
    // ends only in frame 1.
    host.OnUpdate = [](Host& h) {
        if (Engine::Time::FrameCount() == 0)
            h.StartRoutine(h.Frames(3));
    };
    RunThrough(4);
    // The lone "4 update" at the end shows that a finished routine is not resumed again.
    EXPECT_EQ(journal, (Journal{"0 update", "0 begin", "1 update", "1 frame 1", "2 update", "2 frame 2", "3 update",
                                "3 frame 3", "4 update"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

// The game clock reads the start of the frame; a wait of s seconds begun at game time t ends
// in the first frame whose game time is at least t + s.
struct SecondsCase {
    const char* Name;
    std::vector<float> Deltas;
    float Wait;
    // The frame in which the wait has to end, counted from 0.
    long long ResumeFrame;
};

// googletest uses this to print a case by its name instead of as raw bytes.
void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.Name; }

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {
protected:
    // googletest sets the parameter before it builds the fixture, so GetParam() already works
    // here.
    WaitSecondsTest() : RoutineTest(GetParam().Deltas) {}
};

TEST_P(WaitSecondsTest, ResumesOnTheGameClock)
{
    Host& host = MakeHost();
    host.StartRoutine(host.Seconds(GetParam().Wait)); // before frame 0: game time 0
    // Runs one frame more than needed, so a second resume would show in the journal.
    RunThrough(GetParam().ResumeFrame + 1);
    EXPECT_EQ(Without("update"), (Journal{"-1 begin", std::to_string(GetParam().ResumeFrame) + " waited"}));
}

// With steps of 0.25, frames start at 0, 0.25, 0.5 and 0.75, so a wait of 0.5 ends in frame 2 and
// one of 0.75 in frame 3. In one_long_frame the starts are 0, 0.125 and 4.125, so a wait of 1 ends
// in frame 2. A wait of zero still suspends: it ends in frame 0, not inside StartRoutine.
INSTANTIATE_TEST_SUITE_P(Clocks, WaitSecondsTest,
                         ::testing::Values(SecondsCase{"even_steps", {0.25f}, 0.5f, 2},
                                           SecondsCase{"just_short", {0.25f}, 0.75f, 3},
                                           SecondsCase{"one_long_frame", {0.125f, 4.0f, 0.125f}, 1.0f, 2},
                                           SecondsCase{"zero_wait", {0.25f}, 0.0f, 0}),
                         [](const ::testing::TestParamInfo<SecondsCase>& p) { return std::string(p.param.Name); });

TEST_F(RoutineTest, AnOperationResumesInTheRoutineStepAfterComplete)
{
    Host& host = MakeHost();
    Engine::AsyncOperation operation;
    host.StartRoutine(host.Operation(operation));
    RunThrough(2);
    // Three frames have passed and the routine still waits, since nothing has completed the
    // operation.
    EXPECT_EQ(Without("update"), (Journal{"-1 begin"}));

    // Completed by posted work (step 5), after which this frame's Update still comes first.
    runtime->Post([operation]() mutable { operation.Complete(); });
    runtime->RunFrame();
    EXPECT_EQ(journal.back(), "3 done");
    EXPECT_EQ(journal[journal.size() - 2], "3 update");
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, AnOperationAlreadyCompleteDoesNotWait)
{
    Host& host = MakeHost();
    Engine::AsyncOperation operation;
    operation.Complete();
    host.StartRoutine(host.Operation(operation));
    // No frame has run, so both lines come from within StartRoutine.
    EXPECT_EQ(journal, (Journal{"-1 begin", "-1 done"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

// Every way a routine's component can stop being active ends the routine for good: it is not
// resumed once the object is back.
struct Ending {
    // Also the last part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* Name;
    std::function<void(Host& host, Engine::SceneObject& parent)> End;
    // May be null, for endings that leave the component active or have nothing to undo.
    std::function<void(Host& host, Engine::SceneObject& parent)> Restore;
};

void PrintTo(const Ending& c, std::ostream* os) { *os << c.Name; }

class RoutineEndingTest : public RoutineTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RoutineEndingTest, EndsTheRoutineForGood)
{
    Engine::SceneObject& parent = runtime->CreateObject("Parent");
    Host& host = MakeHost("Host", &parent);
    host.StartRoutine(host.Forever());
    RunThrough(1);
    // The routine has ticked at the start and in frames 0 and 1. Frame 2 runs with the ending in
    // force, then Restore brings the object back, and frames 3 and 4 give a wrongly kept routine
    // the chance to tick again.
    GetParam().End(host, parent);
    runtime->RunFrame();
    if (GetParam().Restore)
        GetParam().Restore(host, parent);
    RunThrough(4);
    EXPECT_EQ(Without("update"), (Journal{"-1 tick", "0 tick", "1 tick"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEndingTest,
    ::testing::Values(
        Ending{"deactivated", [](Host& h, Engine::SceneObject&) { h.Object().SetActive(false); },
               [](Host& h, Engine::SceneObject&) { h.Object().SetActive(true); }},
        Ending{"parent_deactivated", [](Host&, Engine::SceneObject& p) { p.SetActive(false); },
               [](Host&, Engine::SceneObject& p) { p.SetActive(true); }},
        Ending{"disabled", [](Host& h, Engine::SceneObject&) { h.SetEnabled(false); },
               [](Host& h, Engine::SceneObject&) { h.SetEnabled(true); }},
        Ending{"off_and_on_between_frames",
               [](Host& h, Engine::SceneObject&) {
                   // No frame runs between the two calls, so the routine has to end at the moment
                   // of deactivation. A check made only in the next routine step would find the
                   // object active and miss it.
                   h.Object().SetActive(false);
                   h.Object().SetActive(true);
               },
               nullptr},
        Ending{"moved_under_an_inactive_parent",
               [](Host& h, Engine::SceneObject&) {
                   // The host's own active flag stays on; it becomes inactive only through its new
                   // parent.
                   Engine::SceneObject& hidden = h.GetRuntime().CreateObject("Hidden");
                   hidden.SetActive(false);
                   h.Object().SetParent(&hidden);
               },
               [](Host& h, Engine::SceneObject& p) { h.Object().SetParent(&p); }},
        Ending{"stopped", [](Host& h, Engine::SceneObject&) { h.StopAllRoutines(); }, nullptr}),
    [](const ::testing::TestParamInfo<Ending>& p) { return std::string(p.param.Name); });

TEST_F(RoutineTest, EndsWhenItsObjectIsDestroyed)
{
    Engine::SceneObject& parent = runtime->CreateObject("Parent");
    Host& host = MakeHost("Host", &parent);
    host.StartRoutine(host.Forever());
    runtime->RunFrame();
    // Destroys the parent, so the host goes as its child without being named itself.
    runtime->Destroy(parent);
    // Destruction completes in step 8, after the routine step: this frame still ticks.
    runtime->RunFrame();
    RunThrough(3);
    EXPECT_EQ(Without("update"), (Journal{"-1 tick", "0 tick", "1 tick"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObject)
{
    Host& host = MakeHost();
    // The Ref turns false once the object is gone, which a plain reference could not tell.
    Engine::Ref<Engine::SceneObject> object(&host.Object());
    host.StartRoutine(host.DestroySelf());
    RunThrough(3);
    EXPECT_FALSE(object);
    EXPECT_EQ(Without("update"), (Journal{"0 asked"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayDeactivateItsOwnObject)
{
    Host& host = MakeHost();
    host.StartRoutine(host.HideSelfThenWait());
    RunThrough(1);
    // The routine hid the object in frame 0, and frame 1 ran while it was hidden. Showing it again
    // must not bring the routine back.
    host.Object().SetActive(true);
    RunThrough(4);
    EXPECT_EQ(Without("update"), (Journal{"-1 begin", "0 hiding", "0 hidden"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsObjectBeforeItsFirstWaitIsNotResumedLater)
{
    Host& host = MakeHost();
    host.StartRoutine(host.HideSelfAtOnce());
    // Shows that the first step has already run inside StartRoutine; otherwise the next line would
    // have nothing to undo.
    EXPECT_FALSE(host.Object().ActiveSelf());
    host.Object().SetActive(true); // shown again before the routine step
    RunThrough(3);
    EXPECT_EQ(Without("update"), (Journal{"-1 begin"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItsComponentBeforeItsFirstWaitIsNotResumed)
{
    Host& host = MakeHost();
    host.StartRoutine(host.StopSelfAtOnce());
    RunThrough(3);
    // The stop comes before the first wait, so it must also reach a routine whose start has not
    // yet finished.
    EXPECT_EQ(Without("update"), (Journal{"-1 begin"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsOnlyThatRoutine)
{
    Host& host = MakeHost();
    // Collects the log while it lives, so it has to exist before the frame in which the routine
    // throws.
    Engine::LogCapture log;
    host.StartRoutine(host.Throws());
    host.StartRoutine(host.Frames(3));
    RunThrough(3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Exception, "the routine broke"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Exception), 1u);
    // Both routines begin, and the second keeps its full run of three frames although the first
    // throws in frame 0.
    EXPECT_EQ(Without("update"), (Journal{"-1 begin", "-1 begin", "0 frame 1", "1 frame 2", "2 frame 3"}));
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStartAnotherOnAnotherComponent)
{
    Host& first = MakeHost("First");
    Host& second = MakeHost("Second");
    first.StartRoutine(first.Parent(second));
    RunThrough(2);
    // The child runs to its wait at once and resumes a frame later like any other.
    EXPECT_EQ(Without("update"), (Journal{"0 begin", "0 started child", "1 frame 1"}));
}

// Refused starts: the routine must never run, not even its first step, and nothing leaks.
struct Refusal {
    const char* Name;
    // Puts the host into a state in which it may not start routines; it runs just before the
    // attempt.
    std::function<void(Host&)> Arrange;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.Name; }

class RefusedStartTest : public RoutineTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedStartTest, IsRefusedWithAWarning)
{
    Host& host = MakeHost();
    GetParam().Arrange(host);
    // Made after Arrange, so a warning found here comes from the start or from the frames that
    // follow.
    Engine::LogCapture log;
    host.StartRoutine(host.Forever());
    RunThrough(1);
    // The warning has to name the object, which MakeHost calls "Host" by default.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Host"));
    // Forever notes a tick before its first wait, so an empty journal proves that the body never
    // ran.
    EXPECT_EQ(Without("update"), Journal{});
    EXPECT_EQ(runtime->RunningRoutineCount(), 0u);
}

// "inactive_parent" leaves the host's own flag on and turns off only the object above it.
// "being_destroyed" asks to destroy the component, not its object, and the start is then tried
// before that destruction has completed.
INSTANTIATE_TEST_SUITE_P(Owners, RefusedStartTest,
                         ::testing::Values(Refusal{"inactive", [](Host& h) { h.Object().SetActive(false); }},
                                           Refusal{"disabled", [](Host& h) { h.SetEnabled(false); }},
                                           Refusal{"inactive_parent",
                                                   [](Host& h) {
                                                       Engine::SceneObject& p = h.GetRuntime().CreateObject("P");
                                                       h.Object().SetParent(&p);
                                                       p.SetActive(false);
                                                   }},
                                           Refusal{"being_destroyed",
                                                   [](Host& h) { h.GetRuntime().Destroy(h); }}),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.Name); });

// A routine's frame owns its parameters: a token passed in by value expires exactly when the
// frame is destroyed, so these tests see a frame left behind without a leak checker.
Engine::Routine Holding([[maybe_unused]] std::shared_ptr<int> token)
{
    // The loop never ends, so the token is released only when the routine's frame is destroyed.
    for (;;)
        co_await Engine::NextFrame{};
}

TEST_F(RoutineTest, TearingTheRuntimeDownDestroysWaitingRoutines)
{
    Host& host = MakeHost();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // Moved, not copied: the routine must be the token's only owner, or the watch could not expire
    // with it.
    host.StartRoutine(Holding(std::move(token)));
    // A second kind of wait, on the clock, which is nowhere near its end when the runtime goes.
    host.StartRoutine(host.Seconds(100.0f));
    runtime->RunFrame();
    // Proves that the token was alive while the routine waited, so its expiry below is due to the
    // teardown.
    EXPECT_FALSE(watch.expired());
    runtime.reset();
    EXPECT_TRUE(watch.expired());
}

// Hooks run while an object is torn down may try to start routines; none may outlive it.
struct Mourner final : Engine::Component {
    std::weak_ptr<int>* Watch = nullptr;
    // Chooses the one hook that starts the routine: OnDisable if true, OnDestroy if false.
    bool InDisable = false;
    void OnDisable() override
    {
        if (InDisable)
            Begin();
    }
    void OnDestroy() override
    {
        if (!InDisable)
            Begin();
    }
    // The watch is set before the token moves into the routine. Whether the start is refused or
    // the routine is destroyed later, the token goes with its frame and the watch expires.
    void Begin()
    {
        auto token = std::make_shared<int>(0);
        *Watch = token;
        StartRoutine(Holding(std::move(token)));
    }
};

TEST_F(RoutineTest, RoutinesStartedWhileAnObjectIsTornDownDoNotOutliveIt)
{
    for (bool inDisable : {false, true}) {
        for (bool byTeardown : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (inDisable ? "OnDisable" : "OnDestroy")
                                              << (byTeardown ? ", runtime torn down" : ", destroyed"));
            // Resetting first means that two runtimes never exist at once; assigning alone would
            // build the new one before the old one is destroyed.
            runtime.reset();
            runtime = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
            std::weak_ptr<int> watch;
            Mourner& mourner = runtime->CreateObject("Mourner").AddComponent<Mourner>();
            mourner.Watch = &watch;
            mourner.InDisable = inDisable;
            // Lets the object live through a frame before it is torn down.
            runtime->RunFrame();
            if (byTeardown) {
                runtime.reset();
            } else {
                runtime->Destroy(mourner.Object());
                // Destruction completes within this first frame; the second runs with the object
                // already gone.
                runtime->RunFrame();
                runtime->RunFrame();
            }
            EXPECT_TRUE(watch.expired());
        }
    }
}

} // namespace
