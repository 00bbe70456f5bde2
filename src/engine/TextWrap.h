#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace Engine {

// The lines a text breaks into to stay within `width`, breaking only at spaces, each as wide
// as `measure` says (in the same unit as `width`): the fewest lines that fit, as even as that
// many lines can be, a word wider than the width alone on its own. The spaces a break falls
// on belong to no line. The
// interface draws a wrapped text by this, and the level tool measures a lesson line by it
// with the same font's metrics, so what the tool passes is what the player sees.
std::vector<std::string_view> WrapText(std::string_view text, float width,
                                       const std::function<float(std::string_view)>& measure);

} // namespace Engine
