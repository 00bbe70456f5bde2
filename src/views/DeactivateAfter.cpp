/*
 * Each activation starts a routine that waits Seconds and then deactivates the object, so the next
 * activation begins a new full wait.
 */
#include "views/DeactivateAfter.h"

#include "engine/Reflection.h"

namespace Tandrel {

void DeactivateAfter::OnEnable() { StartRoutine(Countdown()); }

Engine::Routine DeactivateAfter::Countdown()
{
    co_await Engine::WaitSeconds{Seconds};
    Object().SetActive(false);
}

// --- Fields a data file may set ---

void DeactivateAfter::Describe(Engine::TypeBuilder<DeactivateAfter>& type)
{
    type.Field("Seconds", &DeactivateAfter::Seconds, Engine::Bounds::Seconds);
}

} // namespace Tandrel
