#include "engine/OwnedState.h"

#include <atomic>

namespace Engine {

std::size_t OwnedState::NextSlot()
{
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

} // namespace Engine
