#pragma once

#include "engine/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tandrel {

class Configuration;

// Holds a built level scene to what a level needs before it replaces the current scene: one
// Game with its scene data, cells and cubes within the board and the counts the solver and the
// level tool work within. Throws Engine::AssetError naming `fileName`, the object and the
// field; the scene is then not loaded and the player stays where they were.
void CheckLevelScene(const std::string& fileName, const std::vector<std::unique_ptr<Engine::SceneObject>>& roots);

// Installs the check on the current runtime for the scenes `configuration` lists as levels.
void InstallLevelSceneCheck(const Configuration& configuration);

} // namespace Tandrel
