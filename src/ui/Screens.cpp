#include "ui/Screens.h"

#include "levels/LoadingScreen.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/Service.h"
#include "model/Helper.h"
#include "progress/Progress.h"
#include "services/AnalyticsWrapper.h"
#include "services/IronSourceWrapper.h"
#include "ui/DebugTools.h"
#include "ui/SettingsScreen.h"
#include "ui/SkinScreen.h"
#include "ui/UI.h"

#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <limits>
#include <string>

namespace Tandrel::UI {

// --- GameScreen ------------------------------------------------------------------------------

void GameScreen::Start()
{
    _subscriptions.Add(RestartButton, &Engine::Button::OnClick, [this] { OnRestartButtonClick(); });
    if (Engine::Button* debug = DebugScreenButton.Get())
        debug->Object().SetActive(GetRuntime().GetPlatform().IsDevelopmentBuild);
    _subscriptions.Add(DebugScreenButton, &Engine::Button::OnClick, [this] { OnDebugScreenClick(); });
    _subscriptions.Add(SettingsButton, &Engine::Button::OnClick, [this] { OnSettingsButtonClick(); });
    _subscriptions.Add(SkipLevelButton, &Engine::Button::OnClick, [this] { OnSkipLevelButtonClick(); });
    _subscriptions.Add(SkinsButton, &Engine::Button::OnClick, [this] { OnSkinsButtonButtonClick(); });
}

void GameScreen::OnDestroy() { _subscriptions.Clear(); }

void GameScreen::Show(bool state)
{
    Screen::Show(state);
    if (state)
        if (Engine::Button* skins = SkinsButton.Get())
            skins->Object().SetActive(true);
}

void GameScreen::OnRestartButtonClick()
{
    GameData* gameData = Service<GameData>::Get();
    Configuration* configuration = Service<Configuration>::Get();
    if (!gameData || !configuration)
        return;
    Engine::IPreferenceStore& store = GetRuntime().Preferences();
    const std::string key = "ReloadsFor" + std::to_string(gameData->Level);
    const int32_t counter = store.GetInt(key, 0);
    if (counter == configuration->RestartsForSkipLevelScreen) {
        store.DeleteKey(key);
        if (Engine::Button* skip = SkipLevelButton.Get())
            skip->Object().SetActive(true);
        Wrappers::AnalyticsWrapper::RewardedSuggested("SkipLevel", gameData->Level);
        return;
    }
    // A counter already past the threshold keeps counting and never offers the skip.
    store.SetInt(key, counter == std::numeric_limits<int32_t>::max() ? counter : counter + 1);
    Helper::LoadLevel();
}

void GameScreen::OnSkipLevelButtonClick()
{
    Wrappers::IronSourceWrapper* ads = Service<Wrappers::IronSourceWrapper>::Get();
    if (!ads)
        return;
    Engine::Ref<GameScreen> self(this);
    ads->ShowRewarded("SkipLevel").Subscribe([self](const bool& rewarded) {
        // No video, or one closed before its reward: the offer stays where it is.
        if (!rewarded)
            return;
        if (GameScreen* screen = self.Get())
            screen->Show(false);
        Progress::SetCurrentLevel(Helper::NextLevel(Progress::CurrentLevel()));
        Helper::LoadLevel();
    });
}

void GameScreen::OnSkinsButtonButtonClick()
{
    UI* ui = Service<UI>::Get();
    if (!ui)
        return;
    if (GameScreen* game = ui->GameScreen.Get())
        game->Show(false);
    if (SkinScreen* skins = ui->SkinScreen.Get())
        skins->Show(true);
}

void GameScreen::OnSettingsButtonClick()
{
    if (UI* ui = Service<UI>::Get())
        if (SettingsScreen* settings = ui->SettingsScreen.Get())
            settings->Show(true);
}

void GameScreen::OnDebugScreenClick()
{
    if (UI* ui = Service<UI>::Get())
        if (ChoseMissionScreen* debug = ui->ChoseMissionScreen.Get())
            debug->Show(true);
}

// --- WinScreen -------------------------------------------------------------------------------

void WinScreen::Start()
{
    if (Engine::Button* next = NextLevelButton.Get())
        _listener = next->OnClick.AddListener([this] { OnNextLevelClick(); });
}

void WinScreen::OnDestroy()
{
    if (Engine::Button* next = NextLevelButton.Get())
        next->OnClick.RemoveListener(_listener);
}

void WinScreen::OnNextLevelClick() { Helper::LoadLevel(); }

// --- SwitchToggle ----------------------------------------------------------------------------

void SwitchToggle::setIsOn(bool value)
{
    _isOn = value;
    if (Engine::Image* icon = Icon.Get())
        icon->Sprite = value ? Active : Disabled;
    onValueChanged.Invoke(value);
}

void SwitchToggle::Start()
{
    if (Engine::Button* tap = Object().GetComponent<Engine::Button>())
        _tapListener = tap->OnClick.AddListener([this] { setIsOn(!_isOn); });
}

void SwitchToggle::OnDestroy()
{
    if (Engine::Button* tap = Object().GetComponent<Engine::Button>())
        tap->OnClick.RemoveListener(_tapListener);
}

} // namespace Tandrel::UI
