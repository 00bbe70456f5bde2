#pragma once

#include <string_view>

namespace Engine {

// The easing curves the game animates with. The order is fixed: level and UI data store the
// names, and the numeric values must never shift under older saves or tools.
enum class Ease {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What Ease::Unset stands for: a tween nobody chose an ease for decelerates into its end.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress for normalised time `t`. Time is clamped to [0, 1], and every ease maps 0 to
// exactly 0 and 1 to exactly 1 so a finished animation never lands beside its target. Back and
// Elastic leave [0, 1] in between on purpose.
float EvaluateEase(Ease ease, float t);

// The enumerator's own name ("OutBack"); an empty string for a value outside the enum.
const char* EaseName(Ease ease);
// Reads a name written by EaseName, case-sensitively. On failure `out` is left untouched.
bool ParseEase(std::string_view name, Ease& out);

} // namespace Engine
