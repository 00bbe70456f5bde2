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

    void Declare(Ecs::Injector& in) override { in.Fields(_gameData, _filter); }
    void Run() override;

private:
    GameData* _gameData = nullptr;
    Sliding* _filter = nullptr;
    // Made once and reused, so painting allocates nothing per frame.
    std::array<Engine::RaycastHit, 10> _results{};
};

} // namespace Tandrel
