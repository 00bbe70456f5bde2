#pragma once

#include "engine/SceneObject.h"

namespace Tandrel {

// The overlay shown while a level loads. One per run, made from the configured template by
// the first full initialisation; it survives every scene load.
class LoadingScreen final : public Engine::Component {
public:
    // Shows (true) or hides (false) the registered overlay; nothing when there is none.
    static void Show(bool state);

protected:
    void Start() override;
};

// A level's start behind the loading overlay (the design's Helper.InitializeLoadingScreen and
// Helper.LoadLevel).
namespace LevelStart {
// Makes and registers the overlay when none is registered (or the registered one is gone).
void InitializeLoadingScreen();
// Shows the overlay and asks for the scene of the stored current level.
void LoadLevel();
} // namespace LevelStart

} // namespace Tandrel
