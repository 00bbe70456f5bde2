#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

// One authored point of a curve. Tangents are slopes (value per unit of time): InTangent
// shapes the segment arriving at the key, OutTangent the segment leaving it.
struct Keyframe {
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;
    float OutTangent = 0.0f;
};

// A designer-drawn curve, e.g. a cube's lift over its approach or the time shape of a punch.
// Neighbouring keys are joined by cubic Hermite segments; before the first key and after the
// last the curve holds that key's value, so sampling slightly outside the authored range is
// harmless. An empty curve reads 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Sorted by time. Code that fills the vector directly must keep it sorted (the
    // constructor sorts for you); keys sharing a time make a step.
    std::vector<Keyframe> Keys;

    float Evaluate(float time) const;

    // Inserts in time order, after any key at the same time; returns the key's index.
    std::size_t AddKey(const Keyframe& key);
    std::size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Leaves (t0, v0) and arrives at (t1, v1) with zero slope: smooth start and stop.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The same value at every time.
    static AnimationCurve Constant(float value);
};

} // namespace Engine
