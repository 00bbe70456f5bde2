/*
 * Checks the tween engine by stepping it by hand with Advance, so each expected value follows from
 * chosen step lengths and no clock is involved. The first fixture animates plain Prop objects
 * through getter and setter callbacks, with a Ref to an owner that decides whether the tween may
 * still run. The second fixture animates the local transforms of scene objects through the tweens
 * of a Runtime. Between them the tests pin down end values, easing and curves, punches, delay,
 * killing, completion callbacks, changes made from inside callbacks, and handles whose tween is
 * over.
 */
#include "engine/Tween.h"

#include "engine/AnimationCurve.h"
#include "engine/Easing.h"
#include "engine/Math.h"
#include "engine/Preferences.h"
#include "engine/Ref.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Engine::Color;
using Engine::Ease;
using Engine::TweenHandle;
using Engine::Vector3;

// Something with a life of its own to animate: destroying it expires every Ref to it, so a
// tween that touched it afterwards would be caught by the address sanitizer.
struct Prop : Engine::Living {
    Vector3 Value{0.0f};
    Color Tint;
    // Counted by the setter that Move installs, not by the one in Punch. It lets a test tell
    // "never written" from "written with the same value".
    int Writes = 0;
};

class TweensTest : public ::testing::Test {
protected:
    // The callbacks hold a raw pointer, so they may run only while the target lives; the Ref
    // passed beside them is what tells the engine that it has gone. Linear is the default so that
    // expected values are plain fractions of the distance.
    TweenHandle Move(Prop& target, Vector3 to, float duration, Ease ease = Ease::Linear)
    {
        Prop* p = &target;
        return tweens.Vector3To(
            Engine::Ref<Engine::Living>(p), [p] { return p->Value; },
            [p](Vector3 v) {
                p->Value = v;
                ++p->Writes;
            },
            to, duration, ease);
    }
    TweenHandle Punch(Prop& target, Vector3 punch, float duration, int vibrato, float elasticity)
    {
        Prop* p = &target;
        return tweens.PunchVector3(
            Engine::Ref<Engine::Living>(p), [p] { return p->Value; }, [p](Vector3 v) { p->Value = v; }, punch,
            duration, vibrato, elasticity);
    }

    Engine::Tweens tweens;
    // Declared after tweens and so destroyed before it: a tween still active at the end of a test
    // outlives its target, and tearing the engine down must not call its callbacks.
    Prop prop;
};

TEST_F(TweensTest, ReachesTheExactEndAcrossUnevenSteps)
{
    prop.Value = {1.0f, 2.0f, 3.0f};
    const Vector3 to{0.3f, 0.7f, 1.9f};
    const TweenHandle handle = Move(prop, to, 1.0f, Ease::InOutCubic);
    // These steps add up to 0.89 s, short of the 1 s duration, so the tween must still be running
    // after each of them.
    for (float step : {0.13f, 0.4f, 0.07f, 0.29f}) {
        tweens.Advance(step);
        EXPECT_TRUE(handle.IsActive());
        EXPECT_NE(prop.Value, to);
    }
    // Overshoots to about 1.09 s. The comparison is exact, so the last write has to be the end
    // value itself and not an interpolation that lands near it.
    tweens.Advance(0.2f);
    EXPECT_EQ(prop.Value, to);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweensTest, FinishesOnTheFrameThatReachesItsDuration)
{
    // Ten 0.1 s frames sum to a hair under 1 in float; the tween must not need an eleventh.
    const TweenHandle handle = Move(prop, {5.0f, 0.0f, 0.0f}, 1.0f);
    for (int i = 0; i < 10; ++i)
        tweens.Advance(0.1f);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(prop.Value.x, 5.0f);
}

TEST_F(TweensTest, EaseShapesTheWayThere)
{
    struct Case {
        Ease Which;
        float Expected;
    };
    // Half of the 2 s duration has passed, so linear gives 10 * 0.5 = 5, in-quad 10 * 0.25 = 2.5
    // and out-quad 10 * 0.75 = 7.5. Unset has to behave like OutQuad here.
    const Case cases[] = {{Ease::Linear, 5.0f}, {Ease::InQuad, 2.5f}, {Ease::OutQuad, 7.5f}, {Ease::Unset, 7.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::EaseName(c.Which));
        Prop target;
        Move(target, {10.0f, 0.0f, 0.0f}, 2.0f, c.Which);
        tweens.Advance(1.0f);
        EXPECT_NEAR(target.Value.x, c.Expected, 1e-5f);
        // The tween has a second left to run while its target goes out of scope at the end of this
        // pass; dropping it keeps the cases independent.
        tweens.KillAll();
    }
}

TEST_F(TweensTest, CurveReplacesTheEaseUntilAnEaseIsSetAgain)
{
    // Progress held at 0.2 for the whole tween: unmistakable against any ease.
    const TweenHandle handle = Move(prop, {10.0f, 0.0f, 0.0f}, 2.0f, Ease::InQuad);
    handle.SetEase(Engine::AnimationCurve::Constant(0.2f));
    tweens.Advance(1.0f);
    EXPECT_NEAR(prop.Value.x, 2.0f, 1e-5f);
    handle.SetEase(Ease::OutQuad);
    // A zero step adds no time but still evaluates the tween, so the new ease shows at once:
    // out-quad at half time is 7.5, with no trace of the curve's 2.
    tweens.Advance(0.0f);
    EXPECT_NEAR(prop.Value.x, 7.5f, 1e-5f);
    tweens.Advance(1.0f);
    EXPECT_EQ(prop.Value.x, 10.0f);
}

TEST_F(TweensTest, SingleSwingPunchPeaksHalfWayAndReturnsExactly)
{
    prop.Value = {1.0f, 1.0f, 1.0f};
    const Vector3 start = prop.Value;
    Punch(prop, {0.4f, 0.2f, 0.0f}, 1.0f, 1, 1.0f);
    tweens.Advance(0.5f);
    // One half-swing at half time, already decayed by half.
    EXPECT_NEAR(prop.Value.x, 1.2f, 1e-5f);
    // The same halving on the second axis: 1 + 0.2 * 0.5 = 1.1. The third axis has no punch and
    // must stay exactly 1.
    EXPECT_NEAR(prop.Value.y, 1.1f, 1e-5f);
    EXPECT_EQ(prop.Value.z, 1.0f);
    tweens.Advance(0.5f);
    EXPECT_EQ(prop.Value, start);
}

// Samples a ten-vibration punch finely and records its extremes. With elasticity 0 the value may
// only swing to the punched side of the start; with 0.5 or 1 it must also pass below it.
TEST_F(TweensTest, PunchSwingsOutAndElasticityDecidesTheBackSwing)
{
    struct Case {
        float Elasticity;
        bool SwingsBelowStart;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.5f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.Elasticity);
        Prop target;
        target.Value = {2.0f, 2.0f, 2.0f};
        const TweenHandle handle = Punch(target, {0.5f, 0.5f, 0.5f}, 1.0f, 10, c.Elasticity);
        float highest = target.Value.x;
        float lowest = target.Value.x;
        // 99 steps of 0.01 s stop just short of the 1 s duration, so the extremes come from the
        // swing itself and the finish is left to the longer step below.
        for (int i = 0; i < 99; ++i) {
            tweens.Advance(0.01f);
            highest = std::max(highest, target.Value.x);
            lowest = std::min(lowest, target.Value.x);
        }
        EXPECT_GT(highest, 2.4f);
        // The margin of 0.001 keeps rounding around the start value from counting as a back swing.
        EXPECT_EQ(lowest < 2.0f - 1e-3f, c.SwingsBelowStart);
        tweens.Advance(0.02f);
        EXPECT_FALSE(handle.IsActive());
        EXPECT_EQ(target.Value, Vector3(2.0f, 2.0f, 2.0f));
    }
}

TEST_F(TweensTest, CurveShapesThePunchTime)
{
    // A curve parked at 0.5 holds a single-swing punch at its half-way offset.
    Punch(prop, {1.0f, 0.0f, 0.0f}, 1.0f, 1, 1.0f).SetEase(Engine::AnimationCurve::Constant(0.5f));
    for (float step : {0.1f, 0.3f, 0.4f}) {
        tweens.Advance(step);
        EXPECT_NEAR(prop.Value.x, 0.5f, 1e-5f);
    }
    // Brings the time to the full duration. The curve would still answer 0.5, yet the finished
    // punch has to be back exactly on its start.
    tweens.Advance(0.2f);
    EXPECT_EQ(prop.Value.x, 0.0f);
}

TEST_F(TweensTest, ColourTweenLerpsEveryChannel)
{
    Color tint{0.0f, 1.0f, 0.5f, 1.0f};
    // The animated colour is a local variable, not part of the owner: prop only lends its
    // lifetime. A quarter of the way, red has gone from 0 to 0.25, green and alpha from 1 to 0.75,
    // and blue has equal ends and stays put.
    tweens.ColorTo(
        Engine::Ref<Engine::Living>(&prop), [&tint] { return tint; }, [&tint](Color c) { tint = c; },
        Color{1.0f, 0.0f, 0.5f, 0.0f}, 1.0f, Ease::Linear);
    tweens.Advance(0.25f);
    EXPECT_NEAR(tint.r, 0.25f, 1e-6f);
    EXPECT_NEAR(tint.g, 0.75f, 1e-6f);
    EXPECT_NEAR(tint.b, 0.5f, 1e-6f);
    EXPECT_NEAR(tint.a, 0.75f, 1e-6f);
    tweens.Advance(0.75f);
    EXPECT_EQ(tint, (Color{1.0f, 0.0f, 0.5f, 0.0f}));
}

TEST_F(TweensTest, NumberTweenEasesOneValueAndDiesWithItsOwner)
{
    float fade = 0.2f;
    const TweenHandle handle = tweens.FloatTo(
        Engine::Ref<Engine::Living>(&prop), [&fade] { return fade; }, [&fade](float v) { fade = v; }, 1.0f, 1.0f,
        Ease::InQuad);
    tweens.Advance(0.5f);
    // In-quad at half time is a quarter of the way from 0.2 to 1.
    EXPECT_NEAR(fade, 0.4f, 1e-6f);
    tweens.Advance(0.5f);
    EXPECT_EQ(fade, 1.0f);
    EXPECT_FALSE(handle.IsActive());

    auto owner = std::make_unique<Prop>();
    int writes = 0;
    tweens.FloatTo(
        Engine::Ref<Engine::Living>(owner.get()), [] { return 0.0f; }, [&writes](float) { ++writes; }, 1.0f, 1.0f);
    // Destroyed before the first Advance, so the setter must not run even once.
    owner.reset();
    tweens.Advance(0.5f);
    EXPECT_EQ(writes, 0);
    // A missing getter yields an inactive handle although the owner is alive.
    EXPECT_FALSE(tweens.FloatTo(Engine::Ref<Engine::Living>(&prop), nullptr, [](float) {}, 1.0f, 1.0f).IsActive());
}

TEST_F(TweensTest, ColourTweenStopsWithoutATouchOnceItsOwnerIsGone)
{
    auto owner = std::make_unique<Prop>();
    Prop* raw = owner.get();
    int calls = 0;
    // Both callbacks dereference the raw pointer, so any call after the owner is destroyed would
    // be a use after free. Completion adds 100 and a write adds 1, which makes the two
    // distinguishable in one counter.
    const TweenHandle handle =
        tweens.ColorTo(
                  Engine::Ref<Engine::Living>(raw), [raw] { return raw->Tint; },
                  [raw, &calls](Color c) {
                      raw->Tint = c;
                      ++calls;
                  },
                  Color{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f)
            .OnComplete([&calls] { calls += 100; });
    tweens.Advance(0.25f);
    EXPECT_EQ(calls, 1);
    owner.reset();
    tweens.Advance(0.25f);
    // Together with the steps before it this passes the 1 s duration, so a tween that was merely
    // paused would complete here and raise the counter.
    tweens.Advance(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweensTest, NothingIsMadeForAnAbsentOwner)
{
    auto owner = std::make_unique<Prop>();
    // Taken while the owner is alive and expired by the reset that follows, so the engine is
    // handed a Ref that once pointed at something. Neither callback may run, not even the getter
    // to read a start value.
    const Engine::Ref<Engine::Living> gone(owner.get());
    owner.reset();
    bool touched = false;
    const TweenHandle handle = tweens.ColorTo(
        gone, [&touched] { touched = true; return Color{}; }, [&touched](Color) { touched = true; }, Color{}, 1.0f);
    tweens.Advance(1.0f);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_FALSE(touched);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweensTest, KillStopsInPlaceOrCompletes)
{
    struct Case {
        bool Complete;
        float ExpectedX;
        int ExpectedCalls;
    };
    // One second of four moves x a quarter of the way to 8, which is 2. A plain kill leaves it
    // there without a callback; a completing kill jumps to 8 and fires the callback once.
    for (const Case c : {Case{false, 2.0f, 0}, Case{true, 8.0f, 1}}) {
        SCOPED_TRACE(c.Complete);
        Prop target;
        int calls = 0;
        const TweenHandle handle =
            Move(target, {8.0f, 0.0f, 0.0f}, 4.0f).OnComplete([&calls] { ++calls; });
        tweens.Advance(1.0f);
        handle.Kill(c.Complete);
        EXPECT_FALSE(handle.IsActive());
        EXPECT_EQ(target.Value.x, c.ExpectedX);
        EXPECT_EQ(calls, c.ExpectedCalls);
        tweens.Advance(5.0f);
        EXPECT_EQ(target.Value.x, c.ExpectedX);
        EXPECT_EQ(calls, c.ExpectedCalls);
        handle.Kill(true); // already over: nothing more happens
        EXPECT_EQ(calls, c.ExpectedCalls);
    }
}

TEST_F(TweensTest, KillingATargetLeavesOtherTargetsRunning)
{
    Prop other;
    Move(prop, {4.0f, 0.0f, 0.0f}, 1.0f);
    Move(prop, {0.0f, 4.0f, 0.0f}, 1.0f);
    // Shares the engine but not the target, so it must survive the kill and reach 4 * 0.5 = 2 at
    // half time.
    const TweenHandle kept = Move(other, {4.0f, 0.0f, 0.0f}, 1.0f);
    tweens.Kill(prop, true);
    // Each completed in turn, so the later one's end value is what remains.
    EXPECT_EQ(prop.Value, Vector3(0.0f, 4.0f, 0.0f));
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_TRUE(kept.IsActive());
    tweens.Advance(0.5f);
    EXPECT_EQ(other.Value.x, 2.0f);
}

TEST_F(TweensTest, OnCompleteFiresOnceAfterTheFinalValue)
{
    std::vector<float> seen;
    // Stores the value as seen from inside the callback, which proves that the final write comes
    // first. The second 0.3 s step passes the 0.5 s duration; the two after it must not fire
    // again.
    Move(prop, {3.0f, 0.0f, 0.0f}, 0.5f).OnComplete([this, &seen] { seen.push_back(prop.Value.x); });
    for (int i = 0; i < 4; ++i)
        tweens.Advance(0.3f);
    EXPECT_EQ(seen, std::vector<float>{3.0f});
}

TEST_F(TweensTest, ZeroDurationJumpsToTheEndOnTheFirstAdvance)
{
    int calls = 0;
    Move(prop, {6.0f, 0.0f, 0.0f}, 0.0f).OnComplete([&calls] { ++calls; });
    // Making a tween writes nothing, even with no duration to wait for; the first Advance does,
    // even with a step of zero.
    EXPECT_EQ(prop.Value.x, 0.0f);
    tweens.Advance(0.0f);
    EXPECT_EQ(prop.Value.x, 6.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweensTest, DelayHoldsOffAndThenRunsTheFullDuration)
{
    const TweenHandle handle = Move(prop, {10.0f, 0.0f, 0.0f}, 1.0f).SetDelay(0.5f);
    // The delay is not counted in the reported duration.
    EXPECT_EQ(handle.Duration(), 1.0f);
    tweens.Advance(0.4f);
    EXPECT_EQ(prop.Writes, 0);
    // The step straddles the end of the delay: 0.1 s of it uses up the wait and the other 0.5 s
    // goes into the tween. Losing that remainder would leave x at 0 instead of 5.
    tweens.Advance(0.6f); // 0.5 s into the tween itself
    EXPECT_NEAR(prop.Value.x, 5.0f, 1e-5f);
    tweens.Advance(0.49f);
    EXPECT_TRUE(handle.IsActive());
    tweens.Advance(0.01f);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(prop.Value.x, 10.0f);
}

TEST_F(TweensTest, TweenMadeInOnCompleteStartsOnTheNextAdvance)
{
    TweenHandle second;
    // The callback runs inside Advance. The new tween must not be stepped by that same call, hence
    // the single write and x still at 2; half of its second later, x is half way from 2 to 4.
    Move(prop, {2.0f, 0.0f, 0.0f}, 0.5f).OnComplete([this, &second] {
        second = Move(prop, {4.0f, 0.0f, 0.0f}, 1.0f);
    });
    tweens.Advance(0.5f);
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    EXPECT_EQ(prop.Value.x, 2.0f);
    EXPECT_EQ(prop.Writes, 1);
    tweens.Advance(0.5f);
    EXPECT_NEAR(prop.Value.x, 3.0f, 1e-5f);
}

TEST_F(TweensTest, CallbacksMayKillAndMakeTweensMidFrame)
{
    // Many tweens made from a callback force the lists to grow while the frame is running.
    Prop early;
    Prop late;
    const TweenHandle before = Move(early, {1.0f, 0.0f, 0.0f}, 2.0f);
    std::vector<std::unique_ptr<Prop>> spawned;
    int lateCompletions = 0;
    // Declared before the callback that captures it by reference and assigned only afterwards,
    // which works because the callback first runs inside Advance.
    TweenHandle after;
    Move(prop, {1.0f, 0.0f, 0.0f}, 0.1f).OnComplete([&] {
        before.Kill();
        after.Kill();
        for (int i = 0; i < 64; ++i) {
            spawned.push_back(std::make_unique<Prop>());
            Move(*spawned.back(), {1.0f, 0.0f, 0.0f}, 1.0f);
        }
        // Made and killed within one callback, on a target that already has a tween. It must
        // neither count as active nor pull that target towards 9.
        Move(*spawned.front(), {9.0f, 0.0f, 0.0f}, 1.0f).Kill();
    });
    after = Move(late, {1.0f, 0.0f, 0.0f}, 2.0f).OnComplete([&lateCompletions] { ++lateCompletions; });
    tweens.Advance(0.1f);
    EXPECT_FALSE(before.IsActive());
    EXPECT_FALSE(after.IsActive());
    // This tween was made after the one whose callback killed it, so it had not had its turn in
    // the frame and must not get one.
    EXPECT_EQ(late.Writes, 0);
    EXPECT_EQ(tweens.ActiveCount(), 64u);
    // The spawned tweens took no time from the frame that made them, so they need this whole
    // second to finish.
    tweens.Advance(1.0f);
    EXPECT_EQ(lateCompletions, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    for (const auto& p : spawned)
        EXPECT_EQ(p->Value.x, 1.0f);
}

TEST_F(TweensTest, CompletingATargetFromItsOwnCallbackChainIsSafe)
{
    // A completion that starts the next step on the same target: Kill(target) must not
    // swallow the new step.
    int steps = 0;
    // Kill with completion runs this callback while it is still working through the target's
    // tweens. The step made here has to stay active, leaving one tween, and then finish by itself.
    Move(prop, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([this, &steps] {
        ++steps;
        Move(prop, {2.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&steps] { ++steps; });
    });
    tweens.Kill(prop, true);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    tweens.Advance(1.0f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(prop.Value.x, 2.0f);
}

TEST_F(TweensTest, AdvanceFromACallbackDoesNotStepTwice)
{
    const TweenHandle slow = Move(prop, {10.0f, 0.0f, 0.0f}, 10.0f);
    Prop other;
    // The nested call must have no effect: the slow tween covers 1 s of 10 and stands at 1. Had
    // the extra 5 s counted, it would stand at 6.
    Move(other, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([this] { tweens.Advance(5.0f); });
    tweens.Advance(1.0f);
    EXPECT_NEAR(prop.Value.x, 1.0f, 1e-5f);
    EXPECT_TRUE(slow.IsActive());
}

TEST_F(TweensTest, HandlesOutliveTheirTweens)
{
    const TweenHandle none;
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0.0f);
    // Each call on an empty handle must do nothing and still return a handle to chain on; the
    // completing kill would run the callback if it had been kept anywhere.
    none.SetDelay(1.0f).SetEase(Ease::InBack).OnComplete([] { FAIL(); }).Kill(true);

    const TweenHandle done = Move(prop, {1.0f, 0.0f, 0.0f}, 0.25f);
    EXPECT_EQ(done.Duration(), 0.25f);
    tweens.Advance(1.0f);
    bool fired = false;
    // The tween finished earlier, so a callback attached now is ignored, and the duration reads 0
    // instead of the 0.25 reported while it ran.
    done.OnComplete([&fired] { fired = true; }).Kill(true);
    EXPECT_FALSE(fired);
    EXPECT_EQ(done.Duration(), 0.0f);
}

// Scene objects need a runtime; these drive its tweens directly, without running frames.
class SceneTweensTest : public ::testing::Test {
protected:
    Engine::Runtime runtime{Engine::RuntimeOptions{}};
    // Refers into runtime, so it has to be declared after it: members are initialised in
    // declaration order.
    Engine::Tweens& tweens = runtime.GetTweens();
};

TEST_F(SceneTweensTest, ScaleAndMoveAnimateTheLocalTransform)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    cube.GetTransform().LocalScale = {2.0f, 2.0f, 2.0f};
    cube.GetTransform().LocalPosition = {1.0f, 0.0f, 0.0f};
    tweens.Scale(cube, {4.0f, 2.0f, 0.0f}, 1.0f, Ease::Linear);
    tweens.LocalMove(cube, {3.0f, 2.0f, 0.0f}, 2.0f, Ease::Linear);
    // Half of the scale tween but only a quarter of the move: x scale goes from 2 to 3 and z from
    // 2 to 1, while x position covers 0.5 of its 2 units.
    tweens.Advance(0.5f);
    EXPECT_EQ(cube.GetTransform().LocalScale, Vector3(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(cube.GetTransform().LocalPosition, Vector3(1.5f, 0.5f, 0.0f));
    tweens.Advance(1.5f);
    EXPECT_EQ(cube.GetTransform().LocalScale, Vector3(4.0f, 2.0f, 0.0f));
    EXPECT_EQ(cube.GetTransform().LocalPosition, Vector3(3.0f, 2.0f, 0.0f));
}

TEST_F(SceneTweensTest, MoveByIsRelativeToWhereTheObjectIsWhenItStarts)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    cube.GetTransform().LocalPosition = {1.0f, 2.0f, 3.0f};
    // The end is fixed by this call: (1, 2, 3) + (0, 1, -1) = (1, 3, 2). Placing the cube
    // elsewhere before the first Advance does not shift it.
    tweens.LocalMoveBy(cube, {0.0f, 1.0f, -1.0f}, 1.0f);
    cube.GetTransform().LocalPosition = {5.0f, 5.0f, 5.0f}; // moved after the tween was made
    tweens.Advance(1.0f);
    EXPECT_EQ(cube.GetTransform().LocalPosition, Vector3(1.0f, 3.0f, 2.0f));
}

TEST_F(SceneTweensTest, PunchScaleSettlesOnTheStartScale)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    cube.GetTransform().LocalScale = {0.8f, 0.8f, 0.8f};
    const auto eased = Engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    tweens.PunchScale(cube, {0.3f, 0.3f, 0.3f}, 0.4f, eased, 4, 0.5f);
    bool grew = false;
    // Seven steps reach 0.35 s of 0.4 s. Growth is looked for while the punch is running, since
    // the finished scale equals the start and would not show that anything had moved.
    for (int i = 0; i < 7; ++i) {
        tweens.Advance(0.05f);
        grew = grew || cube.GetTransform().LocalScale.x > 0.85f;
    }
    EXPECT_TRUE(grew);
    tweens.Advance(0.05f);
    EXPECT_EQ(cube.GetTransform().LocalScale, Vector3(0.8f, 0.8f, 0.8f));
}

TEST_F(SceneTweensTest, DestroyedObjectIsDroppedAndKillByObjectFindsItsTweens)
{
    Engine::SceneObject& doomed = runtime.CreateObject("doomed");
    Engine::SceneObject& kept = runtime.CreateObject("kept");
    int completions = 0;
    tweens.Scale(doomed, {3.0f, 3.0f, 3.0f}, 1.0f).OnComplete([&completions] { ++completions; });
    tweens.LocalMove(kept, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&completions] { ++completions; });
    tweens.Scale(kept, {2.0f, 2.0f, 2.0f}, 1.0f);
    runtime.DestroyImmediate(doomed);
    tweens.Advance(0.5f);
    // Only the two tweens on the kept object remain; the one on the destroyed object went without
    // firing its callback.
    EXPECT_EQ(tweens.ActiveCount(), 2u);
    // Finds both tweens through the object alone and stops them without completing, so the scale
    // stays short of 2 and the completion count stays 0.
    tweens.Kill(kept);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    tweens.Advance(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(kept.GetTransform().LocalScale.x, 2.0f);
}

TEST_F(SceneTweensTest, DeactivatedObjectKeepsTweening)
{
    Engine::SceneObject& cube = runtime.CreateObject("cube");
    tweens.LocalMove(cube, {2.0f, 0.0f, 0.0f}, 1.0f);
    // Deactivating is not destroying: the tween goes on writing the transform and reaches its end
    // on time.
    cube.SetActive(false);
    tweens.Advance(1.0f);
    EXPECT_EQ(cube.GetTransform().LocalPosition.x, 2.0f);
}

} // namespace
