/*
 * Turns each pulse request into at most one haptic call on the platform. The static calls first
 * ask Progress whether vibration is on, then make the running game's manager if it has none yet,
 * and pass the pulse to it. On Android the manager asks the game's view for feedback with a
 * constant read once at construction; elsewhere it hands a length in milliseconds to the host's
 * Vibrate callback. False comes back when vibration is off or there is nothing to pulse with.
 */
#include "services/Haptic.h"

#include "progress/Progress.h"

#include "engine/Runtime.h"

namespace Tandrel {
namespace {
constexpr std::string_view FeedbackConstants = "android.view.HapticFeedbackConstants";
// Where the host vibrates by itself (a phone's browser), the pulses as lengths: a tick for an
// accepted swipe, a firmer buzz for a win, and half a tick for a swipe that moved nothing.
constexpr int SoftMilliseconds = 10;
constexpr int StrongMilliseconds = 30;
constexpr int LightMilliseconds = 5;

// Null off Android, and also on Android when the platform carries no bridge, so callers test only
// the pointer.
Engine::IAndroidBridge* Bridge()
{
    Engine::Platform& platform = Engine::Runtime::Current().GetPlatform();
    return platform.IsAndroid ? platform.AndroidBridge : nullptr;
}
} // namespace

Haptic::HapticFeedbackManager::HapticFeedbackManager()
{
    // Without a bridge the constants stay 0 and PlayerView stays unset, which Perform answers with
    // false.
    Engine::IAndroidBridge* bridge = Bridge();
    if (!bridge)
        return;
    HapticFeedbackConstantsKey = bridge->GetStaticIntField(FeedbackConstants, "VIRTUAL_KEY");
    HapticFeedbackConstantsKeyDeath = bridge->GetStaticIntField(FeedbackConstants, "KEYBOARD_TAP");
    HapticFeedbackConstantsClockTick = bridge->GetStaticIntField(FeedbackConstants, "CLOCK_TICK");
    // The view that shows the game: the activity window's decor view.
    Engine::AndroidObject activity = bridge->CurrentActivity();
    Engine::AndroidObject window = bridge->CallObjectMethod(activity, "getWindow");
    PlayerView = bridge->CallObjectMethod(window, "getDecorView");
}

bool Haptic::HapticFeedbackManager::Perform(int32_t constant)
{
    Engine::IAndroidBridge* bridge = Bridge();
    if (!PlayerView || !bridge)
        return false;
    return bridge->CallBooleanMethod(PlayerView, "performHapticFeedback", constant);
}

// True means the host was asked to vibrate, not that the device did. Android is turned away here
// because its pulses go through Perform.
bool Haptic::HapticFeedbackManager::Vibrate(int milliseconds)
{
    Engine::Platform& platform = Engine::Runtime::Current().GetPlatform();
    if (platform.IsAndroid || !platform.Vibrate)
        return false;
    platform.Vibrate(milliseconds);
    return true;
}

bool Haptic::HapticFeedbackManager::Soft()
{
    return Engine::Runtime::Current().GetPlatform().IsAndroid ? Perform(HapticFeedbackConstantsKey)
                                                               : Vibrate(SoftMilliseconds);
}

bool Haptic::HapticFeedbackManager::Strong()
{
    return Engine::Runtime::Current().GetPlatform().IsAndroid ? Perform(HapticFeedbackConstantsKeyDeath)
                                                               : Vibrate(StrongMilliseconds);
}

bool Haptic::HapticFeedbackManager::Light()
{
    return Engine::Runtime::Current().GetPlatform().IsAndroid ? Perform(HapticFeedbackConstantsClockTick)
                                                               : Vibrate(LightMilliseconds);
}

// Returns the slot itself, by reference, so that the pulses can fill it when it is empty.
std::unique_ptr<Haptic::HapticFeedbackManager>& Haptic::Manager()
{
    // The running game's: looked up on its platform, and gone with it.
    return Engine::Runtime::Current().Owned<std::unique_ptr<HapticFeedbackManager>>();
}

bool Haptic::IsOn() { return Progress::Vibrate(); }

// The switch is tested before the manager is made, so with vibration off no Java lookup happens.
// It is read again at each pulse, so a change counts from the next one.
bool Haptic::Soft()
{
    if (!IsOn())
        return false;
    if (!Manager())
        Manager() = std::make_unique<HapticFeedbackManager>();
    return Manager()->Soft();
}

bool Haptic::Strong()
{
    if (!IsOn())
        return false;
    if (!Manager())
        Manager() = std::make_unique<HapticFeedbackManager>();
    return Manager()->Strong();
}

bool Haptic::Light()
{
    if (!IsOn())
        return false;
    if (!Manager())
        Manager() = std::make_unique<HapticFeedbackManager>();
    return Manager()->Light();
}

// Only looks at the slot and makes no manager; with no game running it answers false.
bool Haptic::HasManager()
{
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return runtime && runtime->Owned<std::unique_ptr<HapticFeedbackManager>>() != nullptr;
}

} // namespace Tandrel
