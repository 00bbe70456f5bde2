#pragma once

#include "model/Enums.h"

#include "ecs/World.h"

namespace Tandrel::Entities {

// A one-shot entity asking the state machine for `state` (the design's Helper.ChangeState).
void ChangeState(Ecs::World& world, State state);

// Destroys every entity of a one-type filter in one pass (the filter catches up when the
// pass ends). The design's Helper.DestroyAll.
template <class Filter>
void DestroyAll(Filter& filter)
{
    for (int i : filter.Pass())
        filter.GetEntity(i).Destroy();
}

} // namespace Tandrel::Entities
