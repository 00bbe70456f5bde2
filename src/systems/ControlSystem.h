#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"

#include "ecs/Systems.h"
#include "engine/FrameServices.h"

namespace Tandrel {

// Turns drags longer than the level's threshold, and the direction keys, into pending swipes,
// while playing.
class ControlSystem final : public Ecs::IRunSystem {
public:
    void Run() override;

private:
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Ecs::World, _world);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(const Engine::IBoardInput, _input);
};

} // namespace Tandrel
