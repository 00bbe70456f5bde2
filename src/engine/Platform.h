#pragma once

#include "engine/Math.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Engine {

class IAndroidBridge;

struct ScreenInsets {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
};

// The part of a screen of `screen` pixels that the game lays itself out and draws its scene in.
// Levels and screens are framed for a portrait phone: a screen wider than 9:16 (a desktop
// window, a phone turned sideways) shows them in a centred 9:16 column with bands of the
// background beside it; a taller one is used whole, and the board keeps fitting its width.
// Whole pixels, so the scene's viewport and the interface's rectangles meet exactly.
inline Rect GameArea(Vector2Int screen)
{
    const int32_t width = screen.x > 0 ? screen.x : 0;
    const int32_t height = screen.y > 0 ? screen.y : 0;
    // In 64 bits: a window's sides multiplied can pass 2^31.
    if (static_cast<int64_t>(width) * 16 <= static_cast<int64_t>(height) * 9)
        return Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    const int32_t column = static_cast<int32_t>((static_cast<int64_t>(height) * 9 + 8) / 16);
    return Rect{static_cast<float>((width - column) / 2), 0.0f, static_cast<float>(column), static_cast<float>(height)};
}

// Facts about the device the game runs on. The window and headless back ends fill them at
// start-up; the game only reads them (and sets the frame-rate target).
struct Platform {
    bool IsAndroid = false;
#if defined(TANDREL_DEVELOPMENT)
    bool IsDevelopmentBuild = true;
#else
    bool IsDevelopmentBuild = false;
#endif
    // Dots per inch. The swipe threshold is a length in inches, so this must never be 0.
    float Dpi = 160.0f;
    // Hertz of the display's current mode; 0 when the display does not say.
    int RefreshRate = 60;
    // Frames per second the loop aims for; -1 means "as the platform likes".
    int TargetFrameRate = -1;
    Vector2Int ScreenSize{720, 1280};
    // Screen pixels per CSS pixel, as a browser's devicePixelRatio gives it; 0 when the host
    // does not say (see DisplayScaleOf).
    float DisplayScale = 0.0f;
    // Screen pixels along each edge that a notch, a status bar or rounded corners may cover.
    // The interface keeps its widgets clear of them; the scene still fills the screen.
    ScreenInsets SafeInsets;
    // The host's own vibration, in milliseconds, where it has one and no Android bridge (the
    // page, where the browser has a vibration function); null elsewhere.
    std::function<void(int milliseconds)> Vibrate;
    // The bridge to Android objects; null on every other platform.
    IAndroidBridge* AndroidBridge = nullptr;
};

// Screen pixels per CSS pixel. Sizes a thumb or an eye cares about (a tap's 48 CSS px, a text's
// 14) are CSS pixels, so that a phone at a pixel ratio of 3 and a window of 720×1280 pixels show
// the same picture. A host that does not know takes a phone's: the shorter side is 360 CSS px
// (720×1280 is 2, 1080×2340 is 3), and never fewer than one pixel to a CSS pixel.
inline float DisplayScaleOf(const Platform& platform)
{
    if (platform.DisplayScale > 0.0f && platform.DisplayScale < 1.0e4f)
        return platform.DisplayScale;
    const int32_t shorter = std::min(platform.ScreenSize.x, platform.ScreenSize.y);
    return std::max(static_cast<float>(shorter) / 360.0f, 1.0f);
}

// Where delta time comes from: the wall clock in the window build, a fixed step headless.
class IClock {
public:
    virtual ~IClock() = default;
    // The delta time of the frame about to begin.
    virtual float NextDelta() = 0;
    // Seconds from one frame to the next when every frame takes the same step, else 0. The
    // game clock of such a clock counts its frames and reads frames × step: summing the float
    // deltas would put the clock a little ahead with every frame (1/60 has no exact float).
    virtual double FixedStep() const { return 0.0; }
};

class FixedClock final : public IClock {
public:
    // `step` seconds a frame, finite and above 0 (std::invalid_argument otherwise). A step
    // that is the float nearest to 1/N for a whole N, as `1.0f / 60.0f` is, means exactly 1/N.
    explicit FixedClock(double step = 1.0 / 60.0);
    float NextDelta() override { return static_cast<float>(_step); }
    double FixedStep() const override { return _step; }

private:
    double _step;
};

// A moment of the game clock, to measure game time from: how many fixed steps the clock had
// counted (0 with a clock of real time) and its reading then.
struct ClockStamp {
    long long Steps = 0;
    double Time = 0.0;
};

} // namespace Engine
