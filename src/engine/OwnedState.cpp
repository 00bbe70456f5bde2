#include "engine/OwnedState.h"

#include <atomic>

namespace Engine {

std::size_t OwnedState::NextSlot()
{
    // Process-wide: a numbering of the program's state types, the same for every runtime.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

} // namespace Engine
