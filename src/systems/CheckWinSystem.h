#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/Tween.h"

namespace Tandrel {

class CubeView;

// Raises a Win when a player's cube shows exactly the target number while playing, and
// marks the moment on the board: the winning cube pops and bursts open in the skin's colours.
class CheckWinSystem final : public Ecs::IRunSystem {
public:
    using Players = Ecs::Filter<Ecs::Inc<Cube, Player>>;

    // The pop: a punch of the body's and the number's scale. The body's share across is
    // larger than upwards so its top stays under the number it carries.
    static inline const Engine::Vector3 BodyPop{0.3f, 0.1f, 0.3f}; // of the body's scale
    static constexpr float LabelPop = 0.3f; // of the number's scale
    static constexpr float PopSeconds = 0.4f;
    static constexpr int PopVibrato = 3;
    static constexpr float PopElasticity = 0.4f;

    void Run() override;

private:
    void Celebrate(CubeView& view);

    ECS_NEED(Players, _filter);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(SceneData, _sceneData);
    ECS_NEED(Ecs::World, _world);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(Engine::Tweens, _tweens);
};

} // namespace Tandrel
