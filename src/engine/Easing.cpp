/*
 * Turns an ease and a time into progress by closed formulas, and converts eases to and from their
 * stored names. EvaluateEase settles both ends itself and passes only times strictly between 0 and
 * 1 to Interior, which picks the formula. The power and bounce curves share helpers that build the
 * Out and InOut forms by mirroring or joining halves. The name functions both use one table
 * indexed by the enum's numeric value, so that table and the enum must keep the same order.
 */
#include "engine/Easing.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace Engine {

namespace {

constexpr float Pi = 3.14159265358979323846f;

// Overshoot of the Back family: the classic value that makes the curve dip about 10 %.
constexpr float BackOvershoot = 1.70158f;
constexpr float BackInOutOvershoot = BackOvershoot * 1.525f;
// Phase steps of the Elastic family: a third of a turn per tenth for In/Out, 1/4.5 for InOut.
constexpr float ElasticStep = (2.0f * Pi) / 3.0f;
constexpr float ElasticInOutStep = (2.0f * Pi) / 4.5f;

// The divisor d splits time at 1/d, 2/d and 2.5/d. The first piece ends at 7.5625 / 2.75² = 1,
// where the next hop takes over without a jump.
float OutBounce(float t)
{
    // Four parabolic hops, each lower than the one before, touching 1 between them.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        // Recentres time on the middle of this hop, so the square is 0 there and the curve bottoms
        // out at 0.75. At t = 2/d the shifted time is 0.5/d, giving 0.25 + 0.75 = 1.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Power(float t, int n)
{
    float r = 1.0f;
    for (int i = 0; i < n; ++i)
        r *= t;
    return r;
}

float InPower(float t, int n) { return Power(t, n); }
float OutPower(float t, int n) { return 1.0f - Power(1.0f - t, n); }
// The factor 2^(n-1) makes the halves meet at the midpoint. For n = 3 and t = 0.5 the first form
// gives 4 * 0.125 = 0.5, and the second gives 1 - 1/2 = 0.5.
float InOutPower(float t, int n)
{
    if (t < 0.5f)
        return Power(2.0f, n - 1) * Power(t, n);
    return 1.0f - Power(-2.0f * t + 2.0f, n) / 2.0f;
}

// Expects t inside (0, 1); the Circ roots would turn into NaN outside that range. Unset recurses
// once, which ends because DefaultEase is a real curve. The switch has no default, so an unlisted
// value reaches the final return.
float Interior(Ease ease, float t)
{
    switch (ease) {
    case Ease::Unset:
        return Interior(DefaultEase, t);
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * Pi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * Pi / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
        return InPower(t, 2);
    case Ease::OutQuad:
        return OutPower(t, 2);
    case Ease::InOutQuad:
        return InOutPower(t, 2);
    case Ease::InCubic:
        return InPower(t, 3);
    case Ease::OutCubic:
        return OutPower(t, 3);
    case Ease::InOutCubic:
        return InOutPower(t, 3);
    case Ease::InQuart:
        return InPower(t, 4);
    case Ease::OutQuart:
        return OutPower(t, 4);
    case Ease::InOutQuart:
        return InOutPower(t, 4);
    case Ease::InQuint:
        return InPower(t, 5);
    case Ease::OutQuint:
        return OutPower(t, 5);
    case Ease::InOutQuint:
        return InOutPower(t, 5);
    case Ease::InExpo:
        return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
        return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                        : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc: {
        const float u = 2.0f * t;
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - u * u)) / 2.0f
                        : (std::sqrt(1.0f - (2.0f - u) * (2.0f - u)) + 1.0f) / 2.0f;
    }
    case Ease::InElastic:
        return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticStep);
    case Ease::OutElastic:
        // The 0.75 phase offset starts the sine at a quarter turn below zero: at t = 0 it is -1,
        // and -1 + 1 gives 0.
        return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticStep) + 1.0f;
    case Ease::InOutElastic: {
        const float phase = std::sin((20.0f * t - 11.125f) * ElasticInOutStep);
        return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * phase) / 2.0f
                        : (std::exp2(-20.0f * t + 10.0f) * phase) / 2.0f + 1.0f;
    }
    case Ease::InBack: {
        constexpr float c = BackOvershoot;
        // The cubic is smaller than the square early on, so the result goes negative first: at t =
        // 0.5 it is about 0.338 - 0.425 = -0.088.
        return (c + 1.0f) * t * t * t - c * t * t;
    }
    case Ease::OutBack: {
        constexpr float c = BackOvershoot;
        const float u = t - 1.0f;
        return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
    }
    case Ease::InOutBack: {
        constexpr float c = BackInOutOvershoot;
        const float u = 2.0f * t;
        if (t < 0.5f)
            return (u * u * ((c + 1.0f) * u - c)) / 2.0f;
        const float v = u - 2.0f;
        return (v * v * ((c + 1.0f) * v + c) + 2.0f) / 2.0f;
    }
    case Ease::InBounce:
        // The In form is the Out form reversed in both time and value, so the small hops come
        // first.
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // A value read from damaged data: animate rather than freeze.
    return Interior(DefaultEase, t);
}

// Position is the enum value: "OutQuad" sits at 6 because Ease::OutQuad is 6. The assertion below
// checks only the count, so a swapped pair would still compile.
constexpr std::array<const char*, 32> Names{
    "Unset",      "Linear",      "InSine",       "OutSine",    "InOutSine",  "InQuad",
    "OutQuad",    "InOutQuad",   "InCubic",      "OutCubic",   "InOutCubic", "InQuart",
    "OutQuart",   "InOutQuart",  "InQuint",      "OutQuint",   "InOutQuint", "InExpo",
    "OutExpo",    "InOutExpo",   "InCirc",       "OutCirc",    "InOutCirc",  "InElastic",
    "OutElastic", "InOutElastic", "InBack",      "OutBack",    "InOutBack",  "InBounce",
    "OutBounce",  "InOutBounce",
};
static_assert(static_cast<std::size_t>(Ease::InOutBounce) + 1 == Names.size(),
              "every ease needs its stored name");

} // namespace

// Writing the first test as a negation also sends NaN to 0.
float EvaluateEase(Ease ease, float t)
{
    // The ends are pinned rather than computed: several formulas only come within rounding of
    // 0 or 1 (Bounce, Expo), and a tween's last frame must land on its target.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    return Interior(ease, t);
}

const char* EaseName(Ease ease)
{
    // A negative value becomes a huge unsigned index, so the single upper bound rejects it too.
    const auto index = static_cast<std::size_t>(ease);
    return index < Names.size() ? Names[index] : "";
}

bool ParseEase(std::string_view name, Ease& out)
{
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (name == Names[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

} // namespace Engine
