#include "systems/ChangePositionSystem.h"

#include "model/Occupancy.h"

#include "ecs/World.h"

namespace Tandrel {

void ChangePositionSystem::Run()
{
    for (int i : _cubes->Pass()) {
        Ecs::Entity self = _cubes->GetEntity(i);
        Position& position = _cubes->Get<Position>(i);
        const Engine::Vector2Int target = _cubes->Get<ChangePosition>(i).value;
        // In a merge frame the slider takes the cell over from the cube it merged into;
        // that cube's removal then leaves the slider's entry alone.
        Occupancy::Unregister(*_gameData, position.value, self);
        position.value = target;
        _gameData->Cubes[target] = self;
        self.Erase<ChangePosition>();
    }
}

} // namespace Tandrel
