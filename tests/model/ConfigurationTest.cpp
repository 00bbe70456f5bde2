/*
 * Checks how GetFree picks a random index that is not in the received list. It returns whether one
 * was found and writes the index, or -1, through its last argument.
 */
#include "model/Configuration.h"

#include "engine/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Tandrel {
namespace {

const std::vector<std::string> FiveSkins{"classic", "dusk", "mint", "sand", "ink"};

TEST(GetFree, DrawsEveryFreeIndexAndNothingElse)
{
    Engine::Random::Seed(20240601);
    std::set<int32_t> drawn;
    for (int draw = 0; draw < 200; ++draw) {
        // Reset on each draw to a value that is no index, so a result left from the previous draw
        // cannot pass.
        int32_t i = -7;
        ASSERT_TRUE(Configuration::GetFree(FiveSkins, {0, 2, 4}, i));
        ASSERT_TRUE(i == 1 || i == 3) << "drew " << i;
        drawn.insert(i);
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 3}));
}

TEST(GetFree, IndicesOutsideTheCollectionChangeNothing)
{
    struct Case {
        std::vector<int32_t> Received;
        bool Found;
        int32_t Index;
    };
    // Each successful row leaves exactly one index free, so the expected value does not depend on
    // the random draw. The last row has five entries but 7 is out of range, so comparing list
    // lengths would wrongly report nothing free.
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, false, -1},
        {{4, 3, 2, 1, 0, 0}, false, -1},
        {{0, 1, 2, 3, 4, 5, -1, 99}, false, -1},
        {{0, 1, 2, 3, 5, -1}, true, 4},
        {{7, 1, 2, 3, 4}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Received));
        int32_t i = 42;
        EXPECT_EQ(Configuration::GetFree(FiveSkins, c.Received, i), c.Found);
        EXPECT_EQ(i, c.Index);
    }
}

TEST(GetFree, EmptyCollectionHasNothingFree)
{
    int32_t i = 42;
    EXPECT_FALSE(Configuration::GetFree(std::vector<std::string>{}, {}, i));
    EXPECT_EQ(i, -1);
}

} // namespace
} // namespace Tandrel
