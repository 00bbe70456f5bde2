/*
 * Turns the State and SwipeDirection enumerations into their names, and a swipe into its one-cell
 * grid step. A value cast from an integer outside the enumeration matches no case and reaches the
 * throw after the switch, which reports the number.
 */
#include "model/Enums.h"

#include "model/DirectionHelper.h"
#include "model/Rules.h"

#include <stdexcept>
#include <string>

namespace Tandrel {

const char* ToString(State state)
{
    switch (state) {
    case State::None: return "None";
    case State::Before: return "Before";
    case State::Playing: return "Playing";
    case State::Win: return "Win";
    }
    throw std::invalid_argument("state: no such State " + std::to_string(static_cast<int32_t>(state)));
}

const char* ToString(SwipeDirection direction)
{
    switch (direction) {
    case SwipeDirection::None: return "None";
    case SwipeDirection::Right: return "Right";
    case SwipeDirection::Left: return "Left";
    case SwipeDirection::Up: return "Up";
    case SwipeDirection::Down: return "Down";
    }
    throw std::invalid_argument("direction: no such SwipeDirection " +
                                std::to_string(static_cast<int32_t>(direction)));
}

namespace DirectionHelper {

Engine::Vector2Int ToVector2Int(SwipeDirection direction)
{
    switch (direction) {
    case SwipeDirection::Right:
    case SwipeDirection::Left:
    case SwipeDirection::Up:
    // The enumerators start at 1 and the table at 0, so Right (1) reads entry 0 and Down (4) entry
    // 3. MoveSteps must therefore keep the enumeration's order.
    case SwipeDirection::Down: return Levels::MoveSteps[static_cast<int32_t>(direction) - 1];
    // None would index entry -1, so it leaves the switch and throws.
    case SwipeDirection::None: break;
    }
    throw std::invalid_argument("direction: not one of Right, Left, Up, Down (got " +
                                std::to_string(static_cast<int32_t>(direction)) + ")");
}

} // namespace DirectionHelper
} // namespace Tandrel
