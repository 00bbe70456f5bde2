#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"

#include "ecs/Systems.h"

namespace Tandrel {

// Turns drags longer than the level's threshold, and the direction keys, into pending swipes,
// while playing.
class ControlSystem final : public Ecs::IRunSystem {
public:
    void Declare(Ecs::Injector& in) override { in.Fields(_gameData, _world, _configuration); }
    void Run() override;

private:
    GameData* _gameData = nullptr;
    Ecs::World* _world = nullptr;
    Configuration* _configuration = nullptr;
};

} // namespace Tandrel
