#pragma once

#include "views/CellView.h"
#include "views/CubeView.h"

#include "ecs/Entity.h"
#include "ecs/World.h"
#include "engine/Ref.h"

namespace Tandrel {

// The view that draws an entity of the level. The links live here, beside the views, so the
// model's components stay plain data that the rules, the solver and the tools share.

// The cube's view (Cube.View in the game's design).
struct CubeLink {
    Engine::Ref<CubeView> View;
};

// The cell's view (Cell.view in the game's design).
struct CellLink {
    Engine::Ref<CellView> view;
};

// The view that draws `entity`; null for an entity that has none (a dead one, one made by a
// test) or once its view is gone.
inline CubeView* CubeViewOf(const Ecs::Entity& entity)
{
    return entity.IsAlive() && entity.Has<CubeLink>() ? entity.Get<CubeLink>().View.Get() : nullptr;
}

inline CellView* CellViewOf(const Ecs::Entity& entity)
{
    return entity.IsAlive() && entity.Has<CellLink>() ? entity.Get<CellLink>().view.Get() : nullptr;
}

// The view of a cell the level lists in its scene data (GridData.Cells holds the objects).
inline CellView* CellViewOf(const Engine::Ref<Engine::SceneObject>& cell)
{
    const Engine::SceneObject* object = cell.Get();
    return object ? object->GetComponent<CellView>() : nullptr;
}

} // namespace Tandrel
