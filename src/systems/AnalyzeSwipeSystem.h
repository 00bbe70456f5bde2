#pragma once

#include "model/Components.h"
#include "model/Configuration.h"
#include "model/GameData.h"
#include "ui/UI.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Tries each pending swipe on the player's cubes at rest; the first one that can move a cube
// starts it, and then every pending swipe goes. A swipe that finds every player's cube at
// rest and none able to move nudges their bodies on its first try, so the player sees it
// was heard; it changes nothing else, and makes no sound.
class AnalyzeSwipeSystem final : public Ecs::IRunSystem {
public:
    using SwipeFilter = Ecs::Filter<Ecs::Inc<Swipe>>;
    using RestingPlayers = Ecs::Filter<Ecs::Inc<Cube, Position, Player>, Ecs::Exc<Velocity>>;
    using SlidingPlayers = Ecs::Filter<Ecs::Inc<Player, Velocity>>;

    void Declare(Ecs::Injector& in) override { in.Fields(_swipe, _filter, _sliding, _gameData, _configuration, _ui); }
    void Run() override;

private:
    void NudgePlayers(const Engine::Vector2Int& step);
    void StopNudges();

    SwipeFilter* _swipe = nullptr;
    RestingPlayers* _filter = nullptr;
    SlidingPlayers* _sliding = nullptr;
    GameData* _gameData = nullptr;
    Configuration* _configuration = nullptr;
    UI::UI* _ui = nullptr;
};

} // namespace Tandrel
