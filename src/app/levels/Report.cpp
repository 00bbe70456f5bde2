#include "app/levels/Report.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tandrel::Levels {

Engine::Vector2Int Extent(const Board& board)
{
    if (board.Cells.empty())
        return {0, 0};
    Engine::Vector2Int low = board.Cells.front();
    Engine::Vector2Int high = low;
    for (Engine::Vector2Int c : board.Cells) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return {high.x - low.x + 1, high.y - low.y + 1};
}

std::string RenderReport(const std::vector<LevelFigures>& levels, int nonRepeatLevelOffset)
{
    std::string out;
    out += "# Levels\n\n";
    out += "Written by `tandrel-levels report` from the shipped settings and scenes; do not edit by hand.\n\n";
    out += "Figures come from a breadth-first search over every position reachable from the start:\n\n";
    out += "* **Board**: cells across and rows; **Cubes**: cubes on it, the player's included.\n";
    out += "* **Swipes**: the fewest swipes that win (swipes that move nothing are not counted).\n";
    out += "* **States**: distinct positions reachable (player's cell and number, cubes left), won ones included.\n";
    out += "* **Dead ends**: reachable positions from which no win can be reached any more; the share is of all states.\n";
    out += "* **Traps**: first swipes that lead straight into a dead end.\n";
    out += "* **Branching**: mean number of swipes that move a cube, per position not yet won.\n";
    out += "* **Wins**: how many different shortest winning sequences there are.\n";
    out += "* **Hand**: the swipes the tutorial hand shows, one after the other (the map's `tutorial` line).\n\n";
    out += "| # | Scene | Target | Board | Cubes | Swipes | States | Dead ends | Traps | Branching | Wins | Solution | "
           "Hand | Note |\n";
    out += "|--:|-------|-------:|:-----:|------:|-------:|-------:|----------:|------:|----------:|-----:|----------|-"
           "-----|------|\n";
    for (const LevelFigures& level : levels) {
        const Solution& s = level.Result;
        const Engine::Vector2Int extent = Extent(level.Layout);
        const std::size_t cubes = level.Layout.Cubes.size();
        const double share = s.States ? 100.0 * static_cast<double>(s.DeadEnds) / static_cast<double>(s.States) : 0.0;
        const std::string hand = level.Hand.empty() ? std::string() : "`" + level.Hand + "`";
        out +=
            fmt::format("| {} | {} | {} | {}×{} | {} | {} | {} | {} ({:.0f}%) | {} | {:.2f} | {} | `{}` | {} | {} |\n",
                        level.Index, level.Scene, level.Layout.Target, extent.x, extent.y, cubes,
                        s.Solved ? std::to_string(s.Optimal) : std::string("none"), s.States, s.DeadEnds, share,
                        s.StartTraps, s.Branching(), s.ShortestWins, s.Moves, hand, level.Note);
    }
    const int count = static_cast<int>(levels.size());
    const int offset = nonRepeatLevelOffset;
    if (count > offset && offset >= 0) {
        out += fmt::format("\nAfter level {} the game replays levels {} to {} (`NonRepeatLevelOffset` {}), mirrored on every "
                           "other pass; the first {} are never replayed.",
                           count - 1, offset, count - 1, offset, offset);
        // Inside each block of `count` level numbers the replayed scenes start over once they
        // run out, so the first few of them come round twice in a row at every block's end.
        const int twice = std::min(offset, count - offset);
        if (twice > 0)
            out += fmt::format(" At the end of every {} level numbers the first {} of them ({} to {}) are played twice in a "
                               "row.",
                               count, twice, levels[static_cast<std::size_t>(offset)].Scene,
                               levels[static_cast<std::size_t>(offset + twice - 1)].Scene);
        out += "\n";
    }
    return out;
}

} // namespace Tandrel::Levels
