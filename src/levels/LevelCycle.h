#pragma once

#include <cstdint>

namespace Tandrel::LevelCycle {

// Where a level number falls in the level list (the design's Helper.GetSceneIndex and
// Helper.GetCycleIndex).

// Level numbers are unbounded; the level list is not. Inside the list a level plays its own
// scene; past the end the list replays without its first `offset` scenes:
//   scene = level                                   for level < count
//   scene = offset + ((level mod count) mod (count - offset))   otherwise
// (not offset + ((level - count) mod (count - offset)): inside each block of `count` level
// numbers the repeated scenes run in order and start again until the block ends).
// Requires count >= 1 and 0 <= offset < count (std::invalid_argument otherwise); the
// settings are refused at load when they break this.
int32_t GetSceneIndex(int32_t level, int32_t count, int32_t offset);

// Passes through the list: 0 inside it, then (level - count) div (count - offset) + 1.
int32_t GetCycleIndex(int32_t level, int32_t count, int32_t offset);

// The same for the registered settings.
int32_t GetSceneIndex(int32_t level);
int32_t GetCycleIndex(int32_t level);

} // namespace Tandrel::LevelCycle
