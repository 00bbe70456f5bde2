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

    void Declare(Ecs::Injector& in) override { in.Fields(_filter, _gameData, _configuration, _cubes, _sceneData); }
    void Run() override;

private:
    Events* _filter = nullptr;
    GameData* _gameData = nullptr;
    Configuration* _configuration = nullptr;
    Cubes* _cubes = nullptr;
    SceneData* _sceneData = nullptr;
};

} // namespace Tandrel
