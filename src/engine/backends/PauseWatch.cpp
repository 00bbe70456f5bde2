/*
 * Runs a callback for each SDL event that signals a pause, while the object lives.
 */
#include "engine/backends/PauseWatch.h"

#include <utility>

namespace Engine::Backends {

bool IsPauseEvent(const SDL_Event& event)
{
    switch (event.type) {
    // One trip to the background raises both, so the callback runs twice.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        return true;
    case SDL_WINDOWEVENT:
        return event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN;
    default:
        return false;
    }
}

PauseWatch::PauseWatch(std::function<void()> onPause) : _onPause(std::move(onPause))
{
    SDL_AddEventWatch(&PauseWatch::Watch, this);
}

// SDL finds the watch to remove by function and pointer together.
PauseWatch::~PauseWatch() { SDL_DelEventWatch(&PauseWatch::Watch, this); }

int PauseWatch::Watch(void* self, SDL_Event* event)
{
    if (event && IsPauseEvent(*event))
        static_cast<PauseWatch*>(self)->_onPause();
    // SDL ignores a watch's result; no event is dropped here.
    return 0;
}

} // namespace Engine::Backends
