#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "services/ReviewManager.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

#include <memory>

namespace Tandrel {

// Owns the level's game state: applies every state-change event and carries out what
// entering the state means.
class ChangeStateSystem final : public Ecs::IInitSystem, public Ecs::IRunSystem {
public:
    using EventFilter = Ecs::Filter<Ecs::Inc<ChangeStateEvent>>;

    void Declare(Ecs::Injector& in) override { in.Fields(_ui, _filter, _configuration, _gameData, _sceneData, _world); }
    void Init() override;
    void Run() override;

private:
    void EnterPlaying();
    void EnterWin();

    UI::UI* _ui = nullptr;
    EventFilter* _filter = nullptr;
    Configuration* _configuration = nullptr;
    GameData* _gameData = nullptr;
    SceneData* _sceneData = nullptr;
    Ecs::World* _world = nullptr;
    std::unique_ptr<ReviewManager> _reviewManager;
};

} // namespace Tandrel
