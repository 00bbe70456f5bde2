#include "model/Solver.h"

#include "model/StateSet.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace Tandrel::Levels {

bool IsWon(const Rules& rules, const State& state)
{
    for (int i = 0; i < rules.PlayerCount(); ++i) {
        const int goal = rules.PlayerGoal[static_cast<std::size_t>(i)];
        if (goal >= 0 && PlayerMerges(state.Players, i) >= goal)
            return true;
    }
    return false;
}

namespace {
constexpr uint32_t None = StateSet::None;
// Two capped counts add up to at most 2^63, which still fits in 64 bits, so a sum can be taken
// first and cut afterwards.
constexpr uint64_t Saturated = uint64_t{1} << 62;

// One reached position: the search's queue and, read backwards, its solution.
struct Node {
    State Key;
    uint32_t Parent;
    uint16_t Depth;
    uint8_t Via;
    uint8_t Won;
};

// The search's memory, kept from one search to the next: the tool and the tests solve many
// small boards in a row, where allocating would cost more than searching.
struct Scratch {
    std::vector<Node> Nodes;
    std::vector<uint64_t> Paths; // shortest ways to reach each node
    std::vector<std::array<uint32_t, MoveCount>> Next;
    std::vector<uint32_t> Start;
    std::vector<uint32_t> From;
    std::vector<uint32_t> Fill;
    std::vector<uint8_t> Winnable;
    std::vector<uint32_t> Queue;
    StateSet Seen;
};
} // namespace

namespace {
// Breadth first from the start: every position reached (until options.MaxStates), how many
// shortest paths reach each and where each swipe leads. Returns the first won position found
// (a shortest win), or None.
uint32_t Explore(const Rules& rules, const SolveOptions& options, Scratch& scratch, Solution& out)
{
    const bool single = rules.PlayerCount() == 1;
    std::vector<Node>& nodes = scratch.Nodes;
    std::vector<uint64_t>& paths = scratch.Paths;
    std::vector<std::array<uint32_t, MoveCount>>& next = scratch.Next;
    StateSet& visited = scratch.Seen;
    nodes.clear();
    paths.clear();
    next.clear();
    visited.Begin();
    auto add = [&](const State& s, uint32_t from, uint8_t move, uint16_t depth) {
        nodes.push_back({s, from, depth, move, static_cast<uint8_t>(IsWon(rules, s) ? 1 : 0)});
        paths.push_back(0);
        next.push_back({None, None, None, None});
    };
    visited.FindOrAdd(rules.Start, 0);
    add(rules.Start, None, 0, 0);
    paths[0] = 1;

    uint32_t firstWin = nodes[0].Won ? 0 : None;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].Won)
            continue;
        ++out.Expanded;
        const State from = nodes[i].Key;
        const uint16_t depth = nodes[i].Depth;
        for (int m = 0; m < MoveCount; ++m) {
            const SwipeResult r = single ? SwipeOne(rules, from, static_cast<Move>(m)) : Swipe(rules, from, static_cast<Move>(m));
            if (!r.Moved)
                continue;
            ++out.MovingSwipes;
            out.OrderDependent = out.OrderDependent || r.OrderDependent;
            uint32_t j = visited.FindOrAdd(r.Next, static_cast<uint32_t>(nodes.size()));
            if (j == None) {
                j = static_cast<uint32_t>(nodes.size());
                add(r.Next, static_cast<uint32_t>(i), static_cast<uint8_t>(m), static_cast<uint16_t>(depth + 1));
                if (nodes[j].Won && firstWin == None)
                    firstWin = j;
            }
            next[i][static_cast<std::size_t>(m)] = j;
            if (nodes[j].Depth == depth + 1)
                paths[j] = std::min(Saturated, paths[j] + paths[i]);
        }
        if (nodes.size() >= options.MaxStates && i + 1 < nodes.size()) {
            out.Truncated = true;
            break;
        }
    }
    out.States = nodes.size();
    return firstWin;

}

// The swipes of the shortest win, read back from the won position to the start.
void TraceShortestWin(const Scratch& scratch, uint32_t firstWin, Solution& out)
{
    const std::vector<Node>& nodes = scratch.Nodes;
    out.Solved = true;
    out.Optimal = nodes[firstWin].Depth;
    for (uint32_t at = firstWin; at != 0; at = nodes[at].Parent)
        out.Moves.push_back(MoveLetters[nodes[at].Via]);
    std::reverse(out.Moves.begin(), out.Moves.end());
}

// Which positions can still be won: walk the swipes backwards from every won position. Counts
// the won positions, the shortest wins, the dead ends and the start's traps.
void MarkWinnable(Scratch& scratch, Solution& out)
{
    const std::vector<Node>& nodes = scratch.Nodes;
    const std::vector<uint64_t>& paths = scratch.Paths;
    const std::vector<std::array<uint32_t, MoveCount>>& next = scratch.Next;
    const std::size_t count = nodes.size();
    std::vector<uint32_t>& start = scratch.Start;
    start.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        for (uint32_t j : next[i])
            if (j != None)
                ++start[j + 1];
    for (std::size_t i = 0; i < count; ++i)
        start[i + 1] += start[i];
    std::vector<uint32_t>& from = scratch.From;
    from.resize(start.back());
    {
        std::vector<uint32_t>& fill = scratch.Fill;
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < count; ++i)
            for (uint32_t j : next[i])
                if (j != None)
                    from[fill[j]++] = static_cast<uint32_t>(i);
    }
    std::vector<uint8_t>& winnable = scratch.Winnable;
    winnable.assign(count, 0);
    std::vector<uint32_t>& queue = scratch.Queue;
    queue.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (nodes[i].Won) {
            winnable[i] = 1;
            queue.push_back(static_cast<uint32_t>(i));
            ++out.WinStates;
            if (nodes[i].Depth == out.Optimal)
                out.ShortestWins = std::min(Saturated, out.ShortestWins + paths[i]);
        }
    for (std::size_t q = 0; q < queue.size(); ++q)
        for (uint32_t k = start[queue[q]]; k < start[queue[q] + 1]; ++k)
            if (!winnable[from[k]]) {
                winnable[from[k]] = 1;
                queue.push_back(from[k]);
            }
    for (std::size_t i = 0; i < count; ++i)
        if (!winnable[i])
            ++out.DeadEnds;
    for (uint32_t j : next[0])
        if (j != None && !winnable[j])
            ++out.StartTraps;

}
} // namespace

Solution Solve(const Rules& rules, const SolveOptions& options)
{
    const auto started = std::chrono::steady_clock::now();
    Solution out;
    // Per thread, and only working space: every search clears what it uses before reading it.
    thread_local Scratch scratch;
    const uint32_t firstWin = Explore(rules, options, scratch, out);
    if (firstWin != None)
        TraceShortestWin(scratch, firstWin, out);
    MarkWinnable(scratch, out);
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

} // namespace Tandrel::Levels
