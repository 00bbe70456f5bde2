#include "engine/backends/RealClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace {

using Engine::Backends::FramePacer;
using Engine::Backends::PacedFrameRate;
using Engine::Backends::RealClock;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

struct RateCase {
    const char* Name;
    int Target, Refresh;
    bool Vsync;
    int Expected;
};

std::ostream& operator<<(std::ostream& out, const RateCase& c) { return out << c.Name; }

class PacedRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(PacedRate, SleepsOnlyWhereVsyncDoesNotHoldTheRate)
{
    const RateCase& c = GetParam();
    EXPECT_EQ(PacedFrameRate(c.Target, c.Refresh, c.Vsync), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PacedRate,
    ::testing::Values(
        // A virtual display: no vsync, a refresh rate of 0, and the game asks for that 0.
        RateCase{"VirtualDisplay", 0, 0, false, 60}, RateCase{"NoTargetNoVsync", -1, 0, false, 60},
        RateCase{"TargetWithoutVsync", 60, 60, false, 60}, RateCase{"HighRefreshWithoutVsync", 144, 144, false, 144},
        RateCase{"NoTargetOnAKnownDisplayWithoutVsync", -1, 75, false, 75},
        RateCase{"VsyncAtTheDisplaysRate", 60, 60, true, 0}, RateCase{"VsyncWithNoTarget", -1, 60, true, 0},
        RateCase{"VsyncAlreadySlowerThanAsked", 120, 60, true, 0}, RateCase{"HalfRateOnVsync", 30, 60, true, 30},
        RateCase{"VsyncOnADisplayThatGivesNoRate", 0, 0, true, 60}),
    [](const auto& test) { return std::string(test.param.Name); });

const TimePoint Origin{};

TEST(FramePacer, KeepsFrameStartsOnAGridSoALongFrameIsMadeUp)
{
    FramePacer pacer;
    // 50 fps: a period of 20 ms. The first frame has nothing to wait for.
    EXPECT_EQ(pacer.NextStart(Origin, 50), Origin);
    // A short frame waits out the rest of its period...
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(5), 50), Origin + milliseconds(20));
    // ...a long one (25 ms into a 20 ms slot) starts the next at once, and the one after
    // that is back on the grid.
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(45), 50), Origin + milliseconds(45));
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(50), 50), Origin + milliseconds(60));
}

TEST(FramePacer, AStallStartsANewGridInsteadOfRacingToCatchUp)
{
    FramePacer pacer;
    pacer.NextStart(Origin, 50);
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(10), 50), Origin + milliseconds(20));
    // Half a second lost (the window was dragged): the next frame starts now, and the one
    // after a whole period later, not a burst of frames with no wait.
    const TimePoint late = Origin + milliseconds(520);
    EXPECT_EQ(pacer.NextStart(late, 50), late);
    EXPECT_EQ(pacer.NextStart(late + milliseconds(3), 50), late + milliseconds(20));
}

TEST(FramePacer, NoRateMeansNoWaitAndANewRateStartsAfresh)
{
    FramePacer pacer;
    pacer.NextStart(Origin, 60);
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(1), 0), Origin + milliseconds(1));
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(2), 25), Origin + milliseconds(2));
    EXPECT_EQ(pacer.NextStart(Origin + milliseconds(3), 25), Origin + milliseconds(42));
}

TEST(FramePacer, SixtyFramesTakeOneSecond)
{
    // Periods of 1/60 s do not divide into whole microseconds; the grid must not drift.
    FramePacer pacer;
    const TimePoint first = pacer.NextStart(Origin, 60);
    TimePoint t = first;
    for (int i = 0; i < 60; ++i)
        t = pacer.NextStart(t + microseconds(100), 60);
    const auto error = std::chrono::duration_cast<microseconds>(t - (first + std::chrono::seconds(1)));
    EXPECT_LE(std::abs(error.count()), 2) << error.count() << " us off";
}

// A clock whose "now" the test moves.
TimePoint g_now{};
TimePoint TestNow() { return g_now; }

TEST(RealClock, FirstStepIsTheGivenOneThenTheTimeBetweenCalls)
{
    g_now = Origin + milliseconds(1000);
    RealClock clock(0.02f, &TestNow);
    EXPECT_FLOAT_EQ(clock.NextDelta(), 0.02f);
    g_now += milliseconds(16);
    EXPECT_NEAR(clock.NextDelta(), 0.016f, 1e-6f);
    g_now += milliseconds(33);
    EXPECT_NEAR(clock.NextDelta(), 0.033f, 1e-6f);
}

TEST(RealClock, AStallCountsAsOneLongStepAtMost)
{
    g_now = Origin;
    RealClock clock(1.0f / 60.0f, &TestNow);
    clock.NextDelta();
    g_now += std::chrono::seconds(30);
    EXPECT_FLOAT_EQ(clock.NextDelta(), RealClock::MaxDelta);
    // And time goes on from the stall's end, not from before it.
    g_now += milliseconds(10);
    EXPECT_NEAR(clock.NextDelta(), 0.010f, 1e-6f);
}

} // namespace
