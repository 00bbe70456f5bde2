/*
 * Checks the arithmetic that turns an ever-growing level number into a scene of a finite list and
 * a count of passes. The first pass plays the whole list, and later ones leave out the first
 * offset scenes. From level = count on, the expected values fit scene = offset + (level % count) %
 * (count - offset) and cycle = 1 + (level - count) / (count - offset). The last tests use the
 * forms that take only a level and get the count and offset from the registered Configuration.
 */
#include "levels/LevelCycle.h"
#include "model/Configuration.h"
#include "model/Service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace Tandrel {
namespace {

using LevelCycle::GetCycleIndex;
using LevelCycle::GetSceneIndex;

constexpr int32_t MaxLevel = std::numeric_limits<int32_t>::max();

// A run of consecutive level numbers whose scenes count up from FirstScene.
struct Block {
    int32_t FirstLevel;
    int32_t LastLevel;
    int32_t FirstScene;
    int32_t Cycle;
};

// For level 30, 30 % 12 is 6, so the scene is 3 + 6 = 9, and (30 - 12) / 9 is 2, so the cycle is
// 3. The cycle changes every nine levels but the scene also restarts at each multiple of twelve,
// which is why 36 goes back to scene 3 within cycle 3.
TEST(LevelCycle, TwelveLevelsThreeKeptOutOfTheRepeats)
{
    // Inside each block of twelve level numbers the repeated scenes 3..11 start over when
    // they run out, so blocks and passes do not line up (21..23 and 33..35 restart at 3).
    const Block blocks[] = {
        {0, 11, 0, 0},   {12, 20, 3, 1}, {21, 23, 3, 2}, {24, 29, 3, 2},
        {30, 32, 9, 3},  {33, 35, 3, 3}, {36, 38, 3, 3}, {39, 39, 6, 4},
    };
    for (const Block& block : blocks)
        for (int32_t level = block.FirstLevel; level <= block.LastLevel; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            EXPECT_EQ(GetSceneIndex(level, 12, 3), block.FirstScene + (level - block.FirstLevel));
            EXPECT_EQ(GetCycleIndex(level, 12, 3), block.Cycle);
        }
}

TEST(LevelCycle, NoOffsetRepeatsTheWholeList)
{
    for (int32_t count : {1, 2, 5, 12})
        for (int32_t level = 0; level < 100; ++level) {
            SCOPED_TRACE("count " + std::to_string(count) + ", level " + std::to_string(level));
            EXPECT_EQ(GetSceneIndex(level, count, 0), level % count);
            EXPECT_EQ(GetCycleIndex(level, count, 0), level / count);
        }
}

TEST(LevelCycle, DefaultOffsetPlaysSceneOneTwiceInARow)
{
    // With one level kept out, 23 closes the second pass on scene 1 and 24 opens the next
    // block on scene 1 again.
    EXPECT_EQ(GetSceneIndex(22, 12, 1), 11);
    EXPECT_EQ(GetSceneIndex(23, 12, 1), 1);
    EXPECT_EQ(GetSceneIndex(24, 12, 1), 1);
    EXPECT_EQ(GetSceneIndex(25, 12, 1), 2);
    // (23 - 12) / 11 and (24 - 12) / 11 are both 1, so with the first pass added both levels are
    // in cycle 2.
    EXPECT_EQ(GetCycleIndex(23, 12, 1), 2);
    EXPECT_EQ(GetCycleIndex(24, 12, 1), 2);
}

TEST(LevelCycle, LargestLevelsDoNotOverflow)
{
    struct Case {
        int32_t Level, Count, Offset, Scene, Cycle;
    };
    // The largest level is 7 above a multiple of 12, which gives scene 10 with offset 3 and scene
    // 7 with offset 0. With offset 11 a single scene repeats, so each level past the list is a
    // pass of its own. Adding to such a level before dividing could overflow int32_t.
    const Case cases[] = {
        {MaxLevel, 12, 3, 10, 238609293},
        {MaxLevel - 1, 12, 3, 9, 238609293},
        {MaxLevel, 1, 0, 0, MaxLevel},
        {MaxLevel, 12, 11, 11, MaxLevel - 11},
        {MaxLevel, 12, 0, 7, 178956970},
        {MaxLevel, 4, 1, 1, 715827882},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Level) + " of " + std::to_string(c.Count) + " keeping " +
                     std::to_string(c.Offset));
        EXPECT_EQ(GetSceneIndex(c.Level, c.Count, c.Offset), c.Scene);
        EXPECT_EQ(GetCycleIndex(c.Level, c.Count, c.Offset), c.Cycle);
    }
}

TEST(LevelCycle, SettingsOutsideTheirLimitsAreRefused)
{
    struct Case {
        int32_t Level, Count, Offset;
        const char* Why;
    };
    // An offset equal to the count would leave no scene to repeat and make count - offset, a
    // divisor, zero.
    const Case cases[] = {
        {0, 0, 0, "no levels"},
        {0, -3, 0, "negative level count"},
        {5, 4, -1, "negative offset"},
        {5, 4, 4, "offset equal to the level count"},
        {5, 4, 9, "offset above the level count"},
        {-1, 4, 1, "negative level"},
        {std::numeric_limits<int32_t>::min(), 4, 1, "smallest level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_THROW(GetSceneIndex(c.Level, c.Count, c.Offset), std::invalid_argument);
        EXPECT_THROW(GetCycleIndex(c.Level, c.Count, c.Offset), std::invalid_argument);
    }
}

// The registry is the running game's.
class RegisteredLevelCycle : public ::testing::Test {
protected:
    // Built anew for each test, so settings registered in one are not found by the next.
    Engine::Runtime game{Engine::RuntimeOptions{}};
};

TEST_F(RegisteredLevelCycle, UsesTheRegisteredSettings)
{
    Configuration settings;
    settings.Levels.assign(12, "Level");
    settings.NonRepeatLevelOffset = 3;
    // Registered by address, so settings has to outlive the calls below. The twelve names are
    // equal because only their number matters here.
    Service<Configuration>::Set(&settings);
    EXPECT_EQ(LevelCycle::GetSceneIndex(30), 9);
    EXPECT_EQ(LevelCycle::GetCycleIndex(30), 3);
    EXPECT_EQ(LevelCycle::GetSceneIndex(11), 11);
    EXPECT_EQ(LevelCycle::GetCycleIndex(11), 0);
}

TEST_F(RegisteredLevelCycle, WithoutSettingsIsAnError)
{
    EXPECT_THROW(LevelCycle::GetSceneIndex(3), std::logic_error);
    EXPECT_THROW(LevelCycle::GetCycleIndex(3), std::logic_error);
}

} // namespace
} // namespace Tandrel
