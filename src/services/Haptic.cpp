#include "services/Haptic.h"

#include "progress/Progress.h"

#include "engine/Runtime.h"

namespace Tandrel {
namespace {
constexpr std::string_view FeedbackConstants = "android.view.HapticFeedbackConstants";

Engine::IAndroidBridge* Bridge()
{
    Engine::Platform& platform = Engine::Runtime::Current().GetPlatform();
    return platform.IsAndroid ? platform.AndroidBridge : nullptr;
}
} // namespace

Haptic::HapticFeedbackManager::HapticFeedbackManager()
{
    Engine::IAndroidBridge* bridge = Bridge();
    if (!bridge)
        return;
    HapticFeedbackConstantsKey = bridge->GetStaticIntField(FeedbackConstants, "VIRTUAL_KEY");
    HapticFeedbackConstantsKeyDeath = bridge->GetStaticIntField(FeedbackConstants, "KEYBOARD_TAP");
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

bool Haptic::HapticFeedbackManager::Soft() { return Perform(HapticFeedbackConstantsKey); }
bool Haptic::HapticFeedbackManager::Strong() { return Perform(HapticFeedbackConstantsKeyDeath); }

std::unique_ptr<Haptic::HapticFeedbackManager>& Haptic::Manager()
{
    static std::unique_ptr<HapticFeedbackManager> manager;
    return manager;
}

bool Haptic::IsOn() { return Progress::Vibrate(); }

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

bool Haptic::HasManager() { return Manager() != nullptr; }
void Haptic::Reset() { Manager().reset(); }

} // namespace Tandrel
