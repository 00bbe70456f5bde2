#pragma once

#include "model/Enums.h"

#include "engine/Math.h"

namespace Tandrel::DirectionHelper {

// The grid step of a swipe: Right (1, 0), Left (-1, 0), Up (0, 1), Down (0, -1).
// Any other value is a programming error (std::invalid_argument naming "direction").
Engine::Vector2Int ToVector2Int(SwipeDirection direction);

// Grid (x, y) has its cell centre at world (x, 0, y).
inline Engine::Vector3 ToWorld(Engine::Vector2Int position)
{
    return {static_cast<float>(position.x), 0.0f, static_cast<float>(position.y)};
}

} // namespace Tandrel::DirectionHelper
