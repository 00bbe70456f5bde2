#include "systems/DestroySystem.h"

#include "views/CubeView.h"

#include "ecs/World.h"
#include "engine/Runtime.h"

namespace Tandrel {

void DestroySystem::Run()
{
    for (int i : _filter->Pass()) {
        Ecs::Entity self = _filter->GetEntity(i);
        if (CubeView* view = _filter->Get1(i).View.Get())
            Engine::Runtime::Current().Destroy(view->Object());
        auto entry = _gameData->Cubes.find(_filter->Get3(i).value);
        if (entry != _gameData->Cubes.end() && entry->second == self)
            _gameData->Cubes.erase(entry);
        self.Destroy();
    }
}

} // namespace Tandrel
