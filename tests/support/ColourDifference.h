/*
 * Measures how different two colours look. The sRGB channels are made linear, taken through XYZ to
 * L*a*b*, and two such values are compared with the CIEDE2000 formula; the overload on colours
 * chains these steps. The functions hold no state and are inline, so several test files can
 * include them.
 */
#pragma once

#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace Tandrel::Testing {

// L runs from 0 for black to 100 for white; a and b are signed and near 0 for greys.
struct Lab {
    double L, a, b;
};

// CIE L*a*b* (D65 white) of a colour given as sRGB channels, clamped to [0, 1].
inline Lab ToLab(const Engine::Color& c)
{
    auto linear = [](float v) {
        const double s = std::clamp(static_cast<double>(v), 0.0, 1.0);
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r);
    const double g = linear(c.g);
    const double b = linear(c.b);
    // Each divisor is the sum of its row, so white comes out as 1 on every axis and gets a = b =
    // 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIEDE2000 colour difference (kL = kC = kH = 1), as Sharma, Wu and Dalal give it, hue
// corner cases included: about 1 is the smallest difference an eye notices side by side.
inline double DeltaE2000(const Lab& p, const Lab& q)
{
    constexpr double Pi = 3.14159265358979323846;
    auto rad = [](double degrees) { return degrees * Pi / 180.0; };
    auto pow7 = [](double v) { return std::pow(v, 7.0); };
    const double c1 = std::hypot(p.a, p.b);
    const double c2 = std::hypot(q.a, q.b);
    const double cMean = (c1 + c2) / 2.0;
    // Near grey this is close to 0.5 and stretches a by up to half; for strong colours it fades to
    // 0. Only a is scaled, never b.
    const double g = 0.5 * (1.0 - std::sqrt(pow7(cMean) / (pow7(cMean) + pow7(25.0))));
    const double a1 = (1.0 + g) * p.a;
    const double a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b);
    const double c2p = std::hypot(a2, q.b);
    auto hue = [&](double a, double b) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = std::atan2(b, a) * 180.0 / Pi;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(a1, p.b);
    const double h2 = hue(a2, q.b);
    const bool achromatic = c1p * c2p == 0.0;

    const double dL = q.L - p.L;
    const double dC = c2p - c1p;
    double dh = 0.0;
    if (!achromatic) {
        // Takes the short way round the circle: from 350 to 10 the plain difference is -340, which
        // becomes 20.
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));

    const double lMean = (p.L + q.L) / 2.0;
    const double cMeanP = (c1p + c2p) / 2.0;
    // If one colour is grey its hue is 0, so the plain sum is already the other colour's hue and
    // must not be halved.
    double hMean = h1 + h2;
    if (!achromatic) {
        // Hues 350 and 10 are more than 180 apart and add up to 360, so the mean is (360 - 360) /
        // 2 = 0, not 180.
        if (std::abs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            hMean = (h1 + h2 + 360.0) / 2.0;
        else
            hMean = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hMean - 30.0)) + 0.24 * std::cos(rad(2.0 * hMean)) +
                     0.32 * std::cos(rad(3.0 * hMean + 6.0)) - 0.20 * std::cos(rad(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double rC = 2.0 * std::sqrt(pow7(cMeanP) / (pow7(cMeanP) + pow7(25.0)));
    const double sL = 1.0 + 0.015 * (lMean - 50.0) * (lMean - 50.0) / std::sqrt(20.0 + (lMean - 50.0) * (lMean - 50.0));
    const double sC = 1.0 + 0.045 * cMeanP;
    const double sH = 1.0 + 0.015 * cMeanP * t;
    const double rT = -std::sin(rad(2.0 * dTheta)) * rC;
    const double l = dL / sL;
    const double c = dC / sC;
    const double h = dH / sH;
    // The last term can be negative, so dC and dH must keep their signs up to here. Swapping the
    // two colours flips both signs and leaves the result the same.
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

inline double DeltaE2000(const Engine::Color& a, const Engine::Color& b) { return DeltaE2000(ToLab(a), ToLab(b)); }

} // namespace Tandrel::Testing
