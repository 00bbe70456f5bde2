#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Tandrel::Testing {

// A private copy of the shipped assets whose level list is a few small boards of the tests'
// own, so tests of the rules do not move when the designers change the shipped levels:
//   Level 0 "T1": the player's 2 slides right into a 2 (target 4)
//   Level 1 "T2": 2, 2, then a 4 in one row (target 8)
//   Level 2 "T3": a corner with a hole (target 8, solution D U R)
//   Level 3 "T4": merges in the right order (target 16, solution R U L D R)
// with NonRepeatLevelOffset 1, so level 6 plays T4 on an odd (mirrored) cycle.
struct TestLevel {
    std::string Name;
    int Target = 0;
    std::vector<std::string> Rows; // map lines, the far edge first
};

const std::vector<TestLevel>& StandardTestLevels();

// A wide board of many small cubes and one each of 16, 32 and 64 (target 128, won in 46 at
// best, 12 793 positions) whose search from the start takes some twenty of the lost check's
// slices: the par is still being searched for when the first slide is made.
const TestLevel& WideTestLevel();

// Writes the copy (once per process) and returns its folder.
const std::filesystem::path& TestAssets();

// The scene JSON of a board, as the level tool writes it.
std::string SceneJson(const TestLevel& level);

} // namespace Tandrel::Testing
