#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "services/ReviewManager.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/FrameServices.h"

#include <memory>

namespace Tandrel {

// Owns the level's game state: applies every state-change event and carries out what
// entering the state means.
class ChangeStateSystem final : public Ecs::IInitSystem, public Ecs::IRunSystem {
public:
    using EventFilter = Ecs::Filter<Ecs::Inc<ChangeStateEvent>>;

    void Init() override;
    void Run() override;

private:
    void EnterPlaying();
    void EnterWin();

    ECS_MAYBE(UI::UI, _ui);
    ECS_NEED(EventFilter, _filter);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(SceneData, _sceneData);
    ECS_NEED(Ecs::World, _world);
    ECS_NEED(const Engine::IFrameClock, _clock);
    std::unique_ptr<ReviewManager> _reviewManager;
};

} // namespace Tandrel
