#include "engine/backends/RealClock.h"

#include <algorithm>

namespace Engine::Backends {

RealClock::RealClock(float firstDelta, NowFunction now) : _now(now), _firstDelta(firstDelta) {}

float RealClock::NextDelta()
{
    const TimePoint now = _now();
    if (!_started) {
        _started = true;
        _last = now;
        return _firstDelta;
    }
    const float seconds = std::chrono::duration<float>(now - _last).count();
    _last = now;
    return std::clamp(seconds, 0.0f, MaxDelta);
}

int PacedFrameRate(int targetFrameRate, int refreshRate, bool vsync)
{
    const int rate = targetFrameRate > 0 ? targetFrameRate : (refreshRate > 0 ? refreshRate : 60);
    // With vsync each swap already waits for the display; asking for the display's own rate
    // (or more) needs no help. Asking for less still does: 30 on a 60 Hz panel.
    if (vsync && refreshRate > 0 && rate >= refreshRate)
        return 0;
    return rate;
}

FramePacer::TimePoint FramePacer::NextStart(TimePoint now, int framesPerSecond)
{
    if (framesPerSecond <= 0) {
        _framesPerSecond = 0;
        return now;
    }
    const auto period = std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    if (framesPerSecond != _framesPerSecond) {
        // A new rate (or the first frame): the grid starts here, with no wait for this one.
        _framesPerSecond = framesPerSecond;
        _deadline = now;
        return now;
    }
    _deadline += period;
    if (_deadline + period < now)
        _deadline = now;
    return std::max(_deadline, now);
}

} // namespace Engine::Backends
