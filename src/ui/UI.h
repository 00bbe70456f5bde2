#pragma once

#include "ui/Screen.h"

#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace Tandrel::UI {

// The interface root: made once per run from the configured template and kept across every
// level load, with the game's screens under it.
class UI final : public Engine::Component {
public:
    Engine::Ref<Screen> GameScreen;
    Engine::Ref<Screen> WinScreen;
    Engine::Ref<Screen> SettingsScreen;
    Engine::Ref<Screen> ChoseMissionScreen;
    Engine::Ref<Screen> SkinScreen;

    // Hides every screen through its own Show, so overrides run too.
    void ResetAll();

protected:
    void Start() override;
};

} // namespace Tandrel::UI
