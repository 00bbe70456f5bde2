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

    void Declare(Ecs::Injector& in) override { in.Fields(_cubes, _gameData); }
    void Run() override;

private:
    Requests* _cubes = nullptr;
    GameData* _gameData = nullptr;
};

} // namespace Tandrel
