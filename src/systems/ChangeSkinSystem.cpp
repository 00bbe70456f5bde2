#include "systems/ChangeSkinSystem.h"

#include "levels/LevelCycle.h"
#include "model/Colors.h"
#include "model/Helper.h"
#include "progress/Progress.h"
#include "views/ViewLinks.h"

#include "engine/Material.h"

namespace Tandrel {

void ChangeSkinSystem::Run()
{
    if (_filter->IsEmpty())
        return;
    // Only the first event of the frame counts; the rest go with it.
    Progress::SetCurrentSkin(_filter->Get<SkinChangedEvent>(0).NewSkin);
    _gameData->CurrentSkin = _configuration->Skins[static_cast<std::size_t>(
        Helper::SkinIndex(Progress::CurrentSkin(), _configuration->Skins.size()))];
    for (int i : _cubes->Pass())
        _cubes->GetEntity(i).Get<Sync>();
    const int32_t cycle = Helper::GetCycleIndex(_gameData->Level);
    Colors& colors = *_gameData->CurrentSkin->Colors;
    const auto& backgrounds = colors.BackgroundColors;
    for (Engine::Material* material : _configuration->RepaintMaterials)
        if (material)
            material->SetColor("_BaseColor", backgrounds[static_cast<std::size_t>(cycle) % backgrounds.size()]);
    const Engine::Color cellColor = colors.CellColors[static_cast<std::size_t>(cycle) % colors.CellColors.size()];
    for (auto& cell : _sceneData->GridData.Cells)
        if (CellView* view = CellViewOf(cell))
            view->SetColor(cellColor);
    Helper::DestroyAll(*_filter);
}

} // namespace Tandrel
