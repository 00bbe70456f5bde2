#include "levels/LoadingScreen.h"

#include "levels/LevelCycle.h"
#include "model/Configuration.h"
#include "model/Service.h"
#include "progress/Progress.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tandrel {

void LoadingScreen::Start()
{
    Object().KeepAcrossLoads();
    Service<LoadingScreen>::Set(this);
}

void LoadingScreen::Show(bool state)
{
    if (LoadingScreen* overlay = Service<LoadingScreen>::Get())
        overlay->Object().SetActive(state);
}

namespace Helper {

void InitializeLoadingScreen()
{
    if (Service<LoadingScreen>::Get())
        return;
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration || !configuration->LoadingScreen) {
        Engine::Log::Warning("No loading screen template is configured");
        return;
    }
    Engine::SceneObject& overlay = Engine::Runtime::Current().Instantiate(*configuration->LoadingScreen);
    // Registered at once, not only when it starts, so a second initialisation in the same
    // frame finds it.
    overlay.KeepAcrossLoads();
    if (LoadingScreen* screen = overlay.GetComponent<LoadingScreen>())
        Service<LoadingScreen>::Set(screen);
    else
        Engine::Log::Warning("The loading screen template has no LoadingScreen component");
}

void LoadLevel()
{
    LoadingScreen::Show(true);
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration)
        throw std::logic_error("LoadLevel: no Configuration is registered");
    int32_t index = GetSceneIndex(Progress::CurrentLevel());
    Engine::Runtime::Current().LoadScene(configuration->Levels[static_cast<std::size_t>(index)]);
}

} // namespace Helper
} // namespace Tandrel
