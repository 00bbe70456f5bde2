#pragma once

#include "app/levels/SceneLoader.h"

#include "engine/Reflection.h"

#include <string>
#include <vector>

namespace Tandrel::Levels {

// The editor's collection of a level's cells, done when the level is built: the ids of the
// objects that carry the scene's active cell views, in scene order. Throws
// std::invalid_argument when a cell view sits under a top-level object without an id, which
// no list could name.
std::vector<std::string> FindCells(const BuiltScene& scene, const Engine::Json& document);

// The list to store: `current` stays as it is (a designer may have ordered it by hand) as long
// as it has as many entries as there are cell views and every entry still names one of them;
// otherwise the list becomes `found`, in scene order.
std::vector<std::string> Grab(const std::vector<std::string>& found, const std::vector<std::string>& current);

// The ids that a scene document's GridData.Cells lists; empty when there is none.
std::vector<std::string> ListedCells(const Engine::Json& document);

} // namespace Tandrel::Levels
