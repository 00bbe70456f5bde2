#pragma once

#include "ui/Screen.h"

#include "engine/Audio.h"
#include "engine/Describe.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Widgets.h"

namespace Tandrel {
class ChoseMissionScreen;
}

namespace Tandrel::UI {

class GameScreen;
class WinScreen;
class SettingsScreen;
class SkinScreen;

// The interface root: made once per run from the configured template and kept across every
// level load, with the game's screens under it.
class UI final : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<UI>& type);

    Engine::Ref<Tandrel::UI::GameScreen> GameScreen;
    Engine::Ref<Tandrel::UI::WinScreen> WinScreen;
    Engine::Ref<Engine::AudioSource> AudioSource;
    Engine::Ref<Tandrel::UI::SettingsScreen> SettingsScreen;
    Engine::Ref<Tandrel::ChoseMissionScreen> ChoseMissionScreen;
    Engine::Ref<Tandrel::UI::SkinScreen> SkinScreen;
    Engine::Ref<Engine::EventDispatcher> EventSystem;
    // A quiet tick for every button pressed, played on AudioSource while the sound is on.
    Engine::AudioClip* TapSound = nullptr;

    // Hides the five screens through their own Show, then keeps the root's dispatcher on only
    // while it is the current one.
    void ResetAll();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    int _tapListener = -1;
};

} // namespace Tandrel::UI
