/*
 * Stores the picked skin first, then derives the running level's skin from the stored value and
 * recolours the scene from that.
 */
#include "systems/ChangeSkinSystem.h"

#include "levels/LevelCycle.h"
#include "model/Colors.h"
#include "model/Entities.h"
#include "model/Numbers.h"
#include "progress/Progress.h"
#include "views/SkinColors.h"

namespace Tandrel {

void ChangeSkinSystem::Run()
{
    if (_filter->IsEmpty())
        return;
    // Only the first event of the frame counts; the rest go with it.
    Progress::SetCurrentSkin(_filter->Get<SkinChangedEvent>(0).NewSkin);
    _gameData->CurrentSkin = _configuration->Skins[static_cast<std::size_t>(
        Numbers::SkinIndex(Progress::CurrentSkin(), _configuration->Skins.size()))];
    // GetOrEmplace, since a cube may already carry a Sync.
    for (int i : _cubes->Pass())
        _cubes->GetEntity(i).GetOrEmplace<Sync>();
    ApplySkinColors(*_gameData->CurrentSkin->Colors, LevelCycle::GetCycleIndex(_gameData->Level), *_configuration,
                    *_sceneData);
    // Left in place, the events would make the next run apply the skin again.
    Entities::DestroyAll(*_filter);
}

} // namespace Tandrel
