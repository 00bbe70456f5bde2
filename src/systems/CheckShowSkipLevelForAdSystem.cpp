#include "systems/CheckShowSkipLevelForAdSystem.h"

#include "services/AnalyticsWrapper.h"
#include "ui/Screens.h"

#include "engine/Runtime.h"

namespace Tandrel {
namespace {
Engine::SceneObject* SkipButton(UI::UI* ui)
{
    if (!ui)
        return nullptr;
    UI::GameScreen* game = ui->GameScreen.Get();
    Engine::Button* button = game ? game->SkipLevelButton.Get() : nullptr;
    return button ? &button->Object() : nullptr;
}
} // namespace

void CheckShowSkipLevelForAdSystem::Init()
{
    // The UI root outlives the level: this is what clears an offer the last level left.
    if (Engine::SceneObject* button = SkipButton(_ui))
        button->SetActive(false);
}

void CheckShowSkipLevelForAdSystem::Run()
{
    if (_gameData->State != State::Playing)
        return;
    Engine::SceneObject* button = SkipButton(_ui);
    if (!button)
        return;
    const double now = Engine::Time::Now();
    if (now > static_cast<double>(_gameData->LastMergeTime) + _configuration->NoMergeTimeBeforeSkipLevelPopup &&
        !button->ActiveSelf()) {
        button->SetActive(true);
        Wrappers::AnalyticsWrapper::RewardedSuggested("SkipLevel", _gameData->Level);
    }
}

} // namespace Tandrel
