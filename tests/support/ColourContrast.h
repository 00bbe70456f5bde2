#pragma once

#include "engine/Math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Tandrel::Testing {

// WCAG 2 relative luminance of a colour given as sRGB channels, clamped to [0, 1] (lit colours
// may run over).
inline double Luminance(const Engine::Color& c)
{
    auto channel = [](float v) {
        const double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// WCAG 2 contrast ratio, 1 to 21.
inline double Contrast(const Engine::Color& a, const Engine::Color& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "#RRGGBB", for messages.
inline std::string Hex(const Engine::Color& c)
{
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(static_cast<double>(v), 0.0, 1.0) * 255.0));
    };
    return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

} // namespace Tandrel::Testing
