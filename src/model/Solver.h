#pragma once

#include "model/Rules.h"

#include <cstdint>
#include <string>

namespace Tandrel::Levels {

// Whether the level is won in `state`: a number only grows, one doubling at a time, and the
// game checks it after every doubling, so a player's cube has shown the target exactly when
// it has doubled at least as often as it takes its start number to reach it.
bool IsWon(const Rules& rules, const State& state);

struct SolveOptions {
    // A board whose positions run past this is reported as too large instead of solved.
    uint64_t MaxStates = 20'000'000;
};

// What the breadth-first search over every reachable position found.
struct Solution {
    bool Solved = false;    // a winning sequence exists
    bool Truncated = false; // MaxStates was reached: neither a proof nor a full count
    int Optimal = -1;       // swipes of the shortest win, -1 when there is none
    std::string Moves;      // one shortest win, in R/L/U/D
    uint64_t States = 0;    // distinct positions reachable from the start, won ones included
    uint64_t WinStates = 0; // of those, positions in which the level is won
    uint64_t DeadEnds = 0;  // positions not won from which no win can be reached any more
    uint64_t Expanded = 0;  // positions not won, whose four swipes were tried
    uint64_t MovingSwipes = 0; // swipes that moved a cube, over all expanded positions
    // Distinct shortest wins (saturates at 2^62): one means a single line to find.
    uint64_t ShortestWins = 0;
    // Swipes at the very start that lead straight into a dead end.
    int StartTraps = 0;
    // Some reachable position lets two player's cubes touch so that the game's internal
    // order decides the outcome (see SwipeResult::OrderDependent).
    bool OrderDependent = false;
    double Seconds = 0.0;

    // Mean number of swipes that move a cube, per expanded position.
    double Branching() const { return Expanded ? static_cast<double>(MovingSwipes) / static_cast<double>(Expanded) : 0.0; }
};

Solution Solve(const Rules& rules, const SolveOptions& options = {});

} // namespace Tandrel::Levels
