/*
 * Checks how a curve turns a time into a value: with no keys, with one key, between keys by
 * Hermite interpolation, and outside the keys, where the end values hold. Curves come from a key
 * list, from AddKey, which keeps the keys in time order, or from the helper functions. A Keyframe
 * is written as time, value, arriving tangent, leaving tangent.
 */
#include "engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::AnimationCurve;
using Engine::Keyframe;

TEST(AnimationCurve, EmptyCurveReadsZero)
{
    const AnimationCurve curve;
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, SingleKeyHoldsItsValueEverywhere)
{
    AnimationCurve curve;
    // Tangents of 4 and -4 would move the readings if the single key were extrapolated.
    curve.AddKey(Keyframe{2.0f, 3.5f, 4.0f, -4.0f});
    for (float t : {-10.0f, 0.0f, 2.0f, 2.5f, 100.0f})
        EXPECT_EQ(curve.Evaluate(t), 3.5f) << t;
}

TEST(AnimationCurve, HoldsTheEndValuesOutsideTheKeys)
{
    // Steep tangents: any extrapolation would move far from the end values.
    const AnimationCurve curve({Keyframe{1.0f, 2.0f, 5.0f, 5.0f}, Keyframe{3.0f, 6.0f, 5.0f, 5.0f}});
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), 6.0f);
    EXPECT_EQ(curve.Evaluate(7.0f), 6.0f);
}

TEST(AnimationCurve, HermiteSegmentsFollowTheTangents)
{
    struct Case {
        const char* Name;
        Keyframe A;
        Keyframe B;
        float Time;
        float Expected;
    };
    // A two-second segment, so tangents that were not scaled by the span would be off by 2.
    const Case cases[] = {
        {"flat ends give smoothstep", {0, 0, 0, 0}, {2, 4, 0, 0}, 0.5f, 4.0f * 0.15625f},
        {"flat ends meet in the middle", {0, 0, 0, 0}, {2, 4, 0, 0}, 1.0f, 2.0f},
        {"leaving slope lifts the middle", {0, 0, 0, 2}, {2, 0, 0, 0}, 1.0f, 0.5f},
        {"arriving slope lowers the middle", {0, 0, 0, 0}, {2, 0, 2, 0}, 1.0f, -0.5f},
        {"matching slopes make a line", {0, 1, 0, 1.5f}, {2, 4, 1.5f, 0}, 0.5f, 1.75f},
        {"only OutTangent of A and InTangent of B count", {0, 0, 9, 0}, {2, 0, 0, 9}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnimationCurve curve({c.A, c.B});
        EXPECT_NEAR(curve.Evaluate(c.Time), c.Expected, 1e-5f);
    }
}

TEST(AnimationCurve, PassesThroughEveryKeyAndUsesTheRightSegment)
{
    const AnimationCurve curve({Keyframe{0, 0, 0, 1}, Keyframe{1, 1, 1, -1}, Keyframe{3, -1, -1, 0}});
    EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
    // This key ends one segment and starts the next, and the reading has to be exact here.
    EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), -1.0f);
    // Second segment, span 2: h00 + h10*2*(-1) + h01*(-1) + h11*2*(-1) at s = 0.5.
    EXPECT_NEAR(curve.Evaluate(2.0f), 0.5f - 0.25f - 0.5f + 0.25f, 1e-5f);
}

TEST(AnimationCurve, AddKeyKeepsKeysInTimeOrder)
{
    AnimationCurve curve;
    // AddKey returns where the key landed: time 0 goes before 2, time 1 between them, and time 3
    // at the end, at index 3.
    EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 0u);
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0u);
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1u);
    EXPECT_EQ(curve.AddKey(3.0f, 30.0f), 3u);
    ASSERT_EQ(curve.Keys.size(), 4u);
    for (std::size_t i = 0; i < curve.Keys.size(); ++i)
        EXPECT_EQ(curve.Keys[i].Time, static_cast<float>(i));
    EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);
}

TEST(AnimationCurve, KeysSharingATimeMakeAStep)
{
    AnimationCurve curve;
    curve.AddKey(0.0f, 0.0f);
    curve.AddKey(1.0f, 0.0f);
    curve.AddKey(1.0f, 5.0f); // after the first key at 1
    curve.AddKey(2.0f, 5.0f);
    // Just before the step the flat segment from 0 to 0 applies; at exactly 1 the later of the two
    // keys counts.
    EXPECT_NEAR(curve.Evaluate(0.999f), 0.0f, 1e-4f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(1.5f), 5.0f);
}

TEST(AnimationCurve, Helpers)
{
    struct Case {
        const char* Name;
        AnimationCurve Curve;
        float Time;
        float Expected;
    };
    // The helpers take start time, start value, end time, end value. Linear(1, 10, 3, 30) climbs
    // 10 per unit of time, so 1.5 reads 15; swapped ends read the same, and with no time between
    // them the value is held.
    const Case cases[] = {
        {"linear quarter", AnimationCurve::Linear(1, 10, 3, 30), 1.5f, 15.0f},
        {"linear three quarters", AnimationCurve::Linear(1, 10, 3, 30), 2.5f, 25.0f},
        {"linear given backwards", AnimationCurve::Linear(3, 30, 1, 10), 1.5f, 15.0f},
        {"linear over no time", AnimationCurve::Linear(1, 10, 1, 10), 5.0f, 10.0f},
        {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 2, 4), 0.5f, 4.0f * 0.15625f},
        {"ease in-out middle", AnimationCurve::EaseInOut(0, 0, 2, 4), 1.0f, 2.0f},
        {"constant", AnimationCurve::Constant(0.7f), 12.0f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(c.Curve.Evaluate(c.Time), c.Expected, 1e-5f);
    }
}

} // namespace
