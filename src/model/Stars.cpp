#include "model/Stars.h"

#include <algorithm>

namespace Tandrel {

int32_t StarRule::TwoStarSlack(int32_t par) { return std::max(2, par / 4 + (par % 4 != 0 ? 1 : 0)); }

int32_t StarRule::ForWin(int32_t moves, int32_t par, bool hinted)
{
    if (par < 0)
        return 0;
    // In 64 bits: a par near the top of the range must not wrap round past a long win.
    int32_t stars = 1;
    if (moves <= par)
        stars = MaxStars;
    else if (static_cast<int64_t>(moves) <= static_cast<int64_t>(par) + TwoStarSlack(par))
        stars = 2;
    return hinted ? std::min(stars, 2) : stars;
}

} // namespace Tandrel
