#pragma once

#include "ecs/Entity.h"
#include "engine/SceneObject.h"

#include <cstdint>

namespace Tandrel {

// The visual of a numbered cube.
class CubeView : public Engine::Component {
public:
    int32_t Number = 0;
    Ecs::Entity Entity;
};

// The player's cube.
class StartCube final : public CubeView {
};

} // namespace Tandrel
