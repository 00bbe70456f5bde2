#pragma once

#include "model/Components.h"
#include "model/GameData.h"
#include "model/SceneData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Raises a Win when a player's cube shows exactly the target number while playing.
class CheckWinSystem final : public Ecs::IRunSystem {
public:
    using Players = Ecs::Filter<Ecs::Inc<Cube, Player>>;

    void Declare(Ecs::Injector& in) override { in.Fields(_filter, _gameData, _sceneData, _world); }
    void Run() override;

private:
    Players* _filter = nullptr;
    GameData* _gameData = nullptr;
    SceneData* _sceneData = nullptr;
    Ecs::World* _world = nullptr;
};

} // namespace Tandrel
