/*
 * Runs a breadth-first search that can pause between slices. Begin queues the asked position, and
 * each Step expands queued positions in order until the verdict settles. The node list is both
 * queue and state count, and the seen set keeps a position from being queued twice. FindPar drives
 * the same steps to the end.
 */
#include "model/WinSearch.h"

#include "model/Solver.h"

#include <utility>

namespace Tandrel::Levels {

void WinSearch::Begin(Rules rules, const State& from, uint64_t maxStates)
{
    _rules = std::move(rules);
    _nodes.clear();
    _seen.Begin();
    _next = 0;
    _maxStates = maxStates;
    _distance = -1;
    _first = -1;
    if (IsWon(_rules, from)) {
        _verdict = Verdict::Winnable;
        _distance = 0;
        return;
    }
    _seen.FindOrAdd(from, 0);
    _nodes.push_back({from, 0, -1});
    _verdict = Verdict::Searching;
}

void WinSearch::Cancel()
{
    _nodes.clear();
    _next = 0;
    _verdict = Verdict::Idle;
    _distance = -1;
    _first = -1;
}

WinSearch::Verdict WinSearch::Step(int budget)
{
    if (_verdict != Verdict::Searching)
        return _verdict;
    const bool single = _rules.PlayerCount() == 1;
    for (int done = 0; done < budget; ++done) {
        // An empty queue proves the loss: an order-dependent swipe or the cap would have ended the
        // search earlier.
        if (_next == _nodes.size()) {
            _verdict = Verdict::Lost;
            return _verdict;
        }
        // Copied: adding nodes below may move the list.
        const Node from = _nodes[_next++];
        for (int m = 0; m < MoveCount; ++m) {
            const Move move = static_cast<Move>(m);
            const SwipeResult r = single ? SwipeOne(_rules, from.Key, move) : Swipe(_rules, from.Key, move);
            if (!r.Moved)
                continue;
            // Tested before the win, so a win that hangs on the order is not reported.
            if (r.OrderDependent) {
                _verdict = Verdict::Unknown;
                return _verdict;
            }
            // The start holds -1, so its children take their own swipe and deeper nodes inherit
            // it: a win by swipes 2, 0, 1 keeps 2.
            const int8_t first = from.First < 0 ? static_cast<int8_t>(m) : from.First;
            // Breadth first: the first win met is a shortest one.
            if (r.Won) {
                _verdict = Verdict::Winnable;
                _distance = from.Depth + 1;
                _first = first;
                return _verdict;
            }
            if (_seen.FindOrAdd(r.Next, static_cast<uint32_t>(_nodes.size())) != StateSet::None)
                continue;
            // Repeats don't count here. With a cap of 3, the start and two more fit; the next new
            // position gives Unknown.
            if (_nodes.size() >= _maxStates) {
                _verdict = Verdict::Unknown;
                return _verdict;
            }
            _nodes.push_back({r.Next, static_cast<uint16_t>(from.Depth + 1), first});
        }
    }
    return _verdict;
}

bool WinSearch::FirstMove(Move& move) const
{
    if (_verdict != Verdict::Winnable || _first < 0)
        return false;
    move = static_cast<Move>(_first);
    return true;
}

std::optional<int> FindPar(const Rules& rules, uint64_t maxStates)
{
    WinSearch search;
    search.Begin(rules, rules.Start, maxStates);
    WinSearch::Verdict verdict = search.Result();
    // Slices of 65,536 positions: the default cap needs at most two.
    while (verdict == WinSearch::Verdict::Searching)
        verdict = search.Step(1 << 16);
    if (verdict != WinSearch::Verdict::Winnable)
        return std::nullopt;
    return search.Distance();
}

} // namespace Tandrel::Levels
