#pragma once

#include "engine/SceneObject.h"

namespace Tandrel {

// The back key (Escape on a desktop) goes back one step: it closes the panel on top — the
// tuning screen, the skin screen, the level select (back to settings), settings — and only on
// the bare game screen does it close the game. On the win screen, during a level load and
// while a rewarded video plays it does nothing.
class Quit final : public Engine::Component {
public:
    // False where the host cannot end the game (a browser page cannot close its tab): there
    // the key does nothing on the bare game screen either, and the game goes on. The running
    // game's setting; a new game starts with true.
    static bool HostCanClose();
    static void SetHostCanClose(bool canClose);

    // What one press of the back key does now.
    void GoBack();

protected:
    void Update() override;
};

} // namespace Tandrel
