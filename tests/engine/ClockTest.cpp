#include "engine/Platform.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

std::unique_ptr<Engine::Runtime> RuntimeWith(std::unique_ptr<Engine::IClock> clock)
{
    Engine::RuntimeOptions options;
    options.Clock = std::move(clock);
    return std::make_unique<Engine::Runtime>(std::move(options));
}

void RunUntilFrame(Engine::Runtime& runtime, long long frame)
{
    while (runtime.FrameCount() < frame)
        runtime.RunFrame();
}

// Summing the float 1/60 put the clock 0.8 µs ahead by 15 s, enough for "more than 15 s" to
// hold on the frame that is exactly 15 s later.
TEST(FixedClock, ReadsWholeSecondsOnEverySixtiethFrameHoweverTheStepIsWritten)
{
    for (const double step : {1.0 / 60.0, static_cast<double>(1.0f / 60.0f)}) {
        SCOPED_TRACE(step);
        auto runtime = RuntimeWith(std::make_unique<Engine::FixedClock>(step));
        for (const long long frame : {60LL, 900LL, 54000LL}) {
            RunUntilFrame(*runtime, frame);
            EXPECT_EQ(runtime->GameTime(), static_cast<double>(frame / 60));
            EXPECT_EQ(runtime->DeltaTime(), 1.0f / 60.0f);
        }
    }
}

TEST(FixedClock, RefusesAStepThatIsNoTimeAboveZero)
{
    for (const double step : {0.0, -1.0 / 60.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(step);
        EXPECT_THROW(Engine::FixedClock{step}, std::invalid_argument);
    }
    EXPECT_EQ(Engine::FixedClock(0.25).FixedStep(), 0.25);
    EXPECT_EQ(Engine::FixedClock(2.0).FixedStep(), 2.0);
}

// From frames that do and do not round well in binary (and 66, where subtracting the two
// readings comes out a hair above 15 s), 900 steps are 15 s exactly and 901 are more.
TEST(FixedClock, TheSameNumberOfStepsMeasuresTheSameFromAnyFrame)
{
    for (const long long start : {2LL, 17LL, 19LL, 21LL, 66LL}) {
        SCOPED_TRACE(start);
        auto runtime = RuntimeWith(std::make_unique<Engine::FixedClock>());
        RunUntilFrame(*runtime, start);
        const Engine::ClockStamp then = runtime->Stamp();
        RunUntilFrame(*runtime, start + 900);
        EXPECT_EQ(runtime->SecondsSince(then), 15.0);
        runtime->RunFrame();
        EXPECT_GT(runtime->SecondsSince(then), 15.0);
    }
}

// A clock of real time has no steps to count: it measures by its readings.
class ScriptedClock final : public Engine::IClock {
public:
    explicit ScriptedClock(std::vector<float> deltas) : _deltas(std::move(deltas)) {}
    float NextDelta() override { return _deltas[_next++ % _deltas.size()]; }

private:
    std::vector<float> _deltas;
    std::size_t _next = 0;
};

TEST(Clock, OfRealTimeMeasuresBetweenItsReadings)
{
    auto runtime = RuntimeWith(std::make_unique<ScriptedClock>(std::vector<float>{0.5f, 0.25f, 0.125f}));
    const Engine::ClockStamp beforeTheFirstFrame = runtime->Stamp();
    RunUntilFrame(*runtime, 1);
    const Engine::ClockStamp atFrameOne = runtime->Stamp();
    RunUntilFrame(*runtime, 3);
    EXPECT_EQ(runtime->GameTime(), 0.875);
    EXPECT_EQ(runtime->SecondsSince(atFrameOne), 0.375);
    EXPECT_EQ(runtime->SecondsSince(beforeTheFirstFrame), 0.875);
}

// A wait in float seconds lasts the frames a designer means: 0.4 s is 24 frames at 60 a
// second though the float 0.4 is a hair above 24/60, and 0.5 s is 30 wherever it begins.
struct Waiter final : Engine::Component {
    float Seconds = 0.0f;
    long long StartAt = 0;
    long long ResumedIn = -1;
    void Update() override
    {
        if (Engine::Time::FrameCount() == StartAt)
            StartRoutine(Wait());
    }
    Engine::Routine Wait()
    {
        co_await Engine::WaitSeconds{Seconds};
        ResumedIn = Engine::Time::FrameCount();
    }
};

TEST(FixedClock, AWaitLastsTheWholeFramesItsSecondsAreWhereverItBegins)
{
    struct Case {
        float Seconds;
        long long Frames;
    };
    const Case cases[] = {{0.4f, 24}, {0.5f, 30}, {0.3f, 18}, {1.0f, 60}, {0.41f, 25}, {15.0f, 900}};
    for (const long long start : {2LL, 17LL, 19LL, 21LL}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Seconds << " s from frame " << start);
            auto runtime = RuntimeWith(std::make_unique<Engine::FixedClock>(1.0f / 60.0f));
            Waiter& waiter = runtime->CreateObject("Waiter").AddComponent<Waiter>();
            waiter.Seconds = c.Seconds;
            waiter.StartAt = start;
            RunUntilFrame(*runtime, start + c.Frames + 1);
            EXPECT_EQ(waiter.ResumedIn, start + c.Frames);
        }
    }
}

} // namespace
