/*
 * Passes a changed Cube number on to its view, then drops the Sync mark so that one change, such
 * as a merge, is drawn once.
 */
#include "systems/CubeSyncSystem.h"

#include "model/Colors.h"
#include "views/ViewLinks.h"

#include "ecs/World.h"

namespace Tandrel {

void CubeSyncSystem::Run()
{
    for (int i : _filter->Pass()) {
        const Cube& cube = _filter->Get<Cube>(i);
        if (CubeView* view = CubeViewOf(_filter->GetEntity(i))) {
            view->Number = cube.Number;
            view->SetNumber(*_gameData->CurrentSkin->Colors, cube.Number);
        }
        _filter->GetEntity(i).Erase<Sync>();
    }
}

} // namespace Tandrel
