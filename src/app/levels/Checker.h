#pragma once

#include "app/levels/SceneLoader.h"

#include "engine/Math.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tandrel::Levels {

// What a shipped level must keep to: it must read on a phone held upright.
struct CheckLimits {
    int MaxWidth = 6; // cells across
    int MaxDepth = 7; // rows
};

// The limits on a board's size, however the level is given: `check` holds a built scene to
// them and `build` a map, before it builds anything. The board must fit `limits` (the extent of
// its cells) and the solver's compact state (MaxCells, MaxStaticCubes and MaxPlayers of the
// rules). One message per limit passed, without the file's name.
std::vector<std::string> BoardLimitFaults(const std::vector<Engine::Vector2Int>& cells, std::size_t standingCubes,
                                          std::size_t players, const CheckLimits& limits = {});

// Every fault of one built level scene, one line each, starting with the scene's file.
std::vector<std::string> CheckScene(const BuiltScene& scene, const CheckLimits& limits = {});

// The settings and every scene they list, loaded through the engine as the game loads them.
std::vector<std::string> CheckLevels(SceneLoader& loader, const CheckLimits& limits = {});

} // namespace Tandrel::Levels
