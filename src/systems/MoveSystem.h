#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "model/SceneData.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/FrameServices.h"
#include "engine/Tween.h"

namespace Tandrel {

// Slides every cube that has a Velocity, cell after cell, merging into equal cubes and
// stopping before the first closed cell.
class MoveSystem final : public Ecs::IRunSystem {
public:
    using Moving = Ecs::Filter<Ecs::Inc<Cube, Position, Velocity>>;

    // The view never moves further than this in one frame, so it cannot pass a cell unseen.
    static constexpr float MaxStep = 0.5f;
    static constexpr float LabelRestHeight = 1.01f;
    // Merges in a row within one slide climb a whole tone each, up to an octave, so a chain
    // is heard as a chain.
    static constexpr int32_t SemitonesPerMerge = 2;
    static constexpr int32_t MostSemitones = 12;
    // The merge sound's pitch for the merge that follows `earlier` merges of the same slide.
    static float MergePitch(int32_t earlier);

    void Run() override;

private:
    void Advance(int index, float dt);
    void ReachCell(int index, Engine::Vector3& p);
    void Approach(int index, Engine::Vector2Int next, float d);
    void Stop(int index);

    ECS_NEED(Moving, _filter);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Configuration, _configuration);
    ECS_MAYBE(UI::UI, _ui);
    ECS_NEED(SceneData, _sceneData);
    ECS_NEED(const Engine::IFrameClock, _clock);
    ECS_NEED(Engine::Tweens, _tweens);
};

} // namespace Tandrel
