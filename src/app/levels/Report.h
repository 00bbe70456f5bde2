#pragma once

#include "app/levels/MapReader.h"
#include "model/Rules.h"
#include "model/Solver.h"

#include <string>
#include <vector>

namespace Tandrel::Levels {

// One configured level with its solver's figures.
struct LevelFigures {
    int Index = 0; // the level number in the first pass, counted from 0
    std::string Scene;
    std::string Note; // the map's first comment line, when it has a map
    std::string Lesson; // the line its scene shows under the moves (SceneData.Lesson); empty: none
    std::string Hand; // the swipes its tutorial hand shows on the first pass; empty: none
    LevelRole Role = LevelRole::Puzzle; // the map's 'role' line
    Board Layout;
    Solution Result;
};

// Cells across and rows of a board's open cells.
Engine::Vector2Int Extent(const Board& board);

// docs/levels.md: one row per configured level, then how the endless cycle replays them.
// `curve` names the picture of the curve, beside the table, that the table shows; empty: none.
std::string RenderReport(const std::vector<LevelFigures>& levels, int nonRepeatLevelOffset,
                         const std::string& curve = {});

// The difficulty curve as an SVG picture: each level's fewest swipes as a bar, coloured by its
// role, and its dead-end share as a line over them.
std::string RenderCurve(const std::vector<LevelFigures>& levels);

} // namespace Tandrel::Levels
