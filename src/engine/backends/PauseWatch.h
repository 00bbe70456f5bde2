#pragma once

#include <SDL.h>

#include <functional>

namespace Engine::Backends {

// Whether an event says the app is leaving the player's sight: a phone's app going to the
// background (SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND), or a window minimised
// or hidden. Such an app may be stopped at any moment afterwards without another word.
bool IsPauseEvent(const SDL_Event& event);

// Calls `onPause` for every pause event from the moment it is made until it goes. It watches
// SDL's event queue as events are added, not as the game's loop takes them: a phone's system
// waits for the background event's handlers only, and may freeze the app before the loop's
// next frame. So `onPause` may run on the thread that raised the event, and must be safe
// there; it should only ask for work, not wait for it.
class PauseWatch {
public:
    explicit PauseWatch(std::function<void()> onPause);
    ~PauseWatch();
    PauseWatch(const PauseWatch&) = delete;
    PauseWatch& operator=(const PauseWatch&) = delete;

private:
    static int Watch(void* self, SDL_Event* event);

    std::function<void()> _onPause;
};

} // namespace Engine::Backends
