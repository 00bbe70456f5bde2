#pragma once

#include <SDL.h>

namespace Tandrel::Testing {

// SDL events as the window's event loop receives them, for back ends fed by hand.
inline SDL_Event AppEvent(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

inline SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event event = AppEvent(SDL_WINDOWEVENT);
    event.window.event = what;
    return event;
}

} // namespace Tandrel::Testing
