#pragma once

#include "ecs/Systems.h"

namespace Tandrel {

// Adds the level's systems to `systems` in their fixed order. This is the one place that
// knows the order.
void AddSystems(Ecs::Systems& systems);

} // namespace Tandrel
