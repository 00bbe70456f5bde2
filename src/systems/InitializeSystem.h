#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "ui/UI.h"

#include "ecs/Systems.h"
#include "engine/Camera.h"
#include "engine/Math.h"

namespace Tandrel {

// Turns a freshly loaded level scene into a playable level, once per attempt.
class InitializeSystem final : public Ecs::IInitSystem {
public:
    void Declare(Ecs::Injector& in) override { in.Fields(_sceneData, _world, _gameData, _ui, _configuration); }
    void Init() override;

    // Turns `camera` to look at the grid centre from the angle `multiplier` gives and returns
    // where it must stand so the view spans exactly size.x + offset units at the centre.
    static Engine::Vector3 CalculateCameraPosition(Engine::Camera& camera, Engine::Vector2Int size, float multiplier,
                                                   float offset);

private:
    SceneData* _sceneData = nullptr;
    Ecs::World* _world = nullptr;
    GameData* _gameData = nullptr;
    UI::UI* _ui = nullptr;
    Configuration* _configuration = nullptr;
};

} // namespace Tandrel
