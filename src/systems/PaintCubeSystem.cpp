/*
 * Each frame, casts a ray down through every sliding player's cube that has a view and gives the
 * cube's property block to the renderer of each cell it hits.
 */
#include "systems/PaintCubeSystem.h"

#include "views/ViewLinks.h"

namespace Tandrel {

void PaintCubeSystem::Run()
{
    for (int i : _filter->Pass()) {
        CubeView* view = CubeViewOf(_filter->GetEntity(i));
        if (!view)
            continue;
        const Engine::Vector3 origin = view->GetTransform().Position() + Engine::Vector3{0.0f, 1.0f, 0.0f};
        // Ten hits at most are kept per cube. A collider with no CellView on its object or a
        // parent is passed over, yet it still takes one of the ten places.
        const int count = Engine::Physics::RaycastNonAlloc(origin, Engine::Vector3{0.0f, -1.0f, 0.0f}, _results.data(),
                                                           static_cast<int>(_results.size()));
        for (int h = 0; h < count; ++h) {
            Engine::BoxCollider* collider = _results[static_cast<std::size_t>(h)].Collider;
            if (!collider)
                continue;
            CellView* cell = Engine::GetComponentInParent<CellView>(collider->Object());
            if (!cell)
                continue;
            if (Engine::MeshRenderer* renderer = cell->Renderer.Get())
                renderer->SetPropertyBlock(view->PropertyBlock);
        }
    }
}

} // namespace Tandrel
