#pragma once

#include "engine/Math.h"

namespace Engine {

class IAndroidBridge;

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
    // The bridge to Android objects; null on every other platform.
    IAndroidBridge* AndroidBridge = nullptr;
};

// Where delta time comes from: the wall clock in the window build, a fixed step headless.
class IClock {
public:
    virtual ~IClock() = default;
    virtual float NextDelta() = 0;
};

class FixedClock final : public IClock {
public:
    explicit FixedClock(float step = 1.0f / 60.0f) : _step(step) {}
    float NextDelta() override { return _step; }

private:
    float _step;
};

} // namespace Engine
