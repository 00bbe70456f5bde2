/*
 * Reads the screen density through the Android bridge when there is one, and otherwise falls back
 * to the engine's own figure.
 */
#include "services/Density.h"

#include "engine/AndroidBridge.h"
#include "engine/Runtime.h"

namespace Tandrel::Density {

float GetDPI()
{
    Engine::Platform& platform = Engine::Runtime::Current().GetPlatform();
    if (platform.IsAndroid && platform.AndroidBridge)
        return GetDPIAndroid();
    return platform.Dpi;
}

float GetDPIAndroid()
{
    Engine::Platform& platform = Engine::Runtime::Current().GetPlatform();
    Engine::IAndroidBridge* bridge = platform.AndroidBridge;
    // Checked again here because this function can also be called directly, without GetDPI's test.
    if (!bridge)
        return platform.Dpi;
    Engine::AndroidObject activity = bridge->CurrentActivity();
    Engine::AndroidObject metrics = bridge->NewObject("android.util.DisplayMetrics");
    Engine::AndroidObject windowManager = bridge->CallObjectMethod(activity, "getWindowManager");
    Engine::AndroidObject display = bridge->CallObjectMethod(windowManager, "getDefaultDisplay");
    // getMetrics fills the object passed to it, so it must run before the fields are read.
    bridge->CallVoidMethod(display, "getMetrics", metrics);
    // For example, xdpi 400 and ydpi 410 give 405.
    return (bridge->GetFloatField(metrics, "xdpi") + bridge->GetFloatField(metrics, "ydpi")) * 0.5f;
}

} // namespace Tandrel::Density
