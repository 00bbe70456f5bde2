#pragma once

#include "ui/Screen.h"

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Subscriptions.h"
#include "engine/Widgets.h"

#include <string>

namespace Tandrel::UI {

// The screen over the board while a level is played.
class GameScreen final : public Screen {
public:
    Engine::Ref<Engine::Button> RestartButton;
    Engine::Ref<Engine::Button> SkipLevelButton;
    Engine::Ref<Engine::Button> SkinsButton;
    Engine::Ref<Engine::Text> LevelLabel;
    Engine::Ref<Engine::Text> TargetLabel;
    Engine::Ref<Engine::Button> SettingsButton;
    Engine::Ref<Engine::Button> DebugScreenButton;

    void Show(bool state = true) override;

    void OnRestartButtonClick();
    void OnSkipLevelButtonClick();
    void OnSkinsButtonButtonClick();
    void OnSettingsButtonClick();
    void OnDebugScreenClick();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Subscriptions _subscriptions;
};

class WinScreen final : public Screen {
public:
    Engine::Ref<Engine::Button> NextLevelButton;
    void OnNextLevelClick();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int _listener = -1;
};

// A screen with nothing of its own.
class MenuScreen final : public Screen {};

// An on/off control that reacts to taps on itself and swaps its picture.
class SwitchToggle final : public Engine::Component {
public:
    std::string Active;   // picture while on
    std::string Disabled; // picture while off
    Engine::Ref<Engine::Image> Icon;
    Engine::Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Raises onValueChanged on every assignment, also when the value stays the same.
    void setIsOn(bool value);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool _isOn = false;
    int _tapListener = -1;
};

} // namespace Tandrel::UI
