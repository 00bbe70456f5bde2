#pragma once

#include "engine/Platform.h"

#include <chrono>

namespace Engine::Backends {

// Delta time from the wall clock. A frame that took far too long (a debugger stop, the window
// dragged, the phone locked) counts as one long step, not as the seconds that really passed,
// so nothing in the game jumps by more than MaxDelta at once.
class RealClock final : public IClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using NowFunction = TimePoint (*)();

    static constexpr float MaxDelta = 0.25f;

    // `firstDelta` is the first frame's step: before it there is no previous frame to measure.
    explicit RealClock(float firstDelta = 1.0f / 60.0f, NowFunction now = &std::chrono::steady_clock::now);

    float NextDelta() override;

private:
    NowFunction _now;
    TimePoint _last{};
    float _firstDelta;
    bool _started = false;
};

// The frames per second the loop must hold by sleeping, or 0 when the display's vsync already
// holds it. A target of 0 or less means "as the platform likes": the display's rate, else 60
// (a virtual display reports a rate of 0 and has no vsync).
int PacedFrameRate(int targetFrameRate, int refreshRate, bool vsync);

// Keeps frame starts on a regular grid of 1/fps: each deadline is the previous one plus one
// period, so a frame that ran a little long is caught up by the next one sleeping less. A loop
// that fell more than a whole period behind starts a new grid from now instead of rushing
// through frames to catch up.
class FramePacer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // When the next frame may start, for a frame that just ended at `now`. With fps 0 or less
    // that is `now`: nothing to wait for.
    TimePoint NextStart(TimePoint now, int framesPerSecond);

private:
    TimePoint _deadline{};
    int _framesPerSecond = 0;
};

} // namespace Engine::Backends
