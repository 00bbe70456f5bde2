#include "views/CellView.h"


#include "engine/Material.h"
#include "engine/Reflection.h"

namespace Tandrel {

void CellView::Awake()
{
    // A cell written without its renderer takes the first one it carries, as the level
    // editor would have filled it in.
    if (!Renderer)
        Renderer = Engine::Ref<Engine::MeshRenderer>(Object().GetComponentInChildren<Engine::MeshRenderer>(true));
}

void CellView::SetColor(const Engine::Color& cellColor)
{
    if (Engine::MeshRenderer* renderer = Renderer.Get())
        if (renderer->SharedMaterial)
            renderer->SharedMaterial->SetColor("_BaseColor", cellColor);
}

// --- Fields a data file may set ---

void CellView::Describe(Engine::TypeBuilder<CellView>& type) { type.Field("Renderer", &CellView::Renderer); }

} // namespace Tandrel
