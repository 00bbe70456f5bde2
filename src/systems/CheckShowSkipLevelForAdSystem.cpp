#include "systems/CheckShowSkipLevelForAdSystem.h"

#include "services/AnalyticsWrapper.h"
#include "ui/Screens.h"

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
    if (Engine::SceneObject* button = SkipButton(_ui.Get()))
        button->SetActive(false);
}

void CheckShowSkipLevelForAdSystem::Run()
{
    if (_gameData->State != State::Playing)
        return;
    const double now = _clock->Now();
    // The merges and the level's start write it earlier in this frame's pipeline, from the
    // clock of this frame; a value from anywhere else is taken as the time it says.
    if (!_seenMergeTime || _gameData->LastMergeTime != *_seenMergeTime) {
        _seenMergeTime = _gameData->LastMergeTime;
        if (*_seenMergeTime == static_cast<float>(now))
            _mergedAt = _clock->Stamp();
        else
            _mergedAt.reset();
    }
    Engine::SceneObject* button = SkipButton(_ui.Get());
    if (!button || button->ActiveSelf())
        return;
    const double limit = _configuration->NoMergeTimeBeforeSkipLevelPopup;
    const bool waited =
        _mergedAt ? _clock->SecondsSince(*_mergedAt) > limit : now > static_cast<double>(*_seenMergeTime) + limit;
    if (waited) {
        button->SetActive(true);
        Wrappers::AnalyticsWrapper::RewardedSuggested("SkipLevel", _gameData->Level);
    }
}

} // namespace Tandrel
