#pragma once

#include "model/Components.h"
#include "model/GameData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Redraws the number and colours of every cube marked Sync.
class CubeSyncSystem final : public Ecs::IRunSystem {
public:
    using Marked = Ecs::Filter<Ecs::Inc<Cube, Sync>>;

    void Run() override;

private:
    ECS_NEED(Marked, _filter);
    ECS_NEED(GameData, _gameData);
};

} // namespace Tandrel
