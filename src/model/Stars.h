#pragma once

#include <cstdint>

namespace Tandrel {

// What a win is worth against the level's par (the fewest moves that win from its start):
// three stars at par, two within a little of it, one for any other win. The slack grows with
// the par, so a long level forgives a few more detours than a short one.
struct StarRule {
    // Moves past the par that still earn two stars: max(2, ⌈par / 4⌉).
    static int32_t TwoStarSlack(int32_t par);
    // Stars of a win in `moves` on a level of `par`; at most two after a granted hint, for the
    // hint played part of the level. 0 for a par below 0 (the level has none).
    static int32_t ForWin(int32_t moves, int32_t par, bool hinted);

    static constexpr int32_t MaxStars = 3;
};

} // namespace Tandrel
