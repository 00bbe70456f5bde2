#pragma once

#include "model/Components.h"
#include "model/GameData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/Physics.h"

#include <array>

namespace Tandrel {

// Paints the cells under the sliding player's cube with the cube's colour.
class PaintCubeSystem final : public Ecs::IRunSystem {
public:
    using Sliding = Ecs::Filter<Ecs::Inc<Cube, Position, Player, Velocity>>;

    void Run() override;

private:
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Sliding, _filter);
    // Made once and reused, so painting allocates nothing per frame.
    std::array<Engine::RaycastHit, 10> _results{};
};

} // namespace Tandrel
