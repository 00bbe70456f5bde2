#pragma once

#include "app/levels/SceneLoader.h"

#include <string>
#include <vector>

namespace Tandrel::Levels {

// What a shipped level must keep to: it must read on a phone held upright.
struct CheckLimits {
    int MaxWidth = 6; // cells across
    int MaxDepth = 7; // rows
};

// Every fault of one built level scene, one line each, starting with the scene's file.
std::vector<std::string> CheckScene(const BuiltScene& scene, const CheckLimits& limits = {});

// The settings and every scene they list, loaded through the engine as the game loads them.
std::vector<std::string> CheckLevels(SceneLoader& loader, const CheckLimits& limits = {});

} // namespace Tandrel::Levels
