#include "engine/RoutineScheduler.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Engine {

RoutineScheduler::~RoutineScheduler() { StopAll(); }

void RoutineScheduler::Start(Component& owner, Routine routine)
{
    if (!routine)
        throw std::invalid_argument("Runtime::StartRoutine: routine");
    // A routine of an inactive or destroyed component would never run; like the usual engines
    // we refuse it instead of keeping a dead coroutine around.
    if (!owner.IsActiveAndEnabled() || owner.IsDestroyRequested()) {
        Log::Warning(fmt::format("Routine not started: '{}' is inactive", owner.Object().Name()));
        return;
    }
    // Listed before its first step, so that a routine which stops or deactivates its own
    // component right away is found and ended like any other.
    Running running{Ref<Component>(&owner), &owner, routine.Release()};
    _routines.push_back(running);
    void* address = running.Handle.address();
    if (Step(running))
        return;
    // Finished, failed or stopped in its first step: its frame is gone, so is its entry.
    for (auto& r : _routines)
        if (r.Handle && r.Handle.address() == address)
            r.Handle = {};
    DropEnded();
}

void RoutineScheduler::Stop(const Component& owner)
{
    for (auto& r : _routines)
        if (r.OwnerKey == &owner && r.Handle) {
            // A routine that stops its own object cannot be destroyed while it runs; Step
            // destroys it as soon as it suspends.
            if (std::find(_executing.begin(), _executing.end(), r.Handle.address()) != _executing.end())
                _stopWhenSuspended.push_back(r.Handle.address());
            else
                r.Handle.destroy();
            r.Handle = {};
        }
    DropEnded();
}

void RoutineScheduler::StopAll()
{
    for (auto& r : _routines)
        if (r.Handle)
            r.Handle.destroy();
    _routines.clear();
}

void RoutineScheduler::DropEnded()
{
    if (_resuming)
        return;
    _routines.erase(std::remove_if(_routines.begin(), _routines.end(), [](auto& r) { return !r.Handle; }),
                    _routines.end());
}

bool RoutineScheduler::Step(Running& routine)
{
    auto& promise = routine.Handle.promise();
    promise.Wait = RoutineWait{};
    _executing.push_back(routine.Handle.address());
    routine.Handle.resume();
    _executing.pop_back();
    auto stopped = std::find(_stopWhenSuspended.begin(), _stopWhenSuspended.end(), routine.Handle.address());
    if (stopped != _stopWhenSuspended.end()) {
        _stopWhenSuspended.erase(stopped);
        routine.Handle.destroy();
        routine.Handle = {};
        return false;
    }
    if (promise.Error) {
        try {
            std::rethrow_exception(promise.Error);
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Error("A routine failed with an unknown error");
        }
    }
    if (routine.Handle.done() || promise.Error) {
        routine.Handle.destroy();
        routine.Handle = {};
        return false;
    }
    return true;
}

bool RoutineScheduler::IsWaitOver(const RoutineWait& wait) const
{
    switch (wait.What) {
    case RoutineWait::Kind::None: return true;
    case RoutineWait::Kind::NextFrame: return _clock.FrameCount() > wait.Frame;
    // Seconds are given as a float, and the time waited is compared at that precision: 0.4 s
    // is the 24 frames a designer means at 60 a second, though the float 0.4 is a hair more.
    case RoutineWait::Kind::Seconds: return static_cast<float>(_clock.SecondsSince(wait.Since)) >= wait.Seconds;
    case RoutineWait::Kind::Operation: return wait.Operation.IsDone();
    }
    return true;
}

void RoutineScheduler::ResumeDue()
{
    _resuming = true;
    // Routines started while we resume others are visited from the next frame on.
    std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!_routines[i].Handle)
            continue;
        Component* owner = _routines[i].Owner.Get();
        if (!owner || !owner->IsActiveAndEnabled() || owner->IsDestroyRequested()) {
            _routines[i].Handle.destroy();
            _routines[i].Handle = {};
            continue;
        }
        if (!IsWaitOver(_routines[i].Handle.promise().Wait))
            continue;
        // Step may start new routines (push_back), so work on a copy of the entry.
        Running current = _routines[i];
        if (!Step(current))
            current.Handle = {};
        _routines[i].Handle = current.Handle;
    }
    _resuming = false;
    DropEnded();
}

// --- Awaitables -----------------------------------------------------------------------------
// Each notes in its routine's promise what it waits for, read from the running runtime's
// clock; IsWaitOver decides when that is over.

void NextFrame::await_suspend(Routine::Handle h) const noexcept
{
    auto& wait = h.promise().Wait;
    wait.What = RoutineWait::Kind::NextFrame;
    wait.Frame = Runtime::Current().FrameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept
{
    auto& wait = h.promise().Wait;
    wait.What = RoutineWait::Kind::Seconds;
    wait.Since = Runtime::Current().Stamp();
    wait.Seconds = Seconds;
}

void WaitOperation::await_suspend(Routine::Handle h) const noexcept
{
    auto& wait = h.promise().Wait;
    wait.What = RoutineWait::Kind::Operation;
    wait.Operation = Operation;
}

} // namespace Engine
