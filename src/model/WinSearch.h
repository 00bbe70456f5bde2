#pragma once

#include "model/Rules.h"
#include "model/StateSet.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tandrel::Levels {

// Whether the level can still be won from one position, and the first swipe of a shortest
// win from there: a breadth-first search that runs in slices of a bounded number of
// positions, so that a frame never waits for more than one slice.
class WinSearch {
public:
    enum class Verdict : uint8_t {
        Idle,      // nothing asked
        Searching, // the search goes on with the next slice
        Winnable,  // a win is left; FirstMove and Distance tell the shortest one
        Lost,      // every position reachable from here has been tried: no win is left
        // No answer that can be trusted: the search reached its cap, or some reachable position
        // lets the order of several player's cubes decide a swipe.
        Unknown,
    };

    // Distinct positions past which the game's check of a position gives no answer. The level
    // tool holds a scene's par to a search of the same size, so what the level select counts
    // and what a level's start finds agree.
    static constexpr uint64_t GameCap = 100'000;

    // Starts over from `from` on `rules`; past `maxStates` distinct positions the answer is
    // Unknown.
    void Begin(Rules rules, const State& from, uint64_t maxStates);
    // Forgets the question (Idle) and keeps the memory for the next one.
    void Cancel();
    // Tries at most `budget` more positions' four swipes; the verdict after it.
    Verdict Step(int budget);

    Verdict Result() const { return _verdict; }
    // The first swipe of a shortest win from the asked position (Winnable only; with a win
    // already shown there is no swipe to make and it is false).
    bool FirstMove(Move& move) const;
    // Swipes of a shortest win (Winnable only).
    int Distance() const { return _distance; }
    // Distinct positions reached so far.
    uint64_t States() const { return _nodes.size(); }

private:
    struct Node {
        State Key;
        uint16_t Depth;
        int8_t First; // the swipe from the asked position that began the way here
    };

    Rules _rules;
    std::vector<Node> _nodes;
    StateSet _seen;
    std::size_t _next = 0;
    uint64_t _maxStates = 0;
    Verdict _verdict = Verdict::Idle;
    int _distance = -1;
    int _first = -1;
};

// The level's par: the fewest moves that win from the start of `rules`, searched as the
// game's first check of the level searches it, all at once; none where that search has no
// exact answer (past `maxStates`, or the order of several player's cubes decides a swipe).
std::optional<int> FindPar(const Rules& rules, uint64_t maxStates = WinSearch::GameCap);

} // namespace Tandrel::Levels
