#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"
#include "ui/UI.h"

#include "ecs/Systems.h"
#include "engine/FrameServices.h"
#include "engine/Platform.h"

#include <optional>

namespace Tandrel {

// Offers to skip the level after a stretch of play without a merge: on the first frame more
// than NoMergeTimeBeforeSkipLevelPopup seconds after the last merge (or the level's start).
class CheckShowSkipLevelForAdSystem final : public Ecs::IInitSystem, public Ecs::IRunSystem {
public:
    void Init() override;
    void Run() override;

private:
    ECS_NEED(GameData, _gameData);
    ECS_NEED(Configuration, _configuration);
    ECS_NEED(const Engine::IFrameClock, _clock);
    ECS_MAYBE(UI::UI, _ui);
    // GameData::LastMergeTime is a float, and a float of the game clock is often a little
    // before the frame it was read in, which would bring the offer a frame early. So the
    // clock of the frame that wrote it is kept here, with the value it wrote.
    std::optional<float> _seenMergeTime;
    std::optional<Engine::ClockStamp> _mergedAt;
};

} // namespace Tandrel
