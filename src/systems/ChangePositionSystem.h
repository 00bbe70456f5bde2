#pragma once

#include "model/Components.h"
#include "model/GameData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Applies pending grid moves and keeps GameData::Cubes in step with them.
class ChangePositionSystem final : public Ecs::IRunSystem {
public:
    using Requests = Ecs::Filter<Ecs::Inc<ChangePosition, Position, Cube>>;

    void Run() override;

private:
    ECS_NEED(Requests, _cubes);
    ECS_NEED(GameData, _gameData);
};

} // namespace Tandrel
