// The simulated ad network's delivery in a page, which has no threads: each event comes from a
// browser timer, after the call that caused it has returned, as it would from another thread.
// What a platform does differently goes in Desktop*.cpp and Page*.cpp files like this one.
#include "services/SimulatedAdSdk.h"

#include <emscripten.h>

#include <memory>

namespace Tandrel::Wrappers {
namespace {
struct TimerEvent {
    std::weak_ptr<bool> Alive;
    SimulatedAdSdk* Sdk;
    int Command;
};
} // namespace

void SimulatedAdSdk::StartDelivery() {}

void SimulatedAdSdk::RaiseLater(void* event)
{
    std::unique_ptr<TimerEvent> e(static_cast<TimerEvent*>(event));
    if (!e->Alive.expired())
        e->Sdk->Raise(static_cast<Command>(e->Command));
}

void SimulatedAdSdk::Send(Command command)
{
    emscripten_async_call(&SimulatedAdSdk::RaiseLater, new TimerEvent{_alive, this, static_cast<int>(command)}, 0);
}

} // namespace Tandrel::Wrappers
