#pragma once

#include <cstdint>
#include <cstddef>
#include <limits>

// Readings of the stored numbers (the design's Helper.NextLevel and Helper.SkinIndex).
namespace Tandrel::Numbers {

// Level numbers are unbounded for the player but stored in 32 bits: counting on from the
// largest level stays there instead of wrapping to a negative one.
constexpr int32_t NextLevel(int32_t level)
{
    return level == std::numeric_limits<int32_t>::max() ? level : level + 1;
}

// The skin list position for a stored skin index: the non-negative remainder, so a damaged
// negative index still selects a skin. Warns when the stored index lies outside the list.
int32_t SkinIndex(int32_t storedIndex, std::size_t skinCount);

} // namespace Tandrel::Numbers
