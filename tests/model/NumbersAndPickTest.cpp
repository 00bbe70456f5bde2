/*
 * Pins down three small rules of the model: a random pick from a collection, the fitting of a
 * stored skin index to the skin list, and the step to the next level. The tests share no state
 * beyond the engine's random generator, which is seeded before it is drawn from.
 */
#include "model/Numbers.h"
#include "model/Pick.h"

#include "engine/Log.h"
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

TEST(PickRandom, EmptyCollectionIsAnError)
{
    EXPECT_THROW(Pick::Random(std::vector<int32_t>{}), std::invalid_argument);
}

TEST(PickRandom, ReachesEveryElementAndNoOther)
{
    // The fixed seed repeats the same draws on each run; 300 of them make missing one of three
    // names practically impossible.
    Engine::Random::Seed(7);
    const std::vector<std::string> names{"a", "b", "c"};
    std::set<std::string> seen;
    for (int draw = 0; draw < 300; ++draw)
        seen.insert(Pick::Random(names));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Pick::Random(std::vector<int32_t>{9}), 9);
}

TEST(SkinIndex, StoredIndexWrapsIntoTheSkinList)
{
    struct Case {
        int32_t Stored;
        std::size_t Skins;
        int32_t Index;
        bool Warns;
    };
    // The index wraps as a remainder that is not negative: -1 of 3 gives 2, and 7 of 3 gives 1.
    // Whatever had to be wrapped also warns.
    const Case cases[] = {
        {0, 3, 0, false},
        {2, 3, 2, false},
        {7, 3, 1, true},
        {3, 3, 0, true},
        {-1, 3, 2, true},
        {-3, 3, 0, true},
        {std::numeric_limits<int32_t>::min(), 3, 1, true},
        {Largest, 3, 1, true},
        {5, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.Stored) + " of " + std::to_string(c.Skins));
        Engine::LogCapture log;
        EXPECT_EQ(Numbers::SkinIndex(c.Stored, c.Skins), c.Index);
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "\"CurrentSkin\""), c.Warns);
    }
}

TEST(SkinIndex, NoSkinsIsAnError)
{
    EXPECT_THROW(Numbers::SkinIndex(0, 0), std::invalid_argument);
}

TEST(NextLevel, CountsOnAndStopsAtTheLargestLevel)
{
    EXPECT_EQ(Numbers::NextLevel(0), 1);
    EXPECT_EQ(Numbers::NextLevel(41), 42);
    // The last step that still counts; one more would overflow int32_t, so the largest level stays
    // where it is.
    EXPECT_EQ(Numbers::NextLevel(Largest - 1), Largest);
    EXPECT_EQ(Numbers::NextLevel(Largest), Largest);
}

} // namespace
} // namespace Tandrel
