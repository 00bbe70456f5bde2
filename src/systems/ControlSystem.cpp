#include "systems/ControlSystem.h"

#include "model/Components.h"

#include "ecs/World.h"

#include <cmath>

namespace Tandrel {

void ControlSystem::Run()
{
    if (_gameData->State != State::Playing)
        return;
    const Engine::Input& input = _input->Frame();
    if (input.UndoKeyPressed() && !_input->KeyboardTaken())
        _gameData->UndoWanted = true;
    // On desktop the direction keys make the same swipe a drag would, unless a text field has
    // the keyboard (W, A, S and D are letters there). A key is no reason to miss a press in
    // the same frame: the drag must still be anchored where it began.
    bool swiped = false;
    if (const int32_t key = input.DirectionKeyPressed(); key >= 1 && key <= 4 && !_input->KeyboardTaken()) {
        Swipe& swipe = _world->NewEntity().Emplace<Swipe>();
        swipe.LifeTime = _configuration->SwipeLifeTime;
        swipe.Direction = static_cast<SwipeDirection>(key);
        swiped = true;
    }
    // A finger on a button is not a drag on the board.
    if (_input->PointerOverUi())
        return;
    const Engine::Vector2 pointer = input.PointerPosition();
    const Engine::Vector3 position{pointer.x, pointer.y, 0.0f};
    if (input.PointerPressedThisFrame()) {
        _gameData->StartTouch = position;
        return;
    }
    // One swipe a frame: a drag past the threshold in a key's frame makes its swipe in the
    // next, from the same anchor.
    if (swiped || !input.PointerHeld())
        return;
    const Engine::Vector3 d = position - _gameData->StartTouch;
    if (!(glm::length(d) > static_cast<float>(_gameData->SensitivityInPixels)))
        return;
    Swipe& swipe = _world->NewEntity().Emplace<Swipe>();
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
