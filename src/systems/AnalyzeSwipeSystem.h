#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"
#include "engine/FrameServices.h"

namespace Tandrel {

// Tries each pending swipe on the player's cubes at rest; the first one that can move a cube
// starts it, and then every pending swipe goes. A swipe that finds every player's cube at
// rest and none able to move bumps their bodies on its first try, with a knock and the lightest
// pulse, so the player sees and feels it was heard and that nothing could move; it starts
// nothing and counts nothing.
class AnalyzeSwipeSystem final : public Ecs::IRunSystem {
public:
    using SwipeFilter = Ecs::Filter<Ecs::Inc<Swipe>>;
    using RestingPlayers = Ecs::Filter<Ecs::Inc<Cube, Position, Player>, Ecs::Exc<Velocity>>;
    using SlidingPlayers = Ecs::Filter<Ecs::Inc<Player, Velocity>>;

    void Run() override;

private:
    void NudgePlayers(const Engine::Vector2Int& step);
    void StopNudges();

    ECS_NEED(SwipeFilter, _swipe);
    ECS_NEED(RestingPlayers, _filter);
    ECS_NEED(SlidingPlayers, _sliding);
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(const Engine::IFrameClock, _clock);
    ECS_MAYBE(UI::UI, _ui);
};

} // namespace Tandrel
