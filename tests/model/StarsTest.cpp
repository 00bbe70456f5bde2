#include "model/Stars.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Tandrel {
namespace {

// Three stars at par; two up to par + max(2, ⌈par / 4⌉); one past that; at most two after a
// hint; none without a par.
TEST(StarRule, AWinIsWorthItsStarsAgainstThePar)
{
    struct Case {
        int32_t Moves;
        int32_t Par;
        bool Hinted;
        int32_t Stars;
    };
    const Case cases[] = {
        {5, 5, false, 3},
        {6, 5, false, 2},
        {7, 5, false, 2},  // ⌈5 / 4⌉ is 2: the slack never drops below 2 anyway
        {8, 5, false, 1},
        {1, 1, false, 3},
        {3, 1, false, 2},  // a short level still forgives two detours
        {4, 1, false, 1},
        {0, 0, false, 3},  // won as it starts
        {2, 0, false, 2},
        {12, 10, false, 2},
        {13, 10, false, 2}, // ⌈10 / 4⌉ = 3
        {14, 10, false, 1},
        {15, 12, false, 2}, // 12 / 4 = 3 exactly
        {16, 12, false, 1},
        {17, 13, false, 2}, // ⌈13 / 4⌉ = 4
        {18, 13, false, 1},
        {26, 26, false, 3},
        {33, 26, false, 2},
        {34, 26, false, 1},
        {5, 5, true, 2},    // a granted hint caps a perfect win
        {6, 5, true, 2},
        {8, 5, true, 1},
        {5, -1, false, 0},  // no par, no stars
        {0, -1, true, 0},
        {2147483647, 2147483646, false, 2}, // no overflow near the top
        {2147483647, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Moves << " moves, par " << c.Par << (c.Hinted ? ", hinted" : ""));
        EXPECT_EQ(StarRule::ForWin(c.Moves, c.Par, c.Hinted), c.Stars);
    }
}

} // namespace
} // namespace Tandrel
