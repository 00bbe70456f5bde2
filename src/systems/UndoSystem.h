#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/FrameServices.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

#include <vector>

namespace Tandrel {

class CubeView;

// Takes the last move of the path back, exactly: the board before it is put back — each
// player's cube in its cell with its number, each cube a merge took away standing again, the
// paint of every cell, the swipe count — and shown in a short slide back. Nothing is rewound
// that is not the board's: the skip offer's clock, the analytics sent, the hints granted, the
// restart counters. An undo does not start the level again: the player's cubes keep their
// entities, and a cube that comes back is a new view making a new entity, as at level start.
class UndoSystem final : public Ecs::IRunSystem {
public:
    // The undo's slide, in seconds.
    static constexpr float Seconds = 0.15f;

    using Cubes = Ecs::Filter<Ecs::Inc<Cube, Position>>;
    using Sliding = Ecs::Filter<Ecs::Inc<Cube, Velocity>>;
    using Pending = Ecs::Filter<Ecs::Inc<Cube, ChangePosition>>;
    using Doomed = Ecs::Filter<Ecs::Inc<Cube, Destroy>>;
    using Swipes = Ecs::Filter<Ecs::Inc<Swipe>>;

    // The board as it stands now, kept as the path's next step: called as a move starts, before
    // any cube of it has left its cell.
    static void Record(GameData& gameData, Engine::Vector2Int step);

    void Run() override;

private:
    bool AtRest() const;
    void Undo();
    void Restore(const PathStep& step);
    void Bring(const PathStep::Cube& cube);
    void ShowStart(bool atStart);
    void Finish();

    ECS_NEED(Ecs::World, _world);
    ECS_NEED(Cubes, _cubes);
    ECS_NEED(Sliding, _sliding);
    ECS_NEED(Pending, _pending);
    ECS_NEED(Doomed, _doomed);
    ECS_NEED(Swipes, _swipes);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(SceneData, _sceneData);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(const Engine::IFrameClock, _clock);
    ECS_NEED(Engine::ISceneObjects, _scene);
    ECS_NEED(Engine::Tweens, _tweens);
    ECS_MAYBE(UI::UI, _ui);

    // Seconds of the slide back still to show, and the cubes it brought back that have not
    // made their entities yet.
    float _left = 0.0f;
    std::vector<Engine::Ref<CubeView>> _arriving;
    std::vector<long long> _arrivingOrder;
};

} // namespace Tandrel
