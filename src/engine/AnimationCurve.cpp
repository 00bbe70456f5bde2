#include "engine/AnimationCurve.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Engine {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; }

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : Keys(std::move(keys))
{
    // Stable, so keys authored at the same time keep their step order.
    std::stable_sort(Keys.begin(), Keys.end(), EarlierThan);
}

float AnimationCurve::Evaluate(float time) const
{
    if (Keys.empty())
        return 0.0f;
    if (!(time > Keys.front().Time))
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;

    // The first key strictly after `time` closes the segment. Taking the last of several keys
    // at one time as the segment's start is what turns duplicates into a clean step, and it
    // keeps the segment's length above zero.
    const auto next = std::upper_bound(Keys.begin(), Keys.end(), Keyframe{time, 0.0f, 0.0f, 0.0f},
                                       EarlierThan);
    const Keyframe& a = *std::prev(next);
    const Keyframe& b = *next;

    const float span = b.Time - a.Time;
    const float s = (time - a.Time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time, the basis is per unit of segment: scale by the span.
    return h00 * a.Value + h10 * span * a.OutTangent + h01 * b.Value + h11 * span * b.InTangent;
}

std::size_t AnimationCurve::AddKey(const Keyframe& key)
{
    const auto at = std::upper_bound(Keys.begin(), Keys.end(), key, EarlierThan);
    return static_cast<std::size_t>(std::distance(Keys.begin(), Keys.insert(at, key)));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    AnimationCurve curve;
    // Both tangents on both keys, so the line holds whichever way round the times are given.
    curve.AddKey(Keyframe{t0, v0, slope, slope});
    curve.AddKey(Keyframe{t1, v1, slope, slope});
    return curve;
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe{t0, v0, 0.0f, 0.0f});
    curve.AddKey(Keyframe{t1, v1, 0.0f, 0.0f});
    return curve;
}

AnimationCurve AnimationCurve::Constant(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe{0.0f, value, 0.0f, 0.0f});
    return curve;
}

} // namespace Engine
