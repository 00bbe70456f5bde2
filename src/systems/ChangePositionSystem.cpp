#include "systems/ChangePositionSystem.h"

#include "ecs/World.h"

namespace Tandrel {

void ChangePositionSystem::Run()
{
    for (int i : _cubes->Pass()) {
        Ecs::Entity self = _cubes->GetEntity(i);
        Position& position = _cubes->Get2(i);
        const Engine::Vector2Int target = _cubes->Get1(i).value;
        // Only the entity an entry names may remove it: in a merge frame the slider has
        // already taken the cell over from the cube it merged into.
        auto old = _gameData->Cubes.find(position.value);
        if (old != _gameData->Cubes.end() && old->second == self)
            _gameData->Cubes.erase(old);
        position.value = target;
        _gameData->Cubes[target] = self;
        self.Del<ChangePosition>();
    }
}

} // namespace Tandrel
