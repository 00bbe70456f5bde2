#pragma once

#include "ecs/Entity.h"
#include "engine/SceneObject.h"

namespace Tandrel {

// The visual of one open grid cell.
class CellView final : public Engine::Component {
public:
    Ecs::Entity Entity; // set when the level registers the cell
};

} // namespace Tandrel
