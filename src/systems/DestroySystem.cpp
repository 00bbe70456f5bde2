/*
 * Clears away cubes marked Destroy; the entity goes last, because its view and its Position are
 * both reached through it.
 */
#include "systems/DestroySystem.h"

#include "model/Occupancy.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"

namespace Tandrel {

void DestroySystem::Run()
{
    for (int i : _filter->Pass()) {
        Ecs::Entity self = _filter->GetEntity(i);
        if (CubeView* view = CubeViewOf(_filter->GetEntity(i)))
            _scene->Destroy(view->Object());
        Occupancy::Unregister(*_gameData, _filter->Get<Position>(i).value, self);
        self.Destroy();
    }
}

} // namespace Tandrel
