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
    int Width = 5;
    int Depth = 5;
    int32_t Start = 2;     // the player's number
    int32_t Target = 32;
    int Cubes = 6;         // cubes besides the player's
    int Players = 1;       // player's cubes, all of the start number
    int Walls = 0;         // of the cubes, ones whose number nothing can reach: they only block
    double Holes = 0.2;    // share of positions left without a cell
    int MinSwipes = 6;
    int MaxSwipes = 30;
    double MinDeadShare = 0.0; // dead ends over reachable states
    double MaxDeadShare = 1.0;
    int MinTraps = 0;          // first swipes straight into a dead end
    int MaxWins = 1 << 30;     // distinct shortest wins allowed
    int FinaleMerges = 0;      // merges the winning swipe must make at least
    uint64_t MaxStates = 400'000;
};

struct Candidate {
    LevelMap Map;
    Solution Result;
    int FinaleMerges = 0; // merges made by the winning swipe
    double Score = 0.0;
};

// How many merges the last swipe of `moves` makes.
int LastSwipeMerges(const Rules& rules, const std::string& moves);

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
