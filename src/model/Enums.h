#pragma once

#include <cstdint>

namespace Tandrel {

enum class State : int32_t {
    None = 0,    // before the first state change of a level
    Before = 1,  // entered by no part of the game; kept so stored and logged values line up
    Playing = 2,
    Win = 3,
};

enum class SwipeDirection : int32_t {
    None = 0,
    Right = 1,
    Left = 2,
    Up = 3,
    Down = 4,
};

// Throws std::invalid_argument for a value outside the enumeration.
const char* ToString(State state);
const char* ToString(SwipeDirection direction);

} // namespace Tandrel
