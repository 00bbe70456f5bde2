#include "shell/FullInit.h"

#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/Service.h"
#include "ui/UI.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tandrel::Helper {

void FullInit()
{
    // The social, install-attribution and analytics clients, then the overlay and the UI
    // root, then the rewarded-video service.
    InitializeLoadingScreen();
    InitializeUi();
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
    Engine::SceneObject& root = Engine::Runtime::Current().Instantiate(*configuration->UI);
    root.KeepAcrossLoads();
    UI::UI* ui = root.GetComponent<UI::UI>();
    if (!ui) {
        Engine::Log::Warning("The UI template has no UI component");
        return nullptr;
    }
    Service<UI::UI>::Set(ui);
    return ui;
}

} // namespace Tandrel::Helper
