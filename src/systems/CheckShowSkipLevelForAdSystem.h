#pragma once

#include "model/Configuration.h"
#include "model/GameData.h"
#include "ui/UI.h"

#include "ecs/Systems.h"

namespace Tandrel {

// Offers to skip the level after a stretch of play without a merge.
class CheckShowSkipLevelForAdSystem final : public Ecs::IInitSystem, public Ecs::IRunSystem {
public:
    void Declare(Ecs::Injector& in) override { in.Fields(_gameData, _configuration, _ui); }
    void Init() override;
    void Run() override;

private:
    GameData* _gameData = nullptr;
    Configuration* _configuration = nullptr;
    UI::UI* _ui = nullptr;
};

} // namespace Tandrel
