#pragma once

#include "model/Components.h"
#include "model/GameData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/FrameServices.h"

namespace Tandrel {

// Removes the cubes that were merged into: their views, their map entries, their entities.
class DestroySystem final : public Ecs::IRunSystem {
public:
    using Doomed = Ecs::Filter<Ecs::Inc<Cube, Destroy, Position>>;

    void Run() override;

private:
    ECS_NEED(Doomed, _filter);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Engine::ISceneObjects, _scene);
};

} // namespace Tandrel
