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

std::string RenderReport(const std::vector<LevelFigures>& levels, int nonRepeatLevelOffset, const std::string& curve)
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
    out += "* **Hand**: the swipes the tutorial hand shows, one after the other (the map's `tutorial` line).\n";
    out += "* **Lesson**: the line the game screen shows under the moves while the level is played (the map's `say` "
           "line).\n";
    out += "* **Role**: the level's part in the curve (the map's `role` line): a lesson teaches one idea, a puzzle "
           "asks for what was taught, a breather eases off after a peak.\n\n";
    if (!curve.empty())
        out += "![Fewest swipes and dead-end share of every level](" + curve + ")\n\n";
    out += "| # | Scene | Role | Target | Board | Cubes | Swipes | States | Dead ends | Traps | Branching | Wins | "
           "Solution | Hand | Lesson | Note |\n";
    out += "|--:|-------|------|-------:|:-----:|------:|-------:|-------:|----------:|------:|----------:|-----:|-----"
           "-----|------|--------|------|\n";
    for (const LevelFigures& level : levels) {
        const Solution& s = level.Result;
        const Engine::Vector2Int extent = Extent(level.Layout);
        const std::size_t cubes = level.Layout.Cubes.size();
        const double share = s.States ? 100.0 * static_cast<double>(s.DeadEnds) / static_cast<double>(s.States) : 0.0;
        const std::string hand = level.Hand.empty() ? std::string() : "`" + level.Hand + "`";
        // A bar in the line would end its cell.
        std::string lesson;
        for (char c : level.Lesson)
            lesson += c == '|' ? std::string("\\|") : std::string(1, c);
        out +=
            fmt::format("| {} | {} | {} | {} | {}×{} | {} | {} | {} | {} ({:.0f}%) | {} | {:.2f} | {} | `{}` | {} | {} | {} |\n",
                        level.Index, level.Scene, RoleName(level.Role), level.Layout.Target, extent.x, extent.y, cubes,
                        s.Solved ? std::to_string(s.Optimal) : std::string("none"), s.States, s.DeadEnds, share,
                        s.StartTraps, s.Branching(), s.ShortestWins, s.Moves, hand, lesson, level.Note);
    }
    const int count = static_cast<int>(levels.size());
    const int offset = nonRepeatLevelOffset;
    if (count > offset && offset >= 0) {
        const bool lessons = offset > 0 && std::all_of(levels.begin(), levels.begin() + offset, [](const LevelFigures& l) {
            return l.Role == LevelRole::Lesson;
        });
        out += fmt::format("\nAfter level {} the game replays levels {} to {} (`NonRepeatLevelOffset` {}), mirrored on every "
                           "other pass; the first {}{} are never replayed.",
                           count - 1, offset, count - 1, offset, offset, lessons ? ", the lessons," : "");
        // Inside each block of `count` level numbers the replayed scenes start over once they
        // run out, so the first few of them come round twice in a row at every block's end.
        const int pass = count - offset;
        const int twice = std::min(offset, pass);
        if (twice > 0) {
            std::string names;
            for (int i = offset; i < offset + twice; ++i)
                names += (i == offset ? "" : i + 1 == offset + twice ? " and " : ", ") + levels[static_cast<std::size_t>(i)].Scene;
            out += fmt::format(" At the end of every {} level numbers the first {} replayed levels ({} to {}: {}) are played "
                               "twice in a row: level numbers {} to {} play levels {} to {}, then {} to {} play levels {} to {} "
                               "again, and level {} starts the next block with level {}.",
                               count, twice, offset, offset + twice - 1, names, count, count + pass - 1, offset, count - 1,
                               count + pass, count + pass + twice - 1, offset, offset + twice - 1, 2 * count, offset);
        }
        out += "\n";
    }
    return out;
}

std::string RenderCurve(const std::vector<LevelFigures>& levels)
{
    // Plot area and scales: one slot per level, swipes on the left axis, the share on the right.
    constexpr double left = 56.0;
    constexpr double top = 48.0;
    constexpr double plotHeight = 300.0;
    constexpr double slot = 12.0;
    const double plotWidth = slot * static_cast<double>(std::max<std::size_t>(levels.size(), 1));
    const double width = left + plotWidth + 56.0;
    const double height = top + plotHeight + 64.0;
    int most = 5;
    for (const LevelFigures& level : levels)
        most = std::max(most, level.Result.Optimal);
    const int swipeScale = (most + 4) / 5 * 5;
    auto swipeY = [&](double swipes) { return top + plotHeight - plotHeight * swipes / swipeScale; };
    auto shareY = [&](double share) { return top + plotHeight - plotHeight * share; };
    auto colour = [](LevelRole role) {
        switch (role) {
        case LevelRole::Lesson:
            return "#3b82c4";
        case LevelRole::Breather:
            return "#5aae61";
        case LevelRole::Puzzle:
            break;
        }
        return "#9a9a9a";
    };

    std::string svg;
    svg += fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.0f}\" height=\"{:.0f}\" viewBox=\"0 0 {:.0f} {:.0f}\" "
                       "font-family=\"sans-serif\" font-size=\"11\">\n",
                       width, height, width, height);
    svg += fmt::format("<rect width=\"{:.0f}\" height=\"{:.0f}\" fill=\"#ffffff\"/>\n", width, height);
    svg += fmt::format("<text x=\"{:.0f}\" y=\"20\" font-size=\"14\" font-weight=\"bold\">The difficulty curve: fewest swipes "
                       "(bars) and dead-end share (line) of each level</text>\n",
                       left);
    // Legend.
    const struct {
        LevelRole Role;
        const char* Label;
    } legend[] = {{LevelRole::Lesson, "lesson"}, {LevelRole::Puzzle, "puzzle"}, {LevelRole::Breather, "breather"}};
    double at = left;
    for (const auto& entry : legend) {
        svg += fmt::format("<rect x=\"{:.0f}\" y=\"29\" width=\"10\" height=\"10\" fill=\"{}\"/><text x=\"{:.0f}\" y=\"38\">{}</text>\n",
                           at, colour(entry.Role), at + 14, entry.Label);
        at += 80;
    }
    svg += fmt::format("<line x1=\"{:.0f}\" y1=\"34\" x2=\"{:.0f}\" y2=\"34\" stroke=\"#c0392b\" stroke-width=\"2\"/>"
                       "<text x=\"{:.0f}\" y=\"38\">dead-end share</text>\n",
                       at, at + 16, at + 20);

    // Grid and axes: swipes on the left, share on the right.
    for (int s = 0; s <= swipeScale; s += 5) {
        const double y = swipeY(s);
        svg += fmt::format("<line x1=\"{:.0f}\" y1=\"{:.1f}\" x2=\"{:.0f}\" y2=\"{:.1f}\" stroke=\"#e4e4e4\"/>"
                           "<text x=\"{:.0f}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>\n",
                           left, y, left + plotWidth, y, left - 6, y + 4, s);
    }
    for (int p = 0; p <= 100; p += 25)
        svg += fmt::format("<text x=\"{:.0f}\" y=\"{:.1f}\" fill=\"#c0392b\">{}%</text>\n", left + plotWidth + 6,
                           shareY(p / 100.0) + 4, p);
    svg += fmt::format("<text transform=\"translate(16 {:.0f}) rotate(-90)\" text-anchor=\"middle\">fewest swipes</text>\n",
                       top + plotHeight / 2);
    svg += fmt::format("<text transform=\"translate({:.0f} {:.0f}) rotate(90)\" text-anchor=\"middle\" fill=\"#c0392b\">"
                       "dead-end share</text>\n",
                       width - 14, top + plotHeight / 2);

    // Bars, one per level, with its number under every tenth.
    std::string line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelFigures& level = levels[i];
        const Solution& s = level.Result;
        const double x = left + slot * static_cast<double>(i);
        const double y = swipeY(std::max(s.Optimal, 0));
        svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\"><title>{} {} ({}): {} "
                           "swipes</title></rect>\n",
                           x + 1, y, slot - 2, top + plotHeight - y, colour(level.Role), level.Index, level.Scene,
                           RoleName(level.Role), s.Optimal);
        if (level.Index % 10 == 0)
            svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.0f}\" text-anchor=\"middle\">{}</text>\n", x + slot / 2,
                               top + plotHeight + 16, level.Index);
        const double share = s.States ? static_cast<double>(s.DeadEnds) / static_cast<double>(s.States) : 0.0;
        line += fmt::format("{}{:.1f},{:.1f}", line.empty() ? "" : " ", x + slot / 2, shareY(share));
    }
    svg += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2\"/>\n", line);
    svg += fmt::format("<line x1=\"{:.0f}\" y1=\"{:.0f}\" x2=\"{:.0f}\" y2=\"{:.0f}\" stroke=\"#333333\"/>\n", left,
                       top + plotHeight, left + plotWidth, top + plotHeight);
    svg += fmt::format("<text x=\"{:.0f}\" y=\"{:.0f}\" text-anchor=\"middle\">level</text>\n", left + plotWidth / 2,
                       top + plotHeight + 34);
    svg += "</svg>\n";
    return svg;
}

} // namespace Tandrel::Levels
