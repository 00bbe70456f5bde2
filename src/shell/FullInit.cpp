#include "shell/FullInit.h"

#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/Service.h"
#include "services/AnalyticsStartup.h"
#include "services/IronSourceWrapper.h"
#include "ui/UI.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tandrel::Startup {

void FullInit()
{
    // The social, install-attribution and analytics clients, then the overlay and the UI
    // root, then the rewarded-video service.
    AnalyticsStartup::InitializeSocial();
    AnalyticsStartup::InitializeAttribution();
    AnalyticsStartup::InitializeGameAnalytics();
    LevelStart::InitializeLoadingScreen();
    InitializeUi();
    AdStartup::InitializeIronSource();
}

UI::UI* InitializeUi()
{
    if (UI::UI* existing = Service<UI::UI>::Get())
        return existing;
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration || !configuration->UI) {
        Engine::Log::Warning("No UI template is configured");
        return nullptr;
    }
    Engine::Runtime& runtime = Engine::Runtime::Current();
    Engine::SceneObject& root = runtime.Instantiate(*configuration->UI);
    UI::UI* ui = root.GetComponent<UI::UI>();
    if (!ui) {
        // Nothing would ever find it again, and every later start-up would make another.
        runtime.Destroy(root);
        Engine::Log::Warning("The UI template has no UI component");
        return nullptr;
    }
    root.KeepAcrossLoads();
    Service<UI::UI>::Set(ui);
    return ui;
}

} // namespace Tandrel::Startup
