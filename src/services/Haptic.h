#pragma once

#include "engine/AndroidBridge.h"

#include <cstdint>
#include <memory>

namespace Tandrel {

// Three haptic pulses, only while vibration is switched on: on Android through the view's haptic
// feedback, elsewhere through the host's own vibration where it has one (the page, where the
// browser can vibrate), and no call at all where it has none. Soft says a swipe was taken,
// Strong that the level is won, Light that a swipe was heard but nothing could move: the
// faintest of the three, so "not possible" is felt without being mistaken for a move.
class Haptic {
public:
    // Holds what the pulses need, looked up once: each pulse then costs one platform call.
    class HapticFeedbackManager {
    public:
        HapticFeedbackManager();
        bool Soft();
        bool Strong();
        bool Light();

        int32_t HapticFeedbackConstantsKey = 0;       // "VIRTUAL_KEY"
        int32_t HapticFeedbackConstantsKeyDeath = 0;  // "KEYBOARD_TAP"
        int32_t HapticFeedbackConstantsClockTick = 0; // "CLOCK_TICK": the lightest a view gives
        Engine::AndroidObject PlayerView;

    private:
        bool Perform(int32_t constant);
        bool Vibrate(int milliseconds);
    };

    static bool IsOn();
    static bool Soft();
    static bool Strong();
    static bool Light();

    // Whether the running game has made its manager yet (the first pulse asked for with
    // vibration on makes it; a new game starts without one).
    static bool HasManager();

private:
    static std::unique_ptr<HapticFeedbackManager>& Manager();
};

} // namespace Tandrel
