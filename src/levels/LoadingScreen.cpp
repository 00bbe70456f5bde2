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

namespace LevelStart {

void InitializeLoadingScreen()
{
    if (Service<LoadingScreen>::Get())
        return;
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration || !configuration->LoadingScreen) {
        Engine::Log::Warning("No loading screen template is configured");
        return;
    }
    Engine::Runtime& runtime = Engine::Runtime::Current();
    Engine::SceneObject& overlay = runtime.Instantiate(*configuration->LoadingScreen);
    LoadingScreen* screen = overlay.GetComponent<LoadingScreen>();
    if (!screen) {
        // Nothing gets registered, so every later initialisation tries again: an object
        // kept from each try would pile up for the rest of the run.
        Engine::Log::Warning("The loading screen template has no LoadingScreen component");
        runtime.Destroy(overlay);
        return;
    }
    // Registered at once, not only when it starts, so a second initialisation in the same
    // frame finds it.
    overlay.KeepAcrossLoads();
    Service<LoadingScreen>::Set(screen);
}

void LoadLevel()
{
    LoadingScreen::Show(true);
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration)
        throw std::logic_error("LoadLevel: no Configuration is registered");
    int32_t index = LevelCycle::GetSceneIndex(Progress::CurrentLevel());
    Engine::Runtime::Current().LoadScene(configuration->Levels[static_cast<std::size_t>(index)]);
}

} // namespace LevelStart
} // namespace Tandrel
