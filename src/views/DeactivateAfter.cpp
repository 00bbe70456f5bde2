#include "views/DeactivateAfter.h"

namespace Tandrel {

void DeactivateAfter::OnEnable() { StartRoutine(Countdown()); }

Engine::Routine DeactivateAfter::Countdown()
{
    co_await Engine::WaitSeconds{Seconds};
    Object().SetActive(false);
}

} // namespace Tandrel
