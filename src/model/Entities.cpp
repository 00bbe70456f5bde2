/*
 * Requests a state change by creating an entity that carries the event.
 */
#include "model/Entities.h"

#include "model/Components.h"

namespace Tandrel::Entities {

void ChangeState(Ecs::World& world, State state)
{
    Ecs::Entity e = world.NewEntity();
    e.Emplace<ChangeStateEvent>().NewState = state;
}

} // namespace Tandrel::Entities
