#include "shell/Pipeline.h"

#include "systems/InitializeSystem.h"

namespace Tandrel {

void AddSystems(Ecs::Systems& systems)
{
    systems.Add<InitializeSystem>();
}

} // namespace Tandrel
