#pragma once

#include "app/levels/SceneLoader.h"

#include "engine/Math.h"

#include <cstddef>
#include <filesystem>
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

class LessonBox;

// The lessons of every configured level: each level's map read again (a map that does not read,
// a second 'say' line among its faults, is named here too), and each scene's SceneData.Lesson
// held to the limits of a lesson's text and to the game screen's box for it.
std::vector<std::string> CheckLessons(SceneLoader& loader, const std::filesystem::path& mapsFolder, const LessonBox& box);

// The settings and every scene they list, loaded through the engine as the game loads them.
std::vector<std::string> CheckLevels(SceneLoader& loader, const CheckLimits& limits = {});

} // namespace Tandrel::Levels
