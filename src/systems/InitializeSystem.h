#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "ui/UI.h"

#include "ecs/Systems.h"
#include "engine/Camera.h"
#include "engine/FrameServices.h"
#include "engine/Math.h"

#include <cstdint>

namespace Tandrel {

// Turns a freshly loaded level scene into a playable level, once per attempt.
class InitializeSystem final : public Ecs::IInitSystem {
public:
    void Init() override;

    // Turns `camera` to look at the grid centre from the angle `multiplier` gives and returns
    // where it must stand so the view spans exactly size.x + offset units at the centre.
    static Engine::Vector3 CalculateCameraPosition(Engine::Camera& camera, Engine::Vector2Int size, float multiplier,
                                                   float offset);

private:
    // The level start's steps, in the order Init takes them.
    void ReadProgress();
    // Mirrors the scene's active roots about the grid on the passes the level is played mirrored.
    void MirrorOnAMirroredPass(int32_t cycle);
    void PlaceCamera();
    void ShowLevelLabels();
    // An entity for every cell view, registered in GameData::Cells by where the view stands.
    void RegisterCells();
    void StartPlaying();
    // The development meter, on a development build, for a level whose scene asks for it.
    void ShowMeterWhenAsked();

    ECS_NEED(SceneData, _sceneData);
    ECS_NEED(Ecs::World, _world);
    ECS_NEED(GameData, _gameData);
    ECS_MAYBE(UI::UI, _ui);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(Engine::ISceneObjects, _scene);
    ECS_NEED(const Engine::Platform, _platform);
};

} // namespace Tandrel
