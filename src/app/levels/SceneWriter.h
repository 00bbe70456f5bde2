#pragma once

#include "app/levels/MapReader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Tandrel::Levels {

// The id of the cell object at a grid position: stable across rebuilds, so a hand-ordered
// cell list keeps naming the same cells.
std::string CellId(Engine::Vector2Int cell);

// The scene file of a map: the camera, the level's SceneData, the Game, the background and
// one top-level Cell per open cell, one Cube or StartCube per cube, at whole-number
// positions, and the tutorial hand (SceneData.TutorialGO) when the map has one with its
// swipes known: a bare 'tutorial' line has none until the build fills in the shortest win.
// SceneData.Par is the level's par (MapPar), left out where it has none.
// `cellOrder` gives GridData.Cells as ids; empty: map order.
nlohmann::ordered_json WriteScene(const LevelMap& map, const std::vector<std::string>& cellOrder = {});

// The level's par: the fewest moves that win from the map's start, as the game's first check
// of the level finds them (FindPar); 0 where that search has no exact answer or the rules
// cannot play the board.
int32_t MapPar(const LevelMap& map);

// The bytes of a scene file: one-space indent, keys in the order written, a final newline.
std::string Dump(const nlohmann::ordered_json& scene);

} // namespace Tandrel::Levels
