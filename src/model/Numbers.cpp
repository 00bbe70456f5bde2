/*
 * Folds a stored skin index into the skin list by remainder and logs a warning when it lay
 * outside.
 */
#include "model/Numbers.h"

#include "engine/Log.h"

#include <fmt/format.h>

#include <cstdint>
#include <stdexcept>

namespace Tandrel::Numbers {

int32_t SkinIndex(int32_t storedIndex, std::size_t skinCount)
{
    if (skinCount == 0)
        throw std::invalid_argument("skinCount: there are no skins");
    // Signed 64-bit keeps a negative index negative under %.
    const auto count = static_cast<int64_t>(skinCount);
    int64_t index = static_cast<int64_t>(storedIndex) % count;
    // With 5 skins, -1 leaves remainder -1 and becomes 4.
    if (index < 0)
        index += count;
    if (storedIndex < 0 || storedIndex >= count)
        Engine::Log::Warning(fmt::format("Stored \"CurrentSkin\" is {}, outside the {} skins: using skin {}",
                                         storedIndex, skinCount, index));
    return static_cast<int32_t>(index);
}

} // namespace Tandrel::Numbers
