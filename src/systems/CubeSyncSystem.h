#pragma once

#include "model/Components.h"
#include "model/GameData.h"

#include "ecs/Filter.h"
#include "ecs/Systems.h"

namespace Tandrel {

// Redraws the number and colours of every cube marked Sync.
class CubeSyncSystem final : public Ecs::IRunSystem {
public:
    using Marked = Ecs::Filter<Ecs::Inc<Cube, Sync>>;

    void Declare(Ecs::Injector& in) override { in.Fields(_filter, _gameData); }
    void Run() override;

private:
    Marked* _filter = nullptr;
    GameData* _gameData = nullptr;
};

} // namespace Tandrel
