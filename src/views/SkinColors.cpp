#include "views/SkinColors.h"

#include "views/ViewLinks.h"

#include "engine/Material.h"

#include <cstddef>

namespace Tandrel {

void ApplySkinColors(const Colors& colors, int32_t cycle, const Configuration& configuration,
                     const SceneData& sceneData)
{
    // The cycle wraps round each list; a palette holds at least one of each (checked at load).
    const auto pick = [cycle](const std::vector<Engine::Color>& list) {
        return list[static_cast<std::size_t>(cycle) % list.size()];
    };
    const Engine::Color background = pick(colors.BackgroundColors);
    for (Engine::Material* material : configuration.RepaintMaterials)
        if (material)
            material->SetColor("_BaseColor", background);
    const Engine::Color cellColor = pick(colors.CellColors);
    for (const auto& cell : sceneData.GridData.Cells)
        if (CellView* view = CellViewOf(cell))
            view->SetColor(cellColor);
}

} // namespace Tandrel
