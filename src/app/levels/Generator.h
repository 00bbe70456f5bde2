#pragma once

#include "app/levels/MapReader.h"
#include "model/Solver.h"

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

namespace Tandrel::Levels {

// What the generator draws boards from and which of them it keeps.
struct GeneratorSettings {
    // Width, Depth and Cubes are drawn anew for each board from these up to the Max… beside
    // them when one is given (0: exactly these).
    int Width = 5;
    int Depth = 5;
    int32_t Start = 2;     // the player's number
    int32_t Target = 32;
    int Cubes = 6;         // cubes besides the player's
    int MaxWidth = 0;
    int MaxDepth = 0;
    int MaxCubes = 0;
    int Players = 1;       // player's cubes, all of the start number
    int Walls = 0;         // of the cubes, ones whose number nothing can reach: they only block
    double Holes = 0.2;    // share of positions left without a cell
    int MinSwipes = 6;
    int MaxSwipes = 30;
    double MinDeadShare = 0.0; // dead ends over reachable states
    double MaxDeadShare = 1.0;
    int MinTraps = 0;          // first swipes straight into a dead end
    int MaxTraps = MoveCount;
    int MinWins = 1;           // distinct shortest wins allowed
    int MaxWins = 1 << 30;
    int FinaleMerges = 0;      // merges the winning swipe must make at least
    int Chain = 0;             // merges some one swipe of the shortest win must make at least
    uint64_t MaxStates = 400'000;
};

struct Candidate {
    LevelMap Map;
    Solution Result;
    int FinaleMerges = 0; // merges made by the winning swipe
    int Chain = 0;        // most merges made by one swipe of the shortest win
    double Score = 0.0;
};

// How many merges the last swipe of `moves` makes.
int LastSwipeMerges(const Rules& rules, const std::string& moves);

// The most merges any one swipe of `moves` makes: the longest chain in a single slide.
int LongestChain(const Rules& rules, const std::string& moves);

// The first swipes that lead straight into a dead end, in R/L/U/D order: what a note can warn of.
std::string TrapSwipes(const Rules& rules, const SolveOptions& options = {});

// The settings with Width, Depth and Cubes drawn from their ranges.
GeneratorSettings DrawShape(const GeneratorSettings& settings, std::mt19937_64& random);

// One random board: holes, the player's cubes, the chain of numbers that doubles the start
// number up to the target, further cubes drawn from the same numbers (some of them false
// friends: they merge, but leave the chain unable to finish) and walls of numbers past the
// target.
LevelMap RandomMap(const GeneratorSettings& settings, std::mt19937_64& random);

// A board's text map, as a designer would write it.
std::string MapText(const LevelMap& map, const std::string& comment);

// Draws `tries` boards and keeps those whose figures fit, best first.
std::vector<Candidate> Generate(const GeneratorSettings& settings, int tries, uint64_t seed);

// `tandrel-levels generate ...`
int RunGenerator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Tandrel::Levels
