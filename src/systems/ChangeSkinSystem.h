#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Switches the running level to the skin the player picked.
class ChangeSkinSystem final : public Ecs::IRunSystem {
public:
    using Events = Ecs::Filter<Ecs::Inc<SkinChangedEvent>>;
    using Cubes = Ecs::Filter<Ecs::Inc<Cube>>;

    void Run() override;

private:
    ECS_NEED(Events, _filter);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(Cubes, _cubes);
    ECS_NEED(SceneData, _sceneData);
};

} // namespace Tandrel
