/*
 * Maps an unbounded level number to a scene in the list and to a pass number. The three-argument
 * forms do the arithmetic once Require has checked their input; the one-argument forms feed them
 * the registered Configuration and throw when there is none.
 */
#include "levels/LevelCycle.h"

#include "model/Configuration.h"
#include "model/Service.h"

#include <stdexcept>
#include <string>

namespace Tandrel::LevelCycle {
namespace {
void Require(int32_t level, int32_t count, int32_t offset)
{
    if (count < 1)
        throw std::invalid_argument("count: the level list is empty");
    if (offset < 0 || offset >= count)
        throw std::invalid_argument("offset: " + std::to_string(offset) + " outside [0, " + std::to_string(count) + ")");
    if (level < 0)
        throw std::invalid_argument("level: " + std::to_string(level) + " is below 0");
}

const Configuration& Settings()
{
    const Configuration* configuration = Service<Configuration>::Get();
    if (!configuration)
        throw std::logic_error("No Configuration is registered");
    return *configuration;
}
} // namespace

int32_t GetSceneIndex(int32_t level, int32_t count, int32_t offset)
{
    Require(level, count, offset);
    if (level < count)
        return level;
    // With count 40 and offset 3, level 76 gives 3 + 36 = 39 and level 77 gives 3 + 37 % 37 = 3.
    // Require keeps count - offset at 1 or more, so the modulo never divides by zero.
    return offset + ((level % count) % (count - offset));
}

int32_t GetCycleIndex(int32_t level, int32_t count, int32_t offset)
{
    Require(level, count, offset);
    if (level < count)
        return 0;
    // With the same 40 and 3, levels 40 to 76 are pass 1 and level 77 starts pass 2.
    return (level - count) / (count - offset) + 1;
}

int32_t GetSceneIndex(int32_t level)
{
    const Configuration& c = Settings();
    return GetSceneIndex(level, static_cast<int32_t>(c.Levels.size()), c.NonRepeatLevelOffset);
}

int32_t GetCycleIndex(int32_t level)
{
    const Configuration& c = Settings();
    return GetCycleIndex(level, static_cast<int32_t>(c.Levels.size()), c.NonRepeatLevelOffset);
}

} // namespace Tandrel::LevelCycle
