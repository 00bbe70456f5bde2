#include "systems/ControlSystem.h"

#include "model/Components.h"

#include "ecs/World.h"
#include "engine/Runtime.h"
#include "engine/Widgets.h"

#include <cmath>

namespace Tandrel {

void ControlSystem::Run()
{
    const Engine::Input& input = Engine::Runtime::Current().GetInput();
    // On desktop the direction keys make the same swipe a drag would, while playing.
    if (const int32_t key = input.DirectionKeyPressed(); key >= 1 && key <= 4 && _gameData->State == State::Playing) {
        Swipe& swipe = _world->NewEntity().Get<Swipe>();
        swipe.LifeTime = _configuration->SwipeLifeTime;
        swipe.Direction = static_cast<SwipeDirection>(key);
        return;
    }
    // A finger on a button is not a drag on the board.
    if (Engine::EventDispatcher::Current() && input.IsPointerOverUi())
        return;
    if (_gameData->State != State::Playing)
        return;
    const Engine::Vector2 pointer = input.PointerPosition();
    const Engine::Vector3 position{pointer.x, pointer.y, 0.0f};
    if (input.PointerPressedThisFrame()) {
        _gameData->StartTouch = position;
        return;
    }
    if (!input.PointerHeld())
        return;
    const Engine::Vector3 d = position - _gameData->StartTouch;
    if (!(glm::length(d) > static_cast<float>(_gameData->SensitivityInPixels)))
        return;
    Swipe& swipe = _world->NewEntity().Get<Swipe>();
    swipe.LifeTime = _configuration->SwipeLifeTime;
    // Exactly diagonal drags count as vertical.
    if (std::fabs(d.x) > std::fabs(d.y))
        swipe.Direction = d.x > 0.0f ? SwipeDirection::Right : SwipeDirection::Left;
    else
        swipe.Direction = d.y > 0.0f ? SwipeDirection::Up : SwipeDirection::Down;
    // The anchor follows the finger, so a drag that goes on makes another swipe after each
    // further threshold of travel.
    _gameData->StartTouch = position;
}

} // namespace Tandrel
